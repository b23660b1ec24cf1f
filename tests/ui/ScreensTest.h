#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "persistence/SaveData.h"
#include "platform/storage/Log.h"
#include "platform/ui/Ui.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"
#include "ui/AudioManager.h"
#include "ui/UIManager.h"

// The real scene, driven as a player would: presses on named buttons through the engine's
// pointer routing, and the back key.
using Names = std::vector<std::string>;

class ScreensTest : public GameTest {
protected:
    UIManager& ui() { return *UIManager::I(); }

    // A first frame of a run on an empty data directory (no saved game from an earlier case).
    void Fresh(std::initializer_list<std::pair<const char*, int>> prefs = {{"Tutorial", 1}}) {
        session.reset();
        std::filesystem::remove_all(dir.path);
        std::filesystem::create_directories(dir.path);
        Boot(prefs);
        Frames(1);
    }

    SceneObject* At(const std::string& path) { return driver::At(engine(), path); }
    void Tap(const std::string& path) { ASSERT_TRUE(driver::Tap(engine(), path)); }
    // A press where the button shows, whatever covers it now.
    void TapCovered(const std::string& path) { ASSERT_TRUE(driver::Tap(engine(), path, driver::Cover::Allowed)); }

    void BackKey() {
        engine().PushEvent(InputEvent::KeyDown(Key::Back));
        Frames(1);
    }

    // The panels that show, in panel order.
    Names Panels() {
        Names on;
        for (SceneObject* p : ui().allPanels)
            if (p->ActiveInHierarchy()) on.push_back(p->name);
        return on;
    }

    bool CurtainUp() { return ui().animationPanel->gameObject().activeSelf(); }
    float CurtainAlpha() { return ui().animationPanel->color.a; }
    bool Showing(const std::string& path) { return At(path) && At(path)->ActiveInHierarchy(); }
    std::string Text(Label* l) { return l->text; }

    // Play from the home panel and wait until the curtain has cleared.
    void StartGame() {
        Tap("HomePanel/Play");
        Seconds(2.1f);
    }

    // Fills the board so that no queued piece fits, and runs the end-of-game check.
    void EndGame() {
        for (auto& row : gp().gamePlayBoard) row.fill(1);
        gp().TestCheckGmaeOver();
        Frames(1);
    }

    int LogCount(const std::string& line) { return engine().log.Count(line); }
};
