// The game-over panel's "New best!" ribbon comes with the high-score sound, and only when the
// score is above the best the game started from.
#include <gtest/gtest.h>

#include "platform/engine/MeshRenderer.h"
#include "scene/NewBestRibbon.h"
#include "tests/ui/ScreensTest.h"
#include "ui/ThemeManager.h"

namespace {

class NewBestRibbonTest : public ScreensTest {
protected:
    NewBestRibbon& Ribbon() { return *ui().GetPanel(DisplayPanel::GameOverPanel)->GetComponent<NewBestRibbon>(); }
    bool Heard(const std::string& clip, size_t from) {
        for (size_t i = from; i < played.size(); ++i)
            if (played[i].clip == clip) return true;
        return false;
    }
    // Ends the game at `score` and follows it to the panel's end-of-game sound and two seconds
    // beyond, a frame at a time: the ribbon must show from the frame of the high-score sound on,
    // and not a frame before, when the score is above the best the game started from; never
    // otherwise. Returns whether it showed.
    bool EndAndWatch(int score) {
        const int bestAtStart = ui().HighScore();
        ui().Score(score);
        size_t from = played.size();
        EndGame();
        bool shown = false;
        for (int frame = 0; frame < 6 * 60; ++frame) {
            bool hit = Heard("HitHighScoreSound", from);
            EXPECT_EQ(Ribbon().showing(), hit && score > bestAtStart)
                << "frame " << frame << " after the game ended, the high-score sound "
                << (hit ? "heard" : "not heard yet") << ", " << score << " against a best of " << bestAtStart;
            shown = shown || Ribbon().showing();
            Frames(1);
        }
        return shown;
    }
};

TEST_F(NewBestRibbonTest, ShowsWithTheHighScoreSoundOnlyWhenTheBestWasBeaten) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<const char*, int>> prefs;
        int score;
        const char* sound;  // the end-of-game sound keeps its own rule
        bool ribbon;
    };
    const Case cases[] = {
        {"a new best", {{"Tutorial", 1}, {"HighScore", 40}}, 41, "HitHighScoreSound", true},
        {"the best equalled", {{"Tutorial", 1}, {"HighScore", 40}}, 40, "HitHighScoreSound", false},
        {"one point short of the best", {{"Tutorial", 1}, {"HighScore", 40}}, 39, "GoodJobSound", false},
        {"a first game of 0", {{"Tutorial", 1}}, 0, "HitHighScoreSound", false},
        {"a new best with the sound off",
         {{"Tutorial", 1}, {"HighScore", 40}, {"Sound", 0}},
         55,
         "HitHighScoreSound",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(c.prefs);
        StartGame();
        size_t from = played.size();
        EXPECT_EQ(EndAndWatch(c.score), c.ribbon);
        EXPECT_TRUE(Heard(c.sound, from)) << "the end-of-game sound";
        if (!c.ribbon) continue;
        // Its words, on the panel, in the theme's colours.
        EXPECT_EQ(Text(Ribbon().words), "New best!");
        EXPECT_EQ(Ribbon().band->color, ThemeManager::I()->theme[0]->nameLightColor);
        EXPECT_EQ(Ribbon().words->color, ThemeManager::I()->theme[0]->backGroundColor);
    }
}

// After a game that set a new best, the next game over that does not shows no ribbon, and the
// panel's buttons take presses while the ribbon bursts.
TEST_F(NewBestRibbonTest, GoesWithItsGameAndCoversNoButton) {
    Fresh({{"Tutorial", 1}, {"HighScore", 40}});
    StartGame();
    ui().Score(50);
    EndGame();
    Seconds(4.1f);
    ASSERT_TRUE(Ribbon().showing());
    Tap("GameOverPanel/Restart");  // fails when the ribbon or its burst covers the button
    Seconds(2.1f);
    ASSERT_EQ(Panels(), Names{"GamePlayPanel"});
    EXPECT_FALSE(EndAndWatch(12));
    // A third game, a new best again: the ribbon and its whole burst once more.
    Tap("GameOverPanel/Restart");
    Seconds(2.1f);
    EXPECT_TRUE(EndAndWatch(51));
    int pieces = 0;
    for (const auto& p : Ribbon().confetti) pieces += p.object->activeSelf();
    EXPECT_EQ(pieces, 0) << "pieces of the burst still drawn after it";
}

// The burst is in the colours of the theme applied, which the player chose before the game.
TEST_F(NewBestRibbonTest, BurstsInTheThemesColours) {
    for (int theme : {0, 2}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        Fresh({{"Tutorial", 1}, {"HighScore", 40}, {"CurentTheme", theme}});
        const Theme& t = *ThemeManager::I()->theme[size_t(theme)];
        StartGame();
        ui().Score(60);
        EndGame();
        Seconds(4.05f);
        ASSERT_TRUE(Ribbon().showing());
        EXPECT_EQ(Ribbon().band->color, t.nameLightColor);
        std::vector<Color> allowed{t.nameLightColor};
        for (const auto& cube : t.blockPrefab) allowed.push_back(cube->GetComponent<MeshRenderer>()->material->color);
        int accent = 0;
        for (const auto& p : Ribbon().confetti) {
            EXPECT_TRUE(p.object->ActiveInHierarchy());
            Color c = p.image->color.WithAlpha(1);
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), c), allowed.end())
                << p.object->name << " in (" << c.r << ", " << c.g << ", " << c.b << "), no colour of the theme";
            accent += c == t.nameLightColor;
        }
        EXPECT_GT(accent, 0) << "pieces in the accent";
        EXPECT_LT(accent, int(Ribbon().confetti.size())) << "pieces in the cubes' colours";
    }
}

}  // namespace
