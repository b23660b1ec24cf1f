// A game played by keys: the same presses, drags and releases as a pointer's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/BlockMoveMent.h"
#include "core/BlockSeter.h"
#include "core/KeyPlay.h"
#include "platform/storage/Log.h"
#include "tests/Player.h"
#include "tests/Pointer.h"
#include "tests/TestSession.h"
#include "ui/UIManager.h"

namespace {

// One placement: the queue slot of the piece and the origin cell it goes to.
struct Move {
    int slot, row, column;
};

// What a game left: its board, its score, the sounds asked for and its log, in order.
struct Outcome {
    std::string board;
    int score = 0;
    std::vector<std::string> sounds, log;
};

class KeyPlayTest : public GameTest {
protected:
    void StartReal(uint64_t seed = 7) {
        std::filesystem::remove(dir.path + "/GameData.txt");
        Boot({{"Tutorial", 1}}, seed);
        StartGame();
        Seconds(0.6f);  // the queue grown in
        engine().log.TakeNew();
        played.clear();
    }
    void Press(Key k) {
        engine().PushEvent(InputEvent::KeyDown(k));
        Frames(1);
    }
    KeyPlay& keys() { return *engine().Find("KeyPlay")->GetComponent<KeyPlay>(); }
    BlockMoveMent& MoveOf(int slot) { return *KeyPlay::PieceInSlot(slot)->GetComponent<BlockMoveMent>(); }
    // The cells a held piece passes over from where the keys first put it: along the rows to
    // the wanted one, then along the columns.
    std::vector<std::pair<int, int>> Path(int slot, int row, int column) {
        auto [r, c] = KeyPlay::StartCell(MoveOf(slot));
        std::vector<std::pair<int, int>> path{{r, c}};
        while (r != row) path.push_back({r += r < row ? 1 : -1, c});
        while (c != column) path.push_back({r, c += c < column ? 1 : -1});
        return path;
    }
    // The best drop for the simple player, or false when no queued piece fits.
    bool Choose(Move& m) {
        int bestLines = -1;
        for (int slot = 0; slot < 3; ++slot) {
            SceneObject* piece = KeyPlay::PieceInSlot(slot);
            if (!piece) continue;
            auto& move = *piece->GetComponent<BlockMoveMent>();
            for (int row = 0; row < 8; ++row)
                for (int column = 0; column < 8; ++column) {
                    if (!move.CheckObjSetOnBoard(column, row)) continue;
                    int lines =
                        Player::LinesCompleted(gp().gamePlayBoard, *Player::ShapeOf(move.blockSeter), row, column);
                    if (lines > bestLines) m = {slot, row, column}, bestLines = lines;
                }
        }
        return bestLines >= 0;
    }
    // A finger on the piece, over each cell of the path a frame each, and let go.
    void ByPointer(const Move& m) {
        Pointer ptr{engine()};
        auto path = Path(m.slot, m.row, m.column);
        ptr.DownOn(*KeyPlay::PieceInSlot(m.slot));
        for (auto [r, c] : path) ptr.Move(1.5f * float(c) + 0.2f, 1.65f * float(r) + 0.3f - 2.2f);
        ptr.Up();
    }
    // The slot's key, an arrow a cell, Enter: as many frames as the pointer's gesture.
    void ByKeys(const Move& m) {
        auto path = Path(m.slot, m.row, m.column);
        Press(Key(int(Key::Num1) + m.slot));
        ASSERT_EQ(keys().Cell(), path[0]);
        Frames(1);
        for (size_t i = 1; i < path.size(); ++i) {
            auto [dr, dc] = std::pair{path[i].first - path[i - 1].first, path[i].second - path[i - 1].second};
            // Rows run away from the queue, up the screen; columns to the right.
            Press(dr > 0 ? Key::Up : dr < 0 ? Key::Down : dc > 0 ? Key::Right : Key::Left);
            ASSERT_EQ(keys().Cell(), path[i]) << "step " << i;
        }
        Press(Key::Enter);
    }
    std::string Board() {
        std::string s;
        for (auto& row : gp().gamePlayBoard) {
            for (int v : row) s += char('0' + v);
            s += '/';
        }
        return s;
    }
    Outcome Now() {
        Outcome o{Board(), UIManager::I()->score, {}, {}};
        for (auto& p : played) o.sounds.push_back(p.clip);
        for (auto& l : engine().log.TakeNew()) o.log.push_back(l.text);
        played.clear();
        return o;
    }
};

TEST_F(KeyPlayTest, AWholeGameByKeysEndsAsTheSameGameByPointer) {
    // The pointer's game first, writing down its moves and what each left.
    StartReal();
    std::vector<Move> moves;
    std::vector<Outcome> byPointer;
    for (Move m{}; moves.size() < 400 && !gp().isGameOver && Choose(m);) {
        moves.push_back(m);
        ByPointer(m);
        Frames(45);
        byPointer.push_back(Now());
    }
    ASSERT_TRUE(gp().isGameOver) << moves.size() << " moves";  // a whole game
    ASSERT_GT(byPointer.back().score, 0);

    StartReal();
    for (size_t i = 0; i < moves.size(); ++i) {
        SCOPED_TRACE("move " + std::to_string(i) + ": slot " + std::to_string(moves[i].slot) + " to (" +
                     std::to_string(moves[i].row) + ", " + std::to_string(moves[i].column) + ")");
        ASSERT_NO_FATAL_FAILURE(ByKeys(moves[i]));
        Frames(45);
        Outcome o = Now();
        ASSERT_EQ(o.board, byPointer[i].board);
        ASSERT_EQ(o.score, byPointer[i].score);
        ASSERT_EQ(o.sounds, byPointer[i].sounds);
        ASSERT_EQ(o.log, byPointer[i].log);
    }
    EXPECT_EQ(keys().Held(), nullptr);
    EXPECT_TRUE(gp().isGameOver);
}

class KeyRefusalTest : public KeyPlayTest {
protected:
    // A board full but for a 2 x 2 hole at its first corner, and a square of four queued: it
    // fits there alone.
    SceneObject* SquareOverHole() {
        StartReal();
        gp().ResetQBlock();
        Frames(1);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (r > 1 || c > 1) {
                    gp().gamePlayBoard[size_t(r)][size_t(c)] = gp().gamePlayBoard2[size_t(r)][size_t(c)] = 1;
                    gp().CubeOf(r, c)->SetActive(true);
                }
        SceneObject* square = gp().CreateBlockQ(int(BlockType::O), 0);
        Seconds(0.6f);
        played.clear();
        return square;
    }
    std::vector<std::string> Sounds() {
        std::vector<std::string> s;
        for (auto& p : played) s.push_back(p.clip);
        played.clear();
        return s;
    }
};

TEST_F(KeyRefusalTest, EnterWhereThePieceDoesNotFitPlacesNothingAndSoundsTheRefusal) {
    SceneObject* square = SquareOverHole();
    std::string before = Board();
    Press(Key::Tab);  // the one piece there is
    ASSERT_EQ(keys().Held(), square);
    EXPECT_EQ(keys().Cell(), (std::pair{0, 0}));  // where it fits
    EXPECT_EQ(Sounds(), std::vector<std::string>{"SelectSound"});
    int shadows = 0;
    for (auto& row : gp().shadowBoard)
        for (SceneObject* s : row) shadows += s->activeSelf();
    EXPECT_EQ(shadows, 4);  // as a drag over the hole shows

    Press(Key::Right);
    ASSERT_EQ(keys().Cell(), (std::pair{0, 1}));
    Press(Key::Enter);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"RefuseSound"});
    EXPECT_EQ(Board(), before);
    EXPECT_EQ(UIManager::I()->score, 0);
    EXPECT_EQ(keys().Held(), square);  // still held, to be taken elsewhere

    Press(Key::Left);
    Press(Key::Space);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"DestroySound", "SetSound"}));
    EXPECT_EQ(UIManager::I()->score, 4 + 8 * 16);  // the whole board full: every row and column
    EXPECT_EQ(keys().Held(), nullptr);
}

TEST_F(KeyRefusalTest, BackspaceOrAnotherSlotPutsThePieceBackAsAReleaseElsewhere) {
    SceneObject* square = SquareOverHole();
    auto* move = square->GetComponent<BlockMoveMent>();
    std::string before = Board();
    for (Key back : {Key::Backspace, Key::Num1}) {
        SCOPED_TRACE(KeyName(back));
        Press(Key::Num2);  // the tutorial's and a lone piece's slot is the middle one
        ASSERT_EQ(keys().Held(), square);
        Sounds();
        Press(back);  // slot 1 is empty: taking it puts the piece back all the same
        EXPECT_EQ(keys().Held(), nullptr);
        EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, nullptr);
        EXPECT_EQ(square->localPosition, move->startPos);
        EXPECT_EQ(Sounds(), std::vector<std::string>{"DeselectSound"});
        EXPECT_EQ(Board(), before);
        for (auto& row : gp().shadowBoard)
            for (SceneObject* s : row) EXPECT_FALSE(s->activeSelf());
    }
}

TEST_F(KeyRefusalTest, EscapeWithAHeldPieceReturnsItAndGoesHome) {
    SceneObject* square = SquareOverHole();
    Press(Key::Num2);
    ASSERT_EQ(keys().Held(), square);
    Press(Key::Back);
    EXPECT_EQ(keys().Held(), nullptr);
    EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, nullptr);
    EXPECT_EQ(square->localPosition, square->GetComponent<BlockMoveMent>()->startPos);
    Seconds(1);
    EXPECT_TRUE(UIManager::I()->GetPanel(DisplayPanel::HomePanel)->ActiveInHierarchy());
    EXPECT_FALSE(UIManager::I()->GetPanel(DisplayPanel::GamePlayPanel)->ActiveInHierarchy());
    // The keys play no game the screen does not show.
    Press(Key::Num2);
    EXPECT_EQ(keys().Held(), nullptr);
}

}  // namespace
