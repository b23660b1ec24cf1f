// Sign-in at start, the report at the end of a game and the leaderboard buttons.
#include "services/LeaderBoard.h"
#include "tests/services/ServicesTest.h"

namespace {

// Drives sign-in, score reports and the leaderboard buttons through the running scene, then reads
// the fake platform's counters and the log. Run starts a fresh session with the sign-in answer
// chosen in advance, and EndGame takes a stored best and a score to the end of a game. NewLines
// hands out a log line once only, so what a test finds there depends on the calls before it: Run
// leaves the start-up lines to be read, EndGame drops them.
class LeaderBoardTest : public ServicesTest {
protected:
    // A run whose sign-in at start succeeds or fails; its answer has arrived.
    void Run(bool signIn) {
        session.reset();
        Boot();
        // Set after Boot, which brings up the engine that holds the fake, and before the frames in
        // which the sign-in runs. Set any later, it could only answer a later sign-in.
        games().signInSucceeds = signIn;
        Frames(2);
    }
    // A game that ends with this score while this best is stored, through the game-over sequence.
    void EndGame(int best, int score) {
        engine().prefs.SetInt("HighScore", best);
        StartGame();
        ui().Score(score);
        // Drops the lines of the start-up and of the game's start, so that the test's next
        // NewLines covers the game-over sequence alone.
        NewLines();
        gp().GameOver();
        Seconds(2.2f);
    }
};

TEST_F(LeaderBoardTest, StartUpSignsInOnceAndLogsTheAnswer) {
    struct Case {
        bool signIn;
        const char* line;
        const char* other;
    } cases[] = {{true, "Authenticate Success", "Authenticate Not Success"},
                 {false, "Authenticate Not Success", "Authenticate Success"}};
    for (const Case& c : cases) {
        Run(c.signIn);
        auto lines = NewLines();
        SCOPED_TRACE(std::string("sign-in ") + (c.signIn ? "succeeds" : "fails") + ", log: " + Joined(lines));
        EXPECT_TRUE(Has(lines, "LEaderBoar"));
        EXPECT_TRUE(Has(lines, c.line));
        EXPECT_FALSE(Has(lines, c.other));
        EXPECT_EQ(games().initializeCalls, 1);
        EXPECT_TRUE(games().debugLog);
        EXPECT_TRUE(games().activated);
        EXPECT_EQ(games().authenticateCalls, 1);
        EXPECT_EQ(games().IsAuthenticated(), c.signIn);
    }
}

TEST_F(LeaderBoardTest, AFailureOfThePlatformAtStartIsLoggedAndTheGameStarts) {
    session.reset();
    Boot();
    // Run is not used here because it also plays the first frames, and the flag must be up before
    // those frames initialize the services.
    games().failInitialize = true;
    Frames(2);
    auto lines = NewLines();
    EXPECT_TRUE(Has(lines, "game services are not available")) << Joined(lines);
    // A failed initialize ends the services' start-up: no sign-in is tried after it.
    EXPECT_EQ(games().authenticateCalls, 0);
    Tap("HomePanel/Play");
    Seconds(2.1f);
    EXPECT_TRUE(At("GamePlayPanel")->ActiveInHierarchy());
}

TEST_F(LeaderBoardTest, SignedOutTheEndOfAGameSendsAndLogsNothing) {
    Run(false);
    // The refused sign-in of Run is logged before EndGame drops the old lines, so it does not
    // count in the check for "Authenticate" below.
    EndGame(30, 12);
    auto lines = NewLines();
    EXPECT_TRUE(games().reports.empty());
    EXPECT_EQ(CountWith(lines, "ReportScore"), 0) << Joined(lines);
    EXPECT_EQ(CountWith(lines, "Authenticate"), 0) << "the end of a game never signs in: " << Joined(lines);
}

TEST_F(LeaderBoardTest, TheEndOfAGameReportsTheStoredBestScore) {
    struct Case {
        int best, score;
        bool reportSucceeds;
        long long reported;
        const char* line;
    } cases[] = {
        {50, 10, true, 50, "ReportScore Success"},       // not beaten: the unchanged best
        {5, 12, true, 12, "ReportScore Success"},        // beaten: the new best
        {40, 40, false, 40, "ReportScore Not Success"},  // a refused report is only logged
    };
    for (const Case& c : cases) {
        Run(true);
        // Run has just made a new session, so a flag set before it would be lost with the old one.
        games().reportSucceeds = c.reportSucceeds;
        EndGame(c.best, c.score);
        Frames(1);
        auto lines = NewLines();
        SCOPED_TRACE("best " + std::to_string(c.best) + ", game " + std::to_string(c.score) + ", log " + Joined(lines));
        ASSERT_EQ(games().reports.size(), 1u);
        // With best 5 and score 12 the report carries 12, so the new best must be in place before
        // the report is sent; with best 50 and score 10 it carries 50, not the score of this game.
        EXPECT_EQ(games().reports[0].score, c.reported);
        EXPECT_EQ(games().reports[0].leaderboardId, "tessaline_best_score");
        EXPECT_TRUE(Has(lines, c.line));
        // CountWith matches part of a line, so a success and a refusal both count here: one answer
        // is logged, whichever it is.
        EXPECT_EQ(CountWith(lines, "ReportScore"), 1);
    }
}

TEST_F(LeaderBoardTest, BothLeaderboardButtonsOpenTheScreenSigningInWhenNeeded) {
    struct Case {
        const char* button;
        bool signedInAtStart;
        bool signInNow;
        int authentications;  // including the one at start
        int screens;
        const char* line;  // logged by the press; empty: none
    } cases[] = {
        {"HomePanel/Leaderboard", true, true, 1, 1, ""},
        {"HomePanel/Leaderboard", false, true, 2, 1, "Authenticate Success"},
        {"HomePanel/Leaderboard", false, false, 2, 0, "Authenticate Not Success"},
        {"GameOverPanel/Leaderboard", false, true, 2, 1, "Authenticate Success"},
    };
    for (const Case& c : cases) {
        Run(c.signedInAtStart);
        // The sign-in at start has had its answer, so this one goes only to a sign-in begun by the
        // press. In the third row that second attempt fails too: 2 authentications, no screen.
        games().signInSucceeds = c.signInNow;
        if (std::string(c.button).starts_with("GameOver")) ui().PenalOn(DisplayPanel::GameOverPanel);
        NewLines();
        Tap(c.button);
        Frames(1);
        auto lines = NewLines();
        SCOPED_TRACE(std::string(c.button) + (c.signedInAtStart ? " signed in" : " signed out") + ", log " +
                     Joined(lines));
        EXPECT_EQ(games().authenticateCalls, c.authentications);
        EXPECT_EQ(games().leaderboardShown, c.screens);
        // The first character of an empty string is zero, so the row already signed in expects no
        // sign-in line at all.
        EXPECT_EQ(CountWith(lines, "Authenticate"), *c.line ? 1 : 0);
        if (*c.line) {
            EXPECT_TRUE(Has(lines, c.line));
        }
    }
}

TEST_F(LeaderBoardTest, TheIdentifierIsTheAppSetting) {
    Boot();
    // Changed after Boot, so the identifier has to be looked up when it is asked for, not kept
    // from the start.
    engine().appSettings.Set("leaderboardId", "board_from_settings");
    EXPECT_EQ(LeaderBoard::LeaderBoardID(), "board_from_settings");
}

}  // namespace
