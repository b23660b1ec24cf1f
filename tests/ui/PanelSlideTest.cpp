// The tutorial-complete card slides in over a veil that covers the screen from the first frame.
#include <gtest/gtest.h>

#include "platform/Ui.h"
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

}  // namespace
