// Every button of every screen by keys alone: Tab from the screen's first focus reaches each one,
// and Enter on it presses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/services/GameServices.h"
#include "platform/services/ServiceScreens.h"
#include "platform/ui/Ui.h"
#include "tests/services/ServicesTest.h"
#include "ui/FocusRing.h"

namespace {

// Puts the game into seven screen states in turn and compares the buttons found in the object tree
// with those the focus ring visits. Each state is a row with steps to reach it, a lookup for its
// root object and a least number of buttons. The first pass collects the buttons and walks them
// with Tab; then each button gets a run of its own, in which Enter must fire it. Buttons are
// matched between runs by path, so paths must be unique and stable for the comparison to mean
// anything.
class FocusWalkTest : public ServicesTest {
protected:
    void Press(Key k) {
        engine().PushEvent(InputEvent::KeyDown(k));
        Frames(1);
    }
    FocusRing& ring() { return *engine().Find("FocusRing")->GetComponentInParent<FocusRing>(); }
    // A button by its names from the screen's root down, so that one found again in a fresh run
    // is known for the same.
    static std::string PathOf(SceneObject* o) {
        std::string path;
        for (; o; o = o->parent()) path = o->name + (path.empty() ? "" : "/") + path;
        return path;
    }
    // Depth first. An inactive object cuts off its whole subtree, while a button that is not
    // interactable is left out but its children are still searched.
    static void ButtonsUnder(SceneObject& o, std::vector<std::string>& paths) {
        if (!o.ActiveInHierarchy()) return;
        if (auto* b = o.GetComponent<Button>(); b && b->interactable) paths.push_back(PathOf(&o));
        for (auto& c : o.children()) ButtonsUnder(*c, paths);
    }
    // A hidden ring counts as no focus even if it still holds a button, so the walk fails on a
    // mismatched path instead of following a null pointer.
    std::string Focused() {
        Button* b = ring().Focused();
        return ring().Showing() && b ? PathOf(&b->gameObject()) : "(no focus)";
    }
};

TEST_F(FocusWalkTest, EveryButtonOfEveryScreenIsReachedByTabAndPressedByEnter) {
    struct Screen {
        const char* name;
        int tutorial;
        std::function<void()> reach;
        // A function, because the object is looked up only after the steps have run; the
        // leaderboard, for one, is shown by its own steps.
        std::function<SceneObject*()> root;  // what holds the screen's buttons
        // At least 1 in each row, which keeps an empty screen from passing and makes
        // walked.front() valid below.
        size_t atLeast;                      // buttons it has at the least
    };
    const Screen screens[] = {
        {"home", 1, [] {}, [this] { return At("HomePanel"); }, 6},
        {"home with the settings open", 1,
         [this] {
             Tap("HomePanel/Settings");
             Seconds(0.6f);
         },
         [this] { return At("HomePanel"); }, 9},
        {"themes", 1,
         [this] {
             Tap("HomePanel/Theme");
             Seconds(0.6f);
         },
         [this] { return At("ThemePanel"); }, 3},
        {"game over", 1,
         [this] {
             StartGame();
             EndGame();
             Seconds(4.2f);
         },
         [this] { return At("GameOverPanel"); }, 5},
        {"tutorial complete", 0,
         [this] {
             StartGame();
             ui().PanelAnim(DisplayPanel::TutorialCompletePanel);
             Seconds(0.6f);
         },
         [this] { return ui().GetPanel(DisplayPanel::TutorialCompletePanel); }, 1},
        {"the leaderboard over home", 1,
         [this] {
             Standings s;
             s.players.push_back({"ada", 120, "2026-03-03T12:00:00Z", 1});
             engine().services.serviceScreens->ShowLeaderboard(s);
             Frames(1);
         },
         [this] { return engine().Find("LeaderboardOverlay"); }, 1},
        {"the update prompt over home", 1,
         [this] {
             remote().Answer(ConfigOrigin::Remote, {{"Version", "99.0.0"}});
             Frames(1);
         },
         [this] { return ui().updatePanel; }, 2},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        // Starts over with the row's tutorial setting, so nothing an earlier Enter did carries
        // over into the next button's run.
        auto reach = [&] {
            Fresh({{"Tutorial", screen.tutorial}});
            Seconds(1);
            screen.reach();
        };
        reach();
        SceneObject* root = screen.root();
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(root->ActiveInHierarchy());
        std::vector<std::string> onScreen;
        ButtonsUnder(*root, onScreen);
        ASSERT_GE(onScreen.size(), screen.atLeast);

        // Tab from nothing: the first focus, then each button once, then round to the first.
        std::vector<std::string> walked;
        // As many Tabs as buttons, so a skipped button must show as a repeat or a stranger: A, B,
        // A against A, B, C differs even once sorted.
        for (size_t i = 0; i < onScreen.size(); ++i) {
            Press(Key::Tab);
            walked.push_back(Focused());
        }
        Press(Key::Tab);
        EXPECT_EQ(Focused(), walked.front()) << "Tab after the last button goes round to the first";
        // Sorted copies, since the ring's order need not be the tree's; walked itself keeps the
        // Tab order for the loop below.
        std::vector<std::string> sortedScreen = onScreen, sortedWalked = walked;
        std::sort(sortedScreen.begin(), sortedScreen.end());
        std::sort(sortedWalked.begin(), sortedWalked.end());
        EXPECT_EQ(sortedWalked, sortedScreen);

        for (size_t i = 0; i < walked.size(); ++i) {
            SCOPED_TRACE(walked[i]);
            reach();
            // The first Tab lands on the first button, so index 2 takes three.
            for (size_t t = 0; t <= i; ++t) Press(Key::Tab);
            ASSERT_EQ(Focused(), walked[i]);
            int pressed = 0;
            ring().Focused()->AddListener([&] { ++pressed; });
            Press(Key::Enter);
            // Enter plays out as a tap over two frames; Press ran the first.
            Frames(1);
            EXPECT_EQ(pressed, 1) << "Enter presses the focused button, once";
        }
    }
}

}  // namespace
