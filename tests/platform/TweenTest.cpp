/*
 * Runs an engine in fixed steps of a sixtieth of a second and checks what its tweens have done
 * after a known number of frames. Easing curves are checked first, by direct evaluation. The
 * fixture's tests then cover values on the way and at the end, completion callbacks, chained
 * tweens and destroyed targets. The last test starts the same tween from seven places around a
 * frame and expects the same duration each time.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/Engine.h"
#include "platform/Ui.h"

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so its values must be contiguous, and a curve added after
    // InOutBounce would not be covered.
    for (int i = int(Ease::Linear); i <= int(Ease::InOutBounce); ++i) {
        SCOPED_TRACE("ease " + std::to_string(i));
        EXPECT_FLOAT_EQ(Evaluate(Ease(i), 0), 0);
        EXPECT_FLOAT_EQ(Evaluate(Ease(i), 1), 1);
    }
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.3f), 0.3f);
}

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override { e.StartScene(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) e.Frame(1.f / 60.f);
    }
    Engine e;
};

TEST_F(TweenTest, ScaleReachesItsTargetOnTimeAndCallsBackOnce) {
    SceneObject* o = e.CreateObject("o");
    o->localScale = {0, 0, 0};
    int done = 0;
    // Half a second is 30 frames, so after 15 a linear scale to 0.8 stands at 0.4, and the
    // callback is due at frame 30.
    e.tweens.LocalScale(*o, {0.8f, 0.8f, 0.8f}, 0.5f)->SetEase(Ease::Linear)->OnComplete([&] { ++done; });
    Frames(15);
    EXPECT_NEAR(o->localScale.x, 0.4f, 1e-4);
    EXPECT_EQ(done, 0);
    Frames(15);
    EXPECT_FLOAT_EQ(o->localScale.x, 0.8f);
    EXPECT_EQ(done, 1);
    Frames(5);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(e.tweens.Count(), 0u);
}

TEST_F(TweenTest, ColourAndAnchoredPositionTweens) {
    SceneObject* o = e.CreateObject("o");
    auto* img = o->AddComponent<Image>();
    auto* rt = o->AddComponent<RectTransform>();
    img->color = {0, 0, 0, 0};
    rt->anchoredPosition = {1700, 0};
    e.tweens.ImageColor(*img, {1, 1, 1, 1}, 1)->SetEase(Ease::Linear);
    e.tweens.AnchorPos(*rt, {0, 0}, 0.25f)->SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(img->color.a, 0.25f, 1e-4);
    EXPECT_FLOAT_EQ(rt->anchoredPosition.x, 0);
    // Brings the total to 60 frames, the colour's full second. The end value is compared exactly,
    // so the tween must land on its target and not merely near it.
    Frames(45);
    EXPECT_EQ(img->color, (Color{1, 1, 1, 1}));
}

TEST_F(TweenTest, ACompletionMayStartTheNextTween) {
    SceneObject* o = e.CreateObject("o");
    std::vector<int> order;
    e.tweens.LocalMove(*o, {1, 0, 0}, 0.1f)->OnComplete([&] {
        order.push_back(1);
        // Added while the engine is still handling the first tween's completion, so the set of
        // tweens must bear growing at that moment. Each takes 6 frames, 12 in all, within the 20
        // run below.
        e.tweens.LocalMove(*o, {2, 0, 0}, 0.1f)->OnComplete([&] { order.push_back(2); });
    });
    Frames(20);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(o->localPosition.x, 2);
}

TEST_F(TweenTest, TweensEndWithTheirObject) {
    SceneObject* o = e.CreateObject("o");
    bool called = false;
    e.tweens.LocalScale(*o, {2, 2, 2}, 0.2f)->OnComplete([&] { called = true; });
    e.Destroy(o);
    // Well past the 12 frames the tween would have needed, so a late callback would be noticed.
    Frames(30);
    EXPECT_FALSE(called);
    EXPECT_EQ(e.tweens.Count(), 0u);
}

namespace {

// Starts a tween when told to, from whichever step of the frame it is called in.
class Starter : public ComponentOf<Starter> {
public:
    // Either may be left empty, and calling an empty std::function throws, hence the checks below.
    std::function<void()> onStart, onUpdate;
    void Start() override {
        if (onStart) onStart();
    }
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

}  // namespace

// A tween's time starts when it is made: one second takes 60 frames at 60 frames a second,
// whichever step of the frame made it, and it is half way after 30.
TEST_F(TweenTest, ASecondIsSixtyFramesWhereverTheTweenIsMade) {
    enum class From { BetweenFrames, Input, Start, Update, Routine, Completion, EndOfFrame };
    const std::pair<From, const char*> rows[] = {
        {From::BetweenFrames, "between frames"},  {From::Input, "a button press"},
        {From::Start, "a component's start"},     {From::Update, "a component's update"},
        {From::Routine, "a timed routine"},       {From::Completion, "another tween's completion"},
        {From::EndOfFrame, "the end of a frame"},
    };
    for (auto [from, what] : rows) {
        // A new engine for each row, so no tween, listener or frame count carries over from the
        // one before.
        Engine engine;
        SceneObject* canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        SceneObject* buttonObj = engine.CreateObject("Button", canvas);
        // Fills the canvas, so that the press at (540, 960) lands on the button.
        buttonObj->AddComponent<RectTransform>()->Stretch();
        buttonObj->AddComponent<Image>();
        auto* button = buttonObj->AddComponent<Button>();
        SceneObject* o = engine.CreateObject("o");
        engine.StartScene();
        engine.Frame(1.f / 60.f);

        long madeAt = -1, doneAt = -1;
        float halfWay = -1;
        auto make = [&] {
            madeAt = engine.frameCount;
            o->localPosition = {};
            engine.tweens.LocalMove(*o, {1, 0, 0}, 1)->SetEase(Ease::Linear)->OnComplete([&] {
                doneAt = engine.frameCount;
            });
        };
        // The coroutine reaches its captures through this lambda object, so the lambda needs a
        // name that outlives the frames run below. A temporary would leave it with dangling
        // references after the first wait.
        auto routine = [&]() -> Routine {
            co_await WaitForSeconds(0.05f);
            make();
        };
        auto endOfFrame = [&]() -> Routine {
            co_await WaitForEndOfFrame{};
            make();
        };
        Starter* starter = nullptr;
        switch (from) {
            case From::BetweenFrames:
                make();
                break;
            case From::Input:
                button->AddListener(make);
                engine.PushEvent(InputEvent::PointerDown({540, 960}));
                // The press gets a frame of its own, and the release waits for the first frame of
                // the loop below.
                engine.Frame(1.f / 60.f);
                engine.PushEvent(InputEvent::PointerUp({540, 960}));
                break;
            case From::Start:
                starter = engine.CreateObject("s")->AddComponent<Starter>();
                // Set after AddComponent, which works only because Start runs in a later frame and
                // not while the component is being added.
                starter->onStart = make;
                break;
            case From::Update:
                starter = engine.CreateObject("s")->AddComponent<Starter>();
                starter->onUpdate = [&] {
                    // Update runs every frame, and without this check the tween would be made
                    // again each time and madeAt would keep moving.
                    if (madeAt < 0) make();
                };
                break;
            case From::Routine:
                starter = engine.CreateObject("s")->AddComponent<Starter>();
                starter->StartCoroutine(routine());
                break;
            case From::Completion:
                engine.tweens.LocalScale(*o, {2, 2, 2}, 0.05f)->OnComplete(make);
                break;
            case From::EndOfFrame:
                starter = engine.CreateObject("s")->AddComponent<Starter>();
                starter->StartCoroutine(endOfFrame());
                break;
        }
        // The cap of 200 ends the loop for a tween that never completes. doneAt then stays -1 and
        // the 60-frame check fails.
        for (int i = 0; i < 200 && doneAt < 0; ++i) {
            engine.Frame(1.f / 60.f);
            // Read after the frame has run. If that frame never comes, halfWay keeps its -1 and
            // fails the check below.
            if (madeAt >= 0 && engine.frameCount == madeAt + 30) halfWay = o->localPosition.x;
        }
        ASSERT_GE(madeAt, 0) << what << ": the tween was never made";
        EXPECT_EQ(doneAt - madeAt, 60) << "made from " << what << " in frame " << madeAt
                                       << ": expected done 60 frames later, was " << doneAt - madeAt;
        EXPECT_NEAR(halfWay, 0.5f, 1e-4) << "made from " << what << ": half way after 30 frames";
    }
}
