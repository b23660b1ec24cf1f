// The screens' buttons by keys: Tab walks the ring over them, Enter presses them as a tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Ui.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"
#include "ui/FocusRing.h"
#include "ui/UIManager.h"

namespace {

class FocusRingTest : public GameTest {
protected:
    void Home() {
        Boot();
        Seconds(1);
        played.clear();
    }
    void Press(Key k) {
        engine().PushEvent(InputEvent::KeyDown(k));
        Frames(1);
    }
    FocusRing& ring() { return *engine().Find("FocusRing")->GetComponentInParent<FocusRing>(); }
    std::vector<std::string> Sounds() {
        std::vector<std::string> s;
        for (auto& p : played) s.push_back(p.clip);
        return s;
    }
    static void ButtonsUnder(SceneObject& o, std::vector<std::string>& names) {
        if (!o.ActiveInHierarchy()) return;
        if (auto* b = o.GetComponent<Button>(); b && b->interactable) names.push_back(o.name);
        for (auto& c : o.children()) ButtonsUnder(*c, names);
    }
};

TEST_F(FocusRingTest, EveryHomeButtonIsReachedByTabAndPressedByEnter) {
    Home();
    std::vector<std::string> onHome, reached;
    ButtonsUnder(*UIManager::I()->GetPanel(DisplayPanel::HomePanel), onHome);
    ASSERT_GE(onHome.size(), 3u);
    for (Button* b : ring().Reachable()) reached.push_back(b->gameObject().name);
    std::vector<std::string> sortedHome = onHome, sortedReached = reached;
    std::sort(sortedHome.begin(), sortedHome.end());
    std::sort(sortedReached.begin(), sortedReached.end());
    EXPECT_EQ(sortedReached, sortedHome);
    EXPECT_FALSE(ring().Showing());  // never shown to a pointer-only player

    for (size_t i = 0; i < reached.size(); ++i) {
        SCOPED_TRACE(reached[i]);
        // A tap first, on a fresh home screen: what it does, Enter on the ring must do too.
        Home();
        std::string path = "HomePanel/" + reached[i];
        ASSERT_TRUE(driver::Tap(engine(), path));
        Frames(30);
        std::vector<std::string> byTap = Sounds();
        std::vector<int> feltByTap = felt;

        Home();
        Button* target = ring().Reachable()[i];
        int pressed = 0;
        target->AddListener([&] { ++pressed; });
        for (size_t t = 0; t <= i; ++t) Press(Key::Tab);
        ASSERT_TRUE(ring().Showing());
        ASSERT_EQ(ring().Focused(), target);
        SceneObject* shown = engine().Find("FocusRing");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->parent(), &target->gameObject());
        EXPECT_EQ(pressed, 0);
        Press(Key::Enter);
        Frames(31);  // the tap's two frames
        EXPECT_EQ(pressed, 1);
        EXPECT_EQ(Sounds(), byTap);  // the click among them
        EXPECT_EQ(felt, feltByTap);  // and the buzz
    }
}

TEST_F(FocusRingTest, ShiftTabGoesBackAPointerMoveHidesTheRing) {
    Home();
    auto buttons = ring().Reachable();
    ASSERT_GE(buttons.size(), 2u);
    Press(Key::ShiftTab);  // the first key from nothing goes to the last
    EXPECT_EQ(ring().Focused(), buttons.back());
    Press(Key::Tab);
    EXPECT_EQ(ring().Focused(), buttons.front());
    Press(Key::Left);
    EXPECT_EQ(ring().Focused(), buttons.back());
    engine().PushEvent(InputEvent::PointerMove({5, 5}));
    Frames(1);
    EXPECT_FALSE(ring().Showing());
    // The first key again shows it from the first button.
    Press(Key::Tab);
    EXPECT_EQ(ring().Focused(), buttons.front());
}

}  // namespace
