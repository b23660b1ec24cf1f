// The guided tutorial of a first run, played through the real scene with the pointer.
#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/BlockMoveMent.h"
#include "core/BlockSeter.h"
#include "platform/engine/Camera.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/TouchBox.h"
#include "platform/storage/Log.h"
#include "platform/ui/Ui.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"
#include "ui/UIManager.h"

// Readable failure messages for positions and sizes.
static void PrintTo(const Vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }

namespace {

using Board = std::array<const char*, 8>;  // row 0 first, column 0 leftmost

struct Challenge {
    const char* name;
    const char* message;
    int blockType, blockIndex;
    int cubes;
    int row, column;               // the one origin cell where the piece fits
    int lines;                     // lines the drop completes
    Board pattern;                 // the board when the challenge starts
    Board cleared;                 // the board once the drop has cleared its lines
    std::pair<int, int> nearMiss;  // (row, column) next to the gap, refused
};

// clang-format off
const Challenge kChallenges[] = {
    {"first", "Make Vertical Lines", /*B2*/ 1, 1, /*cubes*/ 2, /*fits at*/ 4, 3, /*lines*/ 2,
     {"22211222",
      "22211222",
      "22211222",
      "22211222",
      "22200222",
      "22211222",
      "22211222",
      "22211222"},
     {"22200222",
      "22200222",
      "22200222",
      "22200222",
      "22200222",
      "22200222",
      "22200222",
      "22200222"},
     {4, 4}},
    {"second", "Make Horizontal Lines", /*B2*/ 1, 0, /*cubes*/ 2, /*fits at*/ 3, 4, /*lines*/ 2,
     {"22222222",
      "22222222",
      "22222222",
      "11110111",
      "11110111",
      "22222222",
      "22222222",
      "22222222"},
     {"22222222",
      "22222222",
      "22222222",
      "00000000",
      "00000000",
      "22222222",
      "22222222",
      "22222222"},
     {2, 4}},
    {"third", "Make Vertical and Horizontal Lines", /*B1*/ 0, 0, /*cubes*/ 1, /*fits at*/ 4, 4, /*lines*/ 2,
     {"22221222",
      "22221222",
      "22221222",
      "22221222",
      "11110111",
      "22221222",
      "22221222",
      "22221222"},
     {"22220222",
      "22220222",
      "22220222",
      "22220222",
      "00000000",
      "22220222",
      "22220222",
      "22220222"},
     {4, 3}},
};
// clang-format on

std::string Rows(const Grid8<int>& g) {
    std::string s;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) s += char('0' + g[r][c]);
        s += r < 7 ? "/" : "";
    }
    return s;
}
std::string Rows(const Board& b) {
    std::string s;
    for (int r = 0; r < 8; ++r) s += std::string(b[size_t(r)]) + (r < 7 ? "/" : "");
    return s;
}

class TutorialTest : public GameTest {
protected:
    // The step counter lives as long as the program; each test is a program of its own.
    void SetUp() override { GamePlay::count = 0; }

    void FirstRun() {
        Boot({{"Tutorial", 0}});
        Frames(1);
    }
    // As the play button does, then lets the piece grow to its queue size.
    void Play() {
        StartGame();
        Seconds(0.6f);
    }

    Label* Message() {
        SceneObject* part = UIManager::I()->tutorialGameGamePlayPanelObj;
        return part && part->GetChild(0) ? part->GetChild(0)->GetComponent<Label>() : nullptr;
    }
    SceneObject* OnlyPiece() { return gp().blockQList.size() == 1 ? gp().blockQList[0] : nullptr; }

    std::string Cubes() {
        std::string s;
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 8; ++c) s += gp().CubeOf(r, c)->ActiveInHierarchy() ? '1' : '0';
            s += r < 7 ? "/" : "";
        }
        return s;
    }
    // The cells of a board pattern that hold a cube.
    static std::string FilledOf(const Board& b) {
        std::string s = Rows(b);
        for (char& ch : s)
            if (ch != '/') ch = ch == '1' ? '1' : '0';
        return s;
    }

    Vec2 Pixel(Vec3 world) { return engine().mainCamera->WorldToScreenPoint(world, engine().ScreenSize()); }
    void Push(InputEvent::Type type, Vec2 pixel) {
        engine().PushEvent(InputEvent::Pointer(type, pixel));
        Frames(1);
    }
    void Drop(int row, int column) { ASSERT_TRUE(driver::Drop(engine(), OnlyPiece(), row, column)); }
    // The origin cells (row, column) where the queued piece fits.
    std::vector<std::pair<int, int>> Fits() {
        std::vector<std::pair<int, int>> at;
        auto* move = OnlyPiece()->GetComponent<BlockMoveMent>();
        for (int z = 0; z < 8; ++z)
            for (int x = 0; x < 8; ++x)
                if (move->CheckObjSetOnBoard(x, z)) at.push_back({z, x});
        return at;
    }

    // What a challenge shows when it starts.
    void ExpectStarted(const Challenge& ch, int step) {
        EXPECT_EQ(GamePlay::count, step);
        EXPECT_EQ(gp().gameType, GameType::Tutorial);
        ASSERT_NE(Message(), nullptr);
        EXPECT_EQ(Message()->text, ch.message);
        EXPECT_EQ(Rows(gp().gamePlayBoard), Rows(ch.pattern));
        EXPECT_EQ(Rows(gp().gamePlayBoard2), Rows(Board{"00000000", "00000000", "00000000", "00000000", "00000000",
                                                        "00000000", "00000000", "00000000"}));
        EXPECT_EQ(Cubes(), FilledOf(ch.pattern));
        // In the theme's first cube colour, also where an earlier challenge's piece was dropped.
        const Material* own = gp().blockPrefab.at(0)->GetComponent<MeshRenderer>()->material.get();
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                SceneObject* cube = gp().CubeOf(r, c);
                if (!cube->activeSelf()) continue;
                const Material* shown = cube->GetComponent<MeshRenderer>()->material.get();
                EXPECT_EQ(shown, own) << "the cube at (" << r << ", " << c << ") is in "
                                      << (shown ? shown->name : "no material") << ", expected " << own->name;
            }
        SceneObject* piece = OnlyPiece();
        ASSERT_NE(piece, nullptr) << "queue holds " << gp().blockQList.size() << " pieces";
        auto* seter = piece->GetComponent<BlockSeter>();
        EXPECT_EQ(piece->name, std::to_string(ch.blockType));
        EXPECT_EQ(int(seter->blockType), ch.blockType);
        EXPECT_EQ(seter->blockIndex, ch.blockIndex);
        EXPECT_EQ(int(piece->childCount()), ch.cubes);
        EXPECT_EQ(piece->localPosition, Vec3(0, 0, 0));
        Vec3 box = piece->GetComponent<TouchBox>()->size;
        EXPECT_EQ(box, Vec3(float(SizeX(*seter->blockArray)), 1, float(SizeY(*seter->blockArray))));
    }
};

// The three challenges in a row: each one's board, piece and instruction, the one place the
// piece fits, a refused drop, the lines the right drop clears, and the step two seconds later.
TEST_F(TutorialTest, ThreeChallengesPlayedInTurn) {
    FirstRun();
    Play();
    // The first challenge logs once per filled cell; the others log nothing of the kind.
    EXPECT_EQ(engine().log.Count("IsCalled"), 14);
    int step = 0;
    for (const Challenge& ch : kChallenges) {
        SCOPED_TRACE(std::string(ch.name) + " challenge");
        ++step;
        ExpectStarted(ch, step);
        ASSERT_NE(OnlyPiece(), nullptr);
        EXPECT_EQ(Fits(), (std::vector<std::pair<int, int>>{{ch.row, ch.column}}));

        // Next to the gap, and far off on blocked cells: back to the middle of the queue.
        for (auto [row, column] : {ch.nearMiss, std::pair{0, 0}}) {
            SCOPED_TRACE("refused at (" + std::to_string(row) + ", " + std::to_string(column) + ")");
            SceneObject* piece = OnlyPiece();
            Drop(row, column);
            EXPECT_EQ(OnlyPiece(), piece);
            EXPECT_EQ(piece->localPosition, Vec3(0, 0, 0));
            EXPECT_EQ(piece->localScale, Vec3::One() * 0.75f);
            EXPECT_EQ(Rows(gp().gamePlayBoard), Rows(ch.pattern));
        }

        const int scoreBefore = UIManager::I()->Score();
        Drop(ch.row, ch.column);
        EXPECT_TRUE(gp().blockQList.empty());
        EXPECT_EQ(Rows(gp().gamePlayBoard), Rows(ch.cleared));
        EXPECT_EQ(UIManager::I()->Score(), scoreBefore + 8 * ch.lines + ch.cubes);

        // The next step waits two seconds after the piece left the queue.
        Seconds(1.8f);
        EXPECT_EQ(GamePlay::count, step);
        EXPECT_TRUE(gp().blockQList.empty());
        Seconds(0.8f);
    }
    EXPECT_EQ(engine().log.Count("IsCalled"), 14);
}

// In another theme the pattern takes that theme's colour, as the tutorial piece does.
TEST_F(TutorialTest, ThePatternIsInTheThemeInUse) {
    Boot({{"Tutorial", 0}, {"CurentTheme", 3}});
    Frames(1);
    Play();
    std::string shown;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (SceneObject* cube = gp().CubeOf(r, c); cube->activeSelf()) {
                const auto& m = cube->GetComponent<MeshRenderer>()->material;
                if (shown.find(m->name) == std::string::npos) shown += (shown.empty() ? "" : " ") + m->name;
            }
    EXPECT_EQ(shown, "Block3_0");
}

// Placing a tutorial piece never starts the end-of-game check nor refills the queue.
TEST_F(TutorialTest, NoGameOverCheckDuringTheTutorial) {
    FirstRun();
    Play();
    for (const Challenge& ch : kChallenges) {
        SCOPED_TRACE(std::string(ch.name) + " challenge");
        Drop(ch.row, ch.column);
        Frames(2);
        EXPECT_TRUE(gp().blockQList.empty());
        EXPECT_FALSE(gp().isGameOver);
        EXPECT_EQ(engine().log.Count("DeletData"), 0) << "no end of a game empties the saved game";
        Seconds(2.1f);
    }
    EXPECT_FALSE(gp().isGameOver);
    EXPECT_EQ(engine().log.Count("DeletData"), 0);
}

// After the third drop: the preference, the switch to the real game, the kept board, and the
// real game that the next play starts; later runs play the real game from the start.
TEST_F(TutorialTest, EndsAfterTheThirdChallenge) {
    FirstRun();
    Play();
    for (const Challenge& ch : kChallenges) {
        Drop(ch.row, ch.column);
        if (&ch != &kChallenges[2]) Seconds(2.1f);
    }
    Seconds(1.8f);
    EXPECT_EQ(engine().prefs.GetInt("Tutorial", -1), 0) << "recorded before the last step";
    EXPECT_EQ(gp().gameType, GameType::Tutorial);
    Seconds(0.3f);
    EXPECT_EQ(engine().prefs.GetInt("Tutorial", -1), 1);
    EXPECT_EQ(gp().gameType, GameType::RealGame);
    EXPECT_EQ(GamePlay::count, 3);
    EXPECT_EQ(Rows(gp().gamePlayBoard), Rows(kChallenges[2].cleared)) << "the third board stays until the next play";
    EXPECT_TRUE(gp().blockQList.empty());

    StartGame();
    ASSERT_EQ(gp().blockQList.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(gp().blockQList[i]->name, std::to_string(i));
    EXPECT_EQ(GamePlay::count, 3);
    EXPECT_EQ(engine().log.Count("IsCalled"), 14);

    GamePlay::count = 0;
    Boot({});
    EXPECT_EQ(gp().gameType, GameType::RealGame);
    EXPECT_TRUE(UIManager::I()->realGameGamePlayPanelObj->activeSelf());
    EXPECT_FALSE(UIManager::I()->tutorialGameGamePlayPanelObj->activeSelf());
    StartGame();
    EXPECT_EQ(gp().blockQList.size(), 3u);
    EXPECT_EQ(engine().log.Count("IsCalled"), 0);
}

// The tutorial's points show on the game-play panel but never become the best score, whatever
// best score was stored; the first real game's points do.
TEST_F(TutorialTest, TheTutorialsPointsNeverRaiseTheBestScore) {
    for (int stored : {-1, 0, 10}) {  // -1: no best score stored
        SCOPED_TRACE("best score stored: " + std::to_string(stored));
        GamePlay::count = 0;
        if (stored < 0)
            Boot({{"Tutorial", 0}});
        else
            Boot({{"Tutorial", 0}, {"HighScore", stored}});
        Frames(1);
        const int best = std::max(stored, 0);
        Play();
        for (const Challenge& ch : kChallenges) {
            Drop(ch.row, ch.column);
            Seconds(2.1f);
        }
        ASSERT_EQ(engine().prefs.GetInt("Tutorial", -1), 1) << "the tutorial is over";
        UIManager& ui = *UIManager::I();
        EXPECT_GT(ui.Score(), best) << "the tutorial scored more than the stored best";
        EXPECT_EQ(ui.gamePlayScoreText->text, std::to_string(ui.Score()));
        EXPECT_EQ(ui.HighScore(), best);
        EXPECT_EQ(ui.homeHighScoreText->text, std::to_string(best));
        EXPECT_EQ(ui.gameOverHighScoreText->text, std::to_string(best));

        // The real game that follows counts as ever: passing the best stores it.
        StartGame();
        ASSERT_EQ(gp().gameType, GameType::RealGame);
        ui.Score(best + 1);
        EXPECT_EQ(ui.HighScore(), best + 1);
        EXPECT_EQ(ui.homeHighScoreText->text, std::to_string(best + 1));
    }
}

// Leaving before the end records nothing: the next run starts the tutorial from the first challenge.
TEST_F(TutorialTest, UnfinishedTutorialComesBackNextRun) {
    FirstRun();
    Play();
    Drop(kChallenges[0].row, kChallenges[0].column);
    Seconds(2.1f);
    ASSERT_EQ(GamePlay::count, 2);
    EXPECT_EQ(engine().prefs.GetInt("Tutorial", -1), 0);

    GamePlay::count = 0;  // a new program
    Boot({});
    EXPECT_EQ(gp().gameType, GameType::Tutorial);
    Play();
    ExpectStarted(kChallenges[0], 1);
}

// Leaving a challenge and playing again in the same run goes on with the challenge after it;
// past the last one, the last is played again, never anything beyond it.
TEST_F(TutorialTest, PlayingAgainInTheSameRunGoesOn) {
    struct Case {
        int countBefore;
        int challenge;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {7, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.countBefore) + " before the play, expected the " +
                     kChallenges[c.challenge].name + " challenge");
        GamePlay::count = 0;
        FirstRun();
        Play();  // the first challenge, then left for home
        GamePlay::count = c.countBefore;
        Play();
        ExpectStarted(kChallenges[c.challenge], c.countBefore + 1);
    }
}

// Leaving during each challenge in turn, then finishing the repeated third one: the tutorial
// ends as usual.
TEST_F(TutorialTest, LeavingDuringTheThirdChallengeRepeatsItThenEnds) {
    FirstRun();
    Play();
    ExpectStarted(kChallenges[0], 1);
    Play();
    ExpectStarted(kChallenges[1], 2);
    Play();
    ExpectStarted(kChallenges[2], 3);
    Play();
    ExpectStarted(kChallenges[2], 4);
    EXPECT_EQ(engine().prefs.GetInt("Tutorial", -1), 0);

    Drop(kChallenges[2].row, kChallenges[2].column);
    EXPECT_EQ(Rows(gp().gamePlayBoard), Rows(kChallenges[2].cleared));
    Seconds(2.1f);
    EXPECT_EQ(engine().prefs.GetInt("Tutorial", -1), 1);
    EXPECT_EQ(gp().gameType, GameType::RealGame);
    EXPECT_TRUE(gp().blockQList.empty());
}

}  // namespace
