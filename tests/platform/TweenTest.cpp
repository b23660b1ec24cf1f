#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Tween.h"
#include "platform/ui/Ui.h"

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

namespace {

// The curves as Penner defines them, worked out here in double precision and apart from the
// engine's own formulas: each family is its ease-in curve, an ease-out is the ease-in turned
// half round (1 - in(1 - t)), and an ease-in-out runs the ease-in at double speed up to the
// middle and its mirror image after it. Back and Elastic take other constants for their
// in-out forms, as the standard curves do.
constexpr double kPi = 3.14159265358979323846;
constexpr double kBack = 1.70158;  // a ten per cent overshoot
constexpr double kBackInOut = kBack * 1.525;

double BounceOutRef(double t) {
    // Four falling parabolas of heights 1, 1/4, 1/16 and 1/64 below the top.
    const double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) return n * (t - 1.5 / d) * (t - 1.5 / d) + 0.75;
    if (t < 2.5 / d) return n * (t - 2.25 / d) * (t - 2.25 / d) + 0.9375;
    return n * (t - 2.625 / d) * (t - 2.625 / d) + 0.984375;
}

enum class Shape { In, Out, InOut };

double Shaped(Shape shape, double t, const std::function<double(double)>& in) {
    switch (shape) {
        case Shape::In:
            return in(t);
        case Shape::Out:
            return 1 - in(1 - t);
        case Shape::InOut:
            return t < 0.5 ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
    }
    return 0;
}

double Power(Shape shape, double t, int n) {
    return Shaped(shape, t, [n](double u) { return std::pow(u, n); });
}
double Back(Shape shape, double t) {
    const double s = shape == Shape::InOut ? kBackInOut : kBack;
    return Shaped(shape, t, [s](double u) { return u * u * ((s + 1) * u - s); });
}
double Elastic(Shape shape, double t) {
    // A sine growing by 2^10 over the curve: a period of 0.3 and its phase for the in and out
    // curves, of 0.45 for the in-out one (over each half's own time).
    const double period = shape == Shape::InOut ? 0.45 : 0.3;
    const double phase = shape == Shape::InOut ? 1.1125 : 1.075;
    return Shaped(shape, t,
                  [=](double u) { return -std::pow(2, 10 * u - 10) * std::sin((u - phase) * 2 * kPi / period); });
}

double Expected(Ease e, double t) {
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
        case Ease::OutSine:
        case Ease::InOutSine:
            return Shaped(Shape(int(e) - int(Ease::InSine)), t, [](double u) { return 1 - std::cos(u * kPi / 2); });
        case Ease::InQuad:
        case Ease::OutQuad:
        case Ease::InOutQuad:
            return Power(Shape(int(e) - int(Ease::InQuad)), t, 2);
        case Ease::InCubic:
        case Ease::OutCubic:
        case Ease::InOutCubic:
            return Power(Shape(int(e) - int(Ease::InCubic)), t, 3);
        case Ease::InQuart:
        case Ease::OutQuart:
        case Ease::InOutQuart:
            return Power(Shape(int(e) - int(Ease::InQuart)), t, 4);
        case Ease::InQuint:
        case Ease::OutQuint:
        case Ease::InOutQuint:
            return Power(Shape(int(e) - int(Ease::InQuint)), t, 5);
        case Ease::InExpo:
        case Ease::OutExpo:
        case Ease::InOutExpo:
            return Shaped(Shape(int(e) - int(Ease::InExpo)), t, [](double u) { return std::pow(2, 10 * u - 10); });
        case Ease::InCirc:
        case Ease::OutCirc:
        case Ease::InOutCirc:
            return Shaped(Shape(int(e) - int(Ease::InCirc)), t, [](double u) { return 1 - std::sqrt(1 - u * u); });
        case Ease::InBack:
        case Ease::OutBack:
        case Ease::InOutBack:
            return Back(Shape(int(e) - int(Ease::InBack)), t);
        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic:
            return Elastic(Shape(int(e) - int(Ease::InElastic)), t);
        case Ease::InBounce:
        case Ease::OutBounce:
        case Ease::InOutBounce:
            return Shaped(Shape(int(e) - int(Ease::InBounce)), t, [](double u) { return 1 - BounceOutRef(1 - u); });
    }
    return -1;
}

}  // namespace

// Between the ends, where the guards at 0 and 1 decide nothing: both halves of every in-out
// curve and all four arcs of the bounce.
TEST(Ease, EveryCurveFollowsItsDefinitionBetweenTheEnds) {
    const float times[] = {0.05f, 0.1f, 0.25f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.75f, 0.8f, 0.9f, 0.95f};
    for (int i = int(Ease::Linear); i <= int(Ease::InOutBounce); ++i) {
        for (float t : times) {
            const double expected = Expected(Ease(i), t);
            EXPECT_NEAR(Evaluate(Ease(i), t), expected, 2e-5) << "ease " << i << " at t = " << t;
        }
    }
}

// The figures the curves are known by, exactly: Back's constant is the one that overshoots by a
// tenth, so OutBack peaks at 1.1 and InBack dips to -0.1; OutElastic crosses its target every
// 0.15 from 0.075 on, and OutBounce lands at t = 1/2.75 and 2/2.75.
TEST(Ease, BackOvershootsByATenthAndElasticAndBounceTouchTheirTargetsOnTime) {
    float outPeak = 0, inDip = 0;
    for (int k = 1; k < 10000; ++k) {
        outPeak = std::max(outPeak, Evaluate(Ease::OutBack, k / 10000.f));
        inDip = std::min(inDip, Evaluate(Ease::InBack, k / 10000.f));
    }
    EXPECT_NEAR(outPeak, 1.1f, 1e-4);
    EXPECT_NEAR(inDip, -0.1f, 1e-4);
    EXPECT_NEAR(Evaluate(Ease::OutBack, 0.5f), 1.0876975f, 1e-5);  // 1 - 2.70158/8 + 1.70158/4
    EXPECT_NEAR(Evaluate(Ease::InBack, 0.5f), -0.0876975f, 1e-5);
    EXPECT_NEAR(Evaluate(Ease::OutElastic, 0.075f), 1.0f, 1e-5);
    EXPECT_NEAR(Evaluate(Ease::OutElastic, 0.225f), 1.0f, 1e-5);
    EXPECT_NEAR(Evaluate(Ease::OutElastic, 0.15f), 1.3535534f, 1e-5);  // its first crest, 1 + 2^-1.5
    EXPECT_NEAR(Evaluate(Ease::OutBounce, 1 / 2.75f), 1.0f, 1e-5);
    EXPECT_NEAR(Evaluate(Ease::OutBounce, 2 / 2.75f), 1.0f, 1e-5);
    EXPECT_NEAR(Evaluate(Ease::OutBounce, 0.5f), 0.765625f, 1e-5);  // 7.5625 (0.5 - 1.5/2.75)^2 + 0.75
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
