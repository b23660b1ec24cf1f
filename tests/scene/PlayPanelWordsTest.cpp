// What the game-play panel says besides the score: the best score under it while a real game
// runs, and "No more moves" over the board from the end of a game until the game-over panel.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Camera.h"
#include "platform/ui/Ui.h"
#include "scene/NoMoreMoves.h"
#include "scene/PlayBest.h"
#include "tests/ui/ScreensTest.h"

namespace {

class PlayPanelWordsTest : public ScreensTest {
protected:
    SceneObject* PlayPanel() { return ui().GetPanel(DisplayPanel::GamePlayPanel); }
    PlayBest& Best() { return *PlayPanel()->GetComponent<PlayBest>(); }
    NoMoreMoves& Words() { return *PlayPanel()->GetComponent<NoMoreMoves>(); }
};

TEST_F(PlayPanelWordsTest, TheBestScoreShowsUnderTheScoreGroupedInThousands) {
    const struct {
        int best;
        const char* shown;
    } cases[] = {
        {0, "BEST 0"},        {7, "BEST 7"},          {999, "BEST 999"},           {1000, "BEST 1,000"},
        {1204, "BEST 1,204"}, {98765, "BEST 98,765"}, {1234567, "BEST 1,234,567"}, {2147483647, "BEST 2,147,483,647"}};
    for (auto c : cases) {
        std::string s;
        PlayBest::Caption(c.best, s);
        EXPECT_EQ(s, c.shown) << c.best;
    }

    Fresh({{"Tutorial", 1}, {"HighScore", 1204}});
    StartGame();
    Label* label = Best().label;
    ASSERT_TRUE(label->gameObject().ActiveInHierarchy()) << "the best is not shown in a real game";
    EXPECT_EQ(Text(label), "BEST 1,204");
    // Under the score, clear of it.
    UiRect best, score;
    ASSERT_TRUE(UiRectOf(label->gameObject(), engine().ScreenSize(), best));
    ASSERT_TRUE(UiRectOf(ui().gamePlayScoreText->gameObject(), engine().ScreenSize(), score));
    EXPECT_LE(best.y + best.h, score.y + 1) << "the best is not under the score";
    EXPECT_LT(std::abs(best.Center().x - score.Center().x), 1.f);
    // Passed during play, it follows at once, as the other best-score labels do.
    ui().Score(1204);
    Frames(1);
    EXPECT_EQ(Text(label), "BEST 1,204") << "equalled is not passed";
    ui().Score(1300);
    Frames(1);
    EXPECT_EQ(Text(label), "BEST 1,300");
    EXPECT_EQ(Best().bestAtStart, 1204) << "the best the game started from";
}

TEST_F(PlayPanelWordsTest, NoMoreMovesShowsOverTheBoardFromTheEndUntilTheGameOverPanel) {
    Fresh();
    StartGame();
    Frames(10);
    EXPECT_FALSE(Words().showing()) << "during play";
    EndGame();
    // The last move's points rise first; then the words come.
    const double ended = engine().time;
    while (!Words().showing() && engine().time - ended < 2) Frames(1);
    EXPECT_NEAR(engine().time - ended, NoMoreMoves::kWait, 0.05) << "the words came late, or over the points";
    ASSERT_TRUE(Words().showing());
    EXPECT_EQ(Text(Words().words), "No more moves");
    EXPECT_LT(Words().words->color.a, 0.2f) << "not faded in";
    // Over the middle of the board as the camera shows it.
    UiRect r;
    ASSERT_TRUE(UiRectOf(Words().band->gameObject(), engine().ScreenSize(), r));
    const Canvas& canvas = *ui().gameObject().GetComponent<Canvas>();
    const Vec2 at = CanvasToPixel(canvas, r.Center(), engine().ScreenSize());
    const Camera& cam = *engine().mainCamera;
    const Vec2 left = cam.WorldToScreenPoint({0, 0, 5.75f}, engine().ScreenSize()),
               right = cam.WorldToScreenPoint({10.5f, 0, 5.75f}, engine().ScreenSize()),
               near = cam.WorldToScreenPoint({5.25f, 0, 0}, engine().ScreenSize()),
               far = cam.WorldToScreenPoint({5.25f, 0, 11.55f}, engine().ScreenSize());
    EXPECT_NEAR(at.x, (left.x + right.x) * 0.5f, 2);
    EXPECT_LT(at.y, near.y);
    EXPECT_GT(at.y, far.y);
    Seconds(0.1f);
    EXPECT_NEAR(Words().words->color.a, 0.55f, 0.15f) << "halfway through its fade";
    Seconds(0.15f);
    EXPECT_EQ(Words().words->color.a, 1.f);
    EXPECT_EQ(Words().band->color.a, 1.f);
    // Up until the game-over panel takes the screen, under the full curtain; then gone.
    while (Panels() == Names{"GamePlayPanel"} && engine().time < 10) {
        EXPECT_TRUE(Words().showing());
        Frames(1);
    }
    EXPECT_EQ(Panels(), Names{"GameOverPanel"});
    EXPECT_FALSE(Words().showing());
    // The next game starts without them.
    Seconds(1.1f);
    Tap("GameOverPanel/Restart");
    Seconds(2.1f);
    ASSERT_EQ(Panels(), Names{"GamePlayPanel"});
    EXPECT_FALSE(Words().showing());
}

}  // namespace
