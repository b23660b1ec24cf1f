// UIManager's update prompt: a newer version announced by the remote settings.
#include <string>

#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "ui/UIManager.h"

namespace {
// Characters, not bytes: a version written with other scripts counts as the player reads it.
size_t Characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

void UIManager::CheckUpdateAvialable(std::string remotVersionData) {
    engine().log.Info("remotVersionData:" + remotVersionData +
                      " Length:" + std::to_string(Characters(remotVersionData)));
    const std::string& running = engine().device.version;
    // Too short to be a version (absent, or "1.1"): taken as the running one, so no prompt.
    if (Characters(remotVersionData) < 5) remotVersionData = running;
    // Any difference counts, an older remote version too: the remote settings say what is current.
    if (remotVersionData == running) {
        updatePanel->SetActive(false);
        return;
    }
    updatePanel->SetActive(true);
    updateMessageText->text =
        "<color=yellow>New Update !</color>\n <size=60> We've made changes to the game that will improve your "
        "experience\nV" +
        remotVersionData + "</size>";
}

void UIManager::UpdateButton() {
    RateUsButton();
    updatePanel->SetActive(false);
}
