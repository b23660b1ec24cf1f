#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Ui.h"

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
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
    Frames(45);
    EXPECT_EQ(img->color, (Color{1, 1, 1, 1}));
}

TEST_F(TweenTest, ACompletionMayStartTheNextTween) {
    SceneObject* o = e.CreateObject("o");
    std::vector<int> order;
    e.tweens.LocalMove(*o, {1, 0, 0}, 0.1f)->OnComplete([&] {
        order.push_back(1);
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
    Frames(30);
    EXPECT_FALSE(called);
    EXPECT_EQ(e.tweens.Count(), 0u);
}
