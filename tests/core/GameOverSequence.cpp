// The end of a game, from the failed check to the game-over panel, second by second.
#include <filesystem>

#include "platform/storage/Log.h"
#include "tests/ui/ScreensTest.h"

namespace {
const Names kGamePlay{"GamePlayPanel"};
const Names kGameOver{"GameOverPanel"};
const Names kHome{"HomePanel"};
}  // namespace

TEST_F(ScreensTest, GameOverSequenceInOrderAndOnTime) {
    Fresh();
    StartGame();
    ui().Score(25);
    int fades = LogCount("FadeOut is called");
    engine().log.TakeNew();
    EndGame();
    // The game is over at once; the screen waits two seconds before anything shows.
    EXPECT_TRUE(gp().isGameOver);
    EXPECT_FALSE(CurtainUp());
    Seconds(1.95f);
    EXPECT_FALSE(CurtainUp());
    EXPECT_EQ(Panels(), kGamePlay);
    Seconds(0.1f);
    EXPECT_TRUE(CurtainUp());
    EXPECT_EQ(Panels(), kGamePlay);
    Seconds(0.9f);
    EXPECT_EQ(Panels(), kGamePlay);
    EXPECT_EQ(LogCount("FadeOut is called"), fades);
    // Under the full curtain at 3 s the game-over panel comes up and the count starts from 0.
    Seconds(0.1f);
    EXPECT_EQ(Panels(), kGameOver);
    EXPECT_TRUE(CurtainUp());
    EXPECT_EQ(LogCount("FadeOut is called"), fades + 1);
    EXPECT_EQ(Text(ui().gameOverScoreText), "0");
    Seconds(0.9f);
    EXPECT_TRUE(CurtainUp());
    Seconds(0.1f);
    EXPECT_FALSE(CurtainUp());
    // The count-up ends on the score; the ended game's board stays behind the panel.
    Seconds(1.0f);
    EXPECT_EQ(Text(ui().gameOverScoreText), "25");
    EXPECT_EQ(Text(ui().gameOverHighScoreText), "25");
    EXPECT_TRUE(gp().isGameOver);
    EXPECT_TRUE(gp().BoardStatus());
    EXPECT_EQ(gp().gamePlayBoard[7][7], 1);
    // The lines of the whole sequence, exactly.
    std::vector<std::string> lines;
    for (auto& l : engine().log.TakeNew()) lines.push_back(l.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"DeletData", "FadeOut is called"}));
}

// The game-over sound comes with the curtain at 2 s, the end-of-game sound when it has cleared at
// 4 s, and nothing in between.
TEST_F(ScreensTest, GameOverSoundsAtTwoAndFourSeconds) {
    Fresh();
    StartGame();
    EndGame();
    size_t atEnd = played.size();
    Seconds(1.95f);
    EXPECT_EQ(played.size(), atEnd);
    Seconds(0.1f);
    EXPECT_EQ(played.size(), atEnd + 1);
    Seconds(1.9f);
    EXPECT_EQ(played.size(), atEnd + 1);
    Seconds(0.1f);
    EXPECT_EQ(played.size(), atEnd + 2);
    EXPECT_NE(played[atEnd].clip, played[atEnd + 1].clip) << "the game-over sound, then the end-of-game sound";
}

// The game's time scale paces the pause before the curtain: at half speed it is twice as long.
TEST_F(ScreensTest, GameOverPauseIsInGameTime) {
    Fresh();
    StartGame();
    engine().timeScale = 0.5f;
    EndGame();
    Frames(230);  // 3.8 s of real time, 1.9 s of the game's
    EXPECT_FALSE(CurtainUp());
    Frames(20);
    EXPECT_TRUE(CurtainUp());
    EXPECT_EQ(Panels(), kGamePlay);
}

// The saved game goes at the first moment of the end, and the ignored home press after it
// writes nothing back.
TEST_F(ScreensTest, GameOverEmptiesTheSavedGameAtOnce) {
    Fresh();
    StartGame();
    std::string file = engine().paths.data + "/GameData.txt";
    SaveData::I()->Save();
    ASSERT_TRUE(std::filesystem::exists(file)) << file << " after Save()";
    ASSERT_GT(std::filesystem::file_size(file), 0u) << file << " after Save()";
    EndGame();
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    Tap("GamePlayPanel/Home");
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

// Frame by frame at 60 frames a second, counted from the frame in which the game ended: the
// curtain starts up at 2 s, the game-over panel comes under the full curtain at 3 s and the
// curtain has cleared at 4 s; and a press on play covers the screen 60 frames after the press.
TEST_F(ScreensTest, TheFadesTakeSixtyFramesEach) {
    Fresh();
    long pressed = -1, covered = -1, cleared = -1;
    Tap("HomePanel/Play");
    pressed = engine().frameCount;  // the release, in the last frame of the tap
    for (int i = 0; i < 200 && cleared < 0; ++i) {
        Frames(1);
        if (covered < 0 && engine().log.Contains("FadeInComplete")) covered = engine().frameCount;
        if (covered >= 0 && !CurtainUp()) cleared = engine().frameCount;
    }
    EXPECT_EQ(covered - pressed, 60) << "frames from the play press to the covered screen";
    EXPECT_EQ(cleared - pressed, 120) << "frames from the play press to the cleared curtain";

    for (auto& row : gp().gamePlayBoard) row.fill(1);
    gp().TestCheckGmaeOver();
    long ended = -1, curtain = -1, panel = -1, revealed = -1;
    for (int i = 0; i < 400 && revealed < 0; ++i) {
        Frames(1);
        if (ended < 0 && gp().isGameOver) ended = engine().frameCount;
        if (curtain < 0 && CurtainUp()) curtain = engine().frameCount;
        if (panel < 0 && Panels() == kGameOver) panel = engine().frameCount;
        if (panel >= 0 && !CurtainUp()) revealed = engine().frameCount;
    }
    ASSERT_GE(ended, 0);
    const struct {
        const char* what;
        long frame;
        long expected;
    } rows[] = {
        {"curtain starts up", curtain, 120}, {"game-over panel", panel, 180}, {"curtain cleared", revealed, 240}};
    for (auto& r : rows) EXPECT_EQ(r.frame - ended, r.expected) << r.what << ": frames after the game ended";
}

// Leaving an ended game before its sequence has run out, for home or for a new game: nothing of
// the game-over (its sounds, its curtain, its panel) follows the player onto the next screen,
// and the next screen's own fade runs whole.
TEST_F(ScreensTest, LeavingAnEndedGameEndsItsGameOverSequence) {
    // The last drop's check finds no piece that fits at the end of the next frame.
    auto endingFrame = [this] {
        for (auto& row : gp().gamePlayBoard) row.fill(1);
        gp().TestCheckGmaeOver();
    };
    auto pixelOf = [this](const std::string& path) {
        SceneObject* o = At(path);
        UiRect r;
        EXPECT_TRUE(o && UiRectOf(*o, engine().ScreenSize(), r)) << path;
        return CanvasToPixel(*o->GetComponentInParent<Canvas>(), r.Center(), engine().ScreenSize());
    };
    struct Case {
        const char* how;
        std::function<void()> leave;  // ends the game and leaves it; the last frame is the press's
        Names to;
        bool newGame;
        bool saved;  // a saved game to resume afterwards
    };
    const Case cases[] = {
        {"back key in the frame the game ends",
         [&] {
             endingFrame();
             BackKey();
         },
         // The home key saved the game in progress before its end was found: resumed, it ends.
         kHome, false, true},
        {"restart let go in the frame the game ends",
         [&] {
             Vec2 at = pixelOf("GamePlayPanel/Restart");
             driver::Push(engine(), InputEvent::Type::PointerDown, at);
             endingFrame();
             driver::Push(engine(), InputEvent::Type::PointerUp, at);
         },
         kGamePlay, true, false},
        // The curtain takes presses while it is up, but not the back key.
        {"back key on the game-over panel before its curtain clears",
         [&] {
             EndGame();
             Seconds(3.5f);
             BackKey();
         },
         kHome, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Fresh();
        StartGame();
        c.leave();
        size_t sounds = played.size();
        double left = engine().time;
        std::string firstFault;
        auto fault = [&](const std::string& what) {
            if (firstFault.empty())
                firstFault = what + " at " + std::to_string(engine().time - left) + " s after the press";
        };
        while (engine().time - left < 5) {
            Frames(1);
            double t = engine().time - left;
            if (t < 0.95 && !CurtainUp()) fault("the curtain gone before it covered the screen");
            if (t > 1.05 && Panels() != c.to) fault("the panels " + ::testing::PrintToString(Panels()));
        }
        EXPECT_EQ(firstFault, "");
        for (size_t i = sounds; i < played.size(); ++i)
            for (const char* clip : {"GameOverSound", "GoodJobSound", "HitHighScoreSound"})
                EXPECT_NE(played[i].clip, clip) << "a sound of the game-over after it was left";
        EXPECT_FALSE(CurtainUp());
        EXPECT_FALSE(gp().isGameOver);
        EXPECT_EQ(gp().BoardStatus(), c.newGame);
        if (c.newGame) {
            EXPECT_EQ(gp().gamePlayBoard, decltype(gp().gamePlayBoard){}) << "the new game starts empty";
        }
        std::string file = engine().paths.data + "/GameData.txt";
        EXPECT_EQ(std::filesystem::exists(file) && std::filesystem::file_size(file) > 0, c.saved) << file;
    }
}
