// The tutorial-complete card slides in over a veil that covers the screen from the first frame.
#include <gtest/gtest.h>

#include "platform/ui/Ui.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"

namespace {

class PanelSlideTest : public GameTest {
protected:
    void SetUp() override { Boot(); }
};

TEST_F(PanelSlideTest, TheVeilCoversTheScreenAtOnceAndOnlyTheCardMoves) {
    StartGame();
    Frames(1);
    UIManager::I()->PanelAnim(DisplayPanel::TutorialCompletePanel);
    SceneObject* panel = engine().Find("TutorialCompletePanel");
    SceneObject* veil = panel->FindDescendant("Veil");
    SceneObject* card = panel->FindDescendant("Card");
    ASSERT_NE(veil, nullptr);
    ASSERT_NE(card, nullptr);
    const Canvas& canvas = *UIManager::I()->gameObject().GetComponent<Canvas>();
    const Vec2 windows[] = {{540, 960}, {400, 1000}, {1920, 1080}, {2560, 1440}};
    float lastCardX = 1e9f;
    // Through the half-second slide and after it.
    for (int frame = 0; frame <= 36; frame += 6) {
        for (Vec2 w : windows) {
            UiRect screen = canvas.Rect(w), v, c;
            ASSERT_TRUE(UiRectOf(*veil, w, v));
            ASSERT_TRUE(UiRectOf(*card, w, c));
            const float e = 0.01f;  // canvas units
            EXPECT_TRUE(v.x <= screen.x + e && v.y <= screen.y + e && v.x + v.w >= screen.x + screen.w - e &&
                        v.y + v.h >= screen.y + screen.h - e)
                << "frame " << frame << " at " << w.x << "x" << w.y << ": veil {" << v.x << ", " << v.y << ", " << v.w
                << ", " << v.h << "} on the screen {" << screen.x << ", " << screen.y << ", " << screen.w << ", "
                << screen.h << "}";
        }
        // Presses anywhere meet the veil, not the board under it; the left edge is where the
        // old veil had not arrived yet.
        UiHit hit = UiRaycast(engine(), {2, 960});
        EXPECT_EQ(hit.element, veil) << "frame " << frame;
        UiRect c;
        ASSERT_TRUE(UiRectOf(*card, {1080, 1920}, c));
        if (frame < 30) {
            EXPECT_LT(c.x, lastCardX) << "frame " << frame << ": the card moves left";
        }
        lastCardX = c.x;
        Frames(6);
    }
    UiRect c;
    ASSERT_TRUE(UiRectOf(*card, {1080, 1920}, c));
    EXPECT_NEAR(c.x + c.w * 0.5f, 540, 0.5f) << "the card ends in the middle";
}

// On every shape of window the sliding panels start, and the theme panel ends, wholly off
// the screen to the right: a landscape canvas is wider than the portrait one by far.
TEST_F(PanelSlideTest, SlidesStartAndEndOffTheScreenOnEveryShape) {
    const Vec2 windows[] = {{540, 960}, {1080, 1920}, {800, 800}, {1920, 1080}, {2560, 1080}};
    for (Vec2 w : windows) {
        SCOPED_TRACE(std::to_string(int(w.x)) + "x" + std::to_string(int(w.y)));
        backend.SetScreen(w);
        Boot();
        Frames(1);
        const Canvas& canvas = *UIManager::I()->gameObject().GetComponent<Canvas>();
        const UiRect screen = canvas.Rect(w);
        auto left = [&](SceneObject* o) {
            UiRect r;
            EXPECT_TRUE(UiRectOf(*o, w, r));
            return r.x;
        };
        SceneObject* content = engine().Find("ThemePanel")->GetChild(0);
        ASSERT_TRUE(driver::Tap(engine(), "HomePanel/Theme"));
        // The tap's release took a frame of the quarter-second slide.
        EXPECT_GE(left(content), screen.w * 14 / 15 - 1) << "the theme content, as it starts";
        Seconds(0.3f);
        EXPECT_NEAR(left(content), 0, 0.01f);
        ASSERT_TRUE(driver::Tap(engine(), "ThemePanel/Back"));
        Seconds(0.3f);
        EXPECT_FALSE(content->ActiveInHierarchy());
        EXPECT_GE(content->GetComponent<RectTransform>()->anchoredPosition.x, screen.w) << "where it ends";

        StartGame();
        Frames(1);
        UIManager::I()->PanelAnim(DisplayPanel::TutorialCompletePanel);
        SceneObject* panel = engine().Find("TutorialCompletePanel");
        SceneObject* card = panel->FindDescendant("Card");
        SceneObject* veil = panel->FindDescendant("Veil");
        EXPECT_GE(left(card), screen.w) << "the card, as it starts";
        UiRect v;
        ASSERT_TRUE(UiRectOf(*veil, w, v));
        EXPECT_TRUE(v.x <= 0.01f && v.x + v.w >= screen.w - 0.01f)
            << "the veil {" << v.x << ", " << v.w << "} on a screen " << screen.w << " wide";
        Seconds(0.55f);
        UiRect c;
        ASSERT_TRUE(UiRectOf(*card, w, c));
        EXPECT_NEAR(c.x + c.w * 0.5f, screen.w * 0.5f, 0.5f) << "the card ends in the middle";
    }
}

}  // namespace
