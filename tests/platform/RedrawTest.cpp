// A window draws only the frames that change something: the engine says which ones do.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/BlockMoveMent.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Tween.h"
#include "tests/Pointer.h"
#include "tests/ui/ScreensTest.h"

namespace {

// Both helpers run the frames they count, so each call moves the game on. frameChanged() must be
// read before calling them if the answer for one particular frame matters.
class RedrawTest : public ScreensTest {
protected:
    // Runs frames until one changes nothing; the number of frames it took, or -1.
    int FramesUntilStill(int limit) {
        // Counting starts at 1 and includes the still frame itself: a screen already at rest gives
        // 1, so -1 can only mean that the limit ran out.
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (!engine().frameChanged()) return i;
        }
        return -1;
    }
    // Frames in a row, out of `n`, that changed nothing.
    int StillFrames(int n) {
        int still = 0;
        for (int i = 0; i < n; ++i) {
            Frames(1);
            still += !engine().frameChanged();
        }
        return still;
    }
};

TEST_F(RedrawTest, TheHomeScreenComesToRestAndStaysThere) {
    Fresh();
    EXPECT_TRUE(engine().frameChanged()) << "the first frame must be drawn";
    ASSERT_NE(FramesUntilStill(600), -1) << "the home screen never stops changing";
    // One changed frame among the 300 gives 299 and fails, so a rest that is broken now and then
    // is caught too.
    EXPECT_EQ(StillFrames(300), 300) << "frames at rest on the home screen kept changing";
    EXPECT_TRUE(engine().AtRest()) << "tweens: " << engine().tweens.Count()
                                   << ", waiting routines and calls: " << engine().scheduler.PendingCount();
}

TEST_F(RedrawTest, EverythingThatChangesTheScreenIsDrawnThenTheScreenRestsAgain) {
    Fresh();
    ASSERT_NE(FramesUntilStill(600), -1);
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    // The rows share one screen and run in this order, and some need the row before: the button is
    // shown again after it was hidden, and "Extra" is destroyed after it was made.
    const Case cases[] = {
        {"a press on the theme button", [&] { Tap("HomePanel/Theme"); }},
        {"the back key", [&] { BackKey(); }},
        {"a tween", [&] { engine().tweens.LocalScale(*At("HomePanel/Play"), Vec3::One() * 1.1f, 0.2f); }},
        {"an object hidden from outside the frame", [&] { At("HomePanel/Play")->SetActive(false); }},
        {"the object shown again", [&] { At("HomePanel/Play")->SetActive(true); }},
        {"a redraw asked for (the window was uncovered)", [&] { engine().RequestRedraw(); }},
        {"focus lost", [&] { engine().Dispatch(InputEvent::Focused(false)); }},
        {"an object made", [&] { engine().CreateObject("Extra"); }},
        {"an object destroyed", [&] { engine().Destroy(engine().Find("Extra")); }},
    };
    for (const Case& c : cases) {
        c.act();
        Frames(1);
        // Read here, before FramesUntilStill runs more frames and the answer for this one is gone.
        bool drawn = engine().frameChanged();
        int settle = FramesUntilStill(600);
        EXPECT_TRUE(drawn) << c.what << ": expected the next frame to be drawn, it was not";
        EXPECT_NE(settle, -1) << c.what << ": expected the screen to come to rest again, it did not";
    }
}

TEST_F(RedrawTest, EveryFrameOfADragAndOfAClipIsDrawn) {
    Fresh();
    GameTest::StartGame();
    ASSERT_NE(FramesUntilStill(600), -1) << "a new game never comes to rest";
    Pointer ptr{engine()};
    ptr.DownOn(*gp().blockQList.front());
    EXPECT_TRUE(engine().frameChanged()) << "the press";
    for (int i = 0; i < 20; ++i) {
        // x goes from 2.0 to 5.8 in steps of 0.2, so no two moves land on the same point and each
        // has something new to draw.
        ptr.Move(2.f + 0.2f * float(i), 3.f);
        EXPECT_TRUE(engine().frameChanged()) << "pointer move " << i << " was not drawn";
    }
    ptr.Up();
    // Whatever the release set moving must end first, or it could make frames count as drawn while
    // the clip itself changed nothing.
    ASSERT_NE(FramesUntilStill(600), -1);
    // A clip playing on a cube is drawn on every frame it plays.
    auto* anim = gp().blockBoard[0][0]->GetComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    ASSERT_TRUE(anim->Play(anim->clips.front()->name));
    int drawn = 0, playing = 0;
    // The clip is asked before each frame, so the frame in which it ends is counted as well. The
    // limit of 600 keeps a clip that never ends from hanging the test.
    while (anim->isPlaying() && playing < 600) {
        Frames(1);
        ++playing;
        drawn += engine().frameChanged();
    }
    EXPECT_EQ(drawn, playing) << "frames of the clip that were not drawn";
}

}  // namespace
