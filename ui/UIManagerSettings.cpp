// UIManager's settings menu, the camera's fit to the screen and the rate button.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/storage/Log.h"
#include "ui/AudioManager.h"
#include "ui/UIManager.h"

namespace {

// Height over width in whole pixels, the remainder dropped. A window with no width yet (a
// minimised desktop window) counts as a wide screen rather than dividing by zero.
int Aspect(Vec2 screen) {
    int w = int(screen.x), h = int(screen.y);
    return w > 0 ? h / w : 0;
}

// A float as its shortest text that reads back the same, so that 1 reads "1". Not
// std::to_chars: the browser build's library has no floating-point form of it.
std::string FloatText(float f) {
    char buf[32];
    for (int digits = 1; digits < 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(f));
        if (std::strtof(buf, nullptr) == f) return buf;
    }
    std::snprintf(buf, sizeof buf, "%.9g", double(f));
    return buf;
}

}  // namespace

void UIManager::SettingButton() {
    AudioManager::ClickFeedback();
    if (!isSettingButtonShow) return;  // a sequence is running: the press only clicks
    isSettingButtonShow = false;
    StartCoroutine(SettignButtonEffect());
}

Routine UIManager::SettignButtonEffect() {
    // The menu as it is now; a change of the list during the sequence waits for the next one.
    const std::vector<SceneObject*> buttons = settingButtons;
    for (SceneObject* b : buttons) {
        if (b) b->SetActive(!b->ActiveInHierarchy());
        co_await WaitForSecondsRealtime(0.1f);
    }
    isSettingButtonShow = true;
}

void UIManager::SetCameraSize() {
    engine().log.Info("Aspecat:" + FloatText(float(Aspect(engine().ScreenSize()))));
    Camera* camera = engine().mainCamera;
    if (camera) camera->orthographicSize = Aspect(engine().ScreenSize()) < 2 ? 12.f : 13.5f;
}

void UIManager::RateUsButton() {
    AudioManager::ClickFeedback();
    engine().device.OpenURL(engine().appSettings.Get("storePageLink") + engine().device.packageId);
}
