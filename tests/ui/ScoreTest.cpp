// The score, the best score and the count-up of the game-over panel.
#include <gtest/gtest.h>

#include "platform/ui/Ui.h"
#include "tests/TestSession.h"
#include "ui/UIManager.h"

namespace {

class ScoreTest : public GameTest {
protected:
    UIManager& ui() { return *UIManager::I(); }
    // What the count-up's label shows in each drawn frame: the first second of 0 as one entry,
    // then one entry a frame until the routine has ended.
    std::vector<std::string> CountUp(int score) {
        ui().score = score;
        std::vector<std::string> drawn;
        backend.onRender = [&](Engine&) { drawn.push_back(ui().gameOverScoreText->text); };
        ui().ScoreEffect();
        Seconds(1.f - 1.f / 60.f);
        size_t firstSecond = drawn.size();
        for (size_t i = 0; i < firstSecond; ++i) EXPECT_EQ(drawn[i], "0");
        Frames(40);
        backend.onRender = nullptr;
        std::vector<std::string> shown{"0"};
        shown.insert(shown.end(), drawn.begin() + long(firstSecond), drawn.end());
        // After the final value the label no longer changes: keep one frame of it.
        while (shown.size() > 2 && shown.back() == shown[shown.size() - 2] && shown.back() == std::to_string(score))
            shown.pop_back();
        return shown;
    }
};

TEST_F(ScoreTest, TheBestScoreIsStoredTheMomentItIsPassed) {
    Boot({{"Tutorial", 1}, {"HighScore", 10}});
    EXPECT_EQ(ui().homeHighScoreText->text, "10");  // shown from the start
    EXPECT_EQ(ui().gameOverHighScoreText->text, "10");
    ui().Score(10);
    EXPECT_EQ(ui().gamePlayScoreText->text, "10");
    EXPECT_EQ(ui().gameOverScoreText->text, "10");
    ui().homeHighScoreText->text = "untouched";
    ui().Score(10);  // equalling is not passing
    EXPECT_EQ(ui().homeHighScoreText->text, "untouched");
    ui().Score(11);
    EXPECT_EQ(ui().HighScore(), 11);
    EXPECT_EQ(engine().prefs.GetInt("HighScore", 0), 11);
    EXPECT_EQ(ui().homeHighScoreText->text, "11");
    EXPECT_EQ(ui().gameOverHighScoreText->text, "11");
    ui().Score(0);  // a new game never lowers it
    EXPECT_EQ(ui().HighScore(), 11);
    EXPECT_EQ(ui().gamePlayScoreText->text, "0");
}

TEST_F(ScoreTest, AFirstRunShowsABestScoreOfZero) {
    Boot({});
    EXPECT_EQ(ui().homeHighScoreText->text, "0");
    EXPECT_EQ(ui().HighScore(), 0);
}

TEST_F(ScoreTest, CountUpDoublesFrameByFrameThenShowsTheScore) {
    Boot();
    struct Case {
        int score;
        std::vector<std::string> shown;
    } cases[] = {
        {0, {"0", "0"}},
        {1, {"0", "1"}},
        {100, {"0", "1", "2", "4", "8", "16", "32", "64", "100"}},
        {1024, {"0", "1", "2", "4", "8", "16", "32", "64", "128", "256", "512", "1024"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.score));
        EXPECT_EQ(CountUp(c.score), c.shown);
    }
}

TEST_F(ScoreTest, CountUpOfTheLargestScoresEndsOnTheExactScore) {
    Boot();
    struct Case {
        int score;
        const char* beforeLast;
        size_t frames;
    } cases[] = {
        {1 << 30, "536870912", 32},      // 0, the powers up to 2^30, which is the score itself
        {2147483647, "1073741824", 33},  // 0, 31 powers of two, then the score
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.score);
        auto shown = CountUp(c.score);
        EXPECT_EQ(shown.back(), std::to_string(c.score));
        EXPECT_EQ(shown[shown.size() - 2], c.beforeLast);
        EXPECT_EQ(shown.size(), c.frames);
    }
}

}  // namespace
