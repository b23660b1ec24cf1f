// The check that greys pieces which fit nowhere and finds the end of the game.
#include <gtest/gtest.h>

#include "core/BlockMoveMent.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/storage/Log.h"
#include "tests/Pointer.h"
#include "tests/TestSession.h"

namespace {

class GameOverCheckTest : public GameTest {
protected:
    void Start() {
        Boot();
        StartGame();
        Frames(1);  // the new queue's check runs on the queue it was made for
        gp().ResetQBlock();
        Frames(1);
    }
    // The board as rows of '#' (filled) and '.' (free).
    void Board(const std::vector<std::string>& rows) {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) gp().gamePlayBoard[r][c] = rows[size_t(r)][size_t(c)] == '#';
    }
    bool Placeable(SceneObject* p) {
        return p->GetChild(0)->GetComponent<MeshRenderer>()->material != gp().notPlacedMaterial;
    }
    // Every end of a game empties the saved game at once; nothing else here does.
    int GameOvers() { return engine().log.Count("DeletData"); }
};

const std::vector<std::string> kFull = {"########", "########", "########", "########",
                                        "########", "########", "########", "########"};

TEST_F(GameOverCheckTest, OnlyTheSingleCubeFitsTheLastHole) {
    Start();
    auto board = kFull;
    board[4][6] = '.';
    Board(board);
    SceneObject* one = gp().CreateBlockQ(int(BlockType::B1), 0);
    SceneObject* bar = gp().CreateBlockQ(int(BlockType::B2), 0);
    SceneObject* sq = gp().CreateBlockQ(int(BlockType::O), 0);
    gp().TestCheckGmaeOver();
    EXPECT_TRUE(Placeable(one));  // not yet: the check waits for the end of the frame
    for (SceneObject* p : {one, bar, sq}) p->GetChild(0)->GetComponent<MeshRenderer>()->material = nullptr;
    Frames(1);
    EXPECT_TRUE(Placeable(one));
    EXPECT_FALSE(Placeable(bar));
    EXPECT_FALSE(Placeable(sq));
    EXPECT_FALSE(gp().isGameOver);
}

TEST_F(GameOverCheckTest, NothingFitsMarksEveryPieceAndEndsTheGameOnce) {
    Start();
    auto board = kFull;
    board[0][0] = '.';
    Board(board);
    std::vector<SceneObject*> q = {gp().CreateBlockQ(int(BlockType::B2), 1), gp().CreateBlockQ(int(BlockType::O), 0),
                                   gp().CreateBlockQ(int(BlockType::T), 2)};
    gp().TestCheckGmaeOver();
    Frames(1);
    for (SceneObject* p : q) EXPECT_FALSE(Placeable(p));
    EXPECT_TRUE(gp().isGameOver);
    EXPECT_EQ(GameOvers(), 1);
    Frames(5);
    EXPECT_EQ(GameOvers(), 1);
}

TEST_F(GameOverCheckTest, AFitOnlyInTheFarCornerIsFound) {
    struct Case {
        BlockType type;
        int index;
        std::vector<std::string> holes;  // the free cells' pattern in the bottom-right corner
    } cases[] = {
        {BlockType::O, 0, {"##", ".."}},  // not this one: only two free cells
        {BlockType::O, 0, {"..", ".."}},
        {BlockType::B4, 0, {"....", "####"}},
        {BlockType::L, 1, {"...", "##."}},
    };
    bool expectFit[] = {false, true, true, true};
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        TearDown();
        Start();
        auto board = kFull;
        int h = int(c.holes.size()), w = int(c.holes[0].size());
        // Hole rows run along the board's rows; a B4 of index 0 lies along the rows (its first
        // dimension is 1 column wide, 4 rows tall), so its holes are rotated here.
        if (c.type == BlockType::B4) {
            for (int k = 0; k < 4; ++k) board[size_t(4 + k)][7] = '.';
        } else {
            for (int r = 0; r < h; ++r)
                for (int col = 0; col < w; ++col)
                    board[size_t(8 - h + r)][size_t(8 - w + col)] = c.holes[size_t(r)][size_t(col)];
        }
        Board(board);
        SceneObject* p = gp().CreateBlockQ(int(c.type), c.index);
        gp().TestCheckGmaeOver();
        Frames(1);
        EXPECT_EQ(Placeable(p), expectFit[i]);
        EXPECT_EQ(gp().isGameOver, !expectFit[i]);
    }
}

TEST_F(GameOverCheckTest, AnEmptyQueueIsTheEndOfTheGame) {
    Start();
    gp().TestCheckGmaeOver();
    Frames(1);
    EXPECT_TRUE(gp().isGameOver);
}

TEST_F(GameOverCheckTest, APlacementWithPiecesLeftChecksAfterTheClearing) {
    Start();
    // Only the clearing of row 0 makes room for the O piece in the top-right corner.
    Board({"#######.", "######..", ".#######", "##.#####", ".#######", "##.#####", ".#######", "##.#####"});
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (gp().gamePlayBoard[r][c]) gp().CubeOf(r, c)->SetActive(true);
    SceneObject* one = gp().CreateBlockQ(int(BlockType::B1), 0);
    SceneObject* sq = gp().CreateBlockQ(int(BlockType::O), 0);
    sq->name = "sq";
    gp().TestCheckGmaeOver();
    Seconds(0.6f);
    ASSERT_FALSE(Placeable(sq));
    Pointer ptr{engine()};
    ptr.Place(*one, 0, 7);
    for (int c = 0; c < 8; ++c) EXPECT_EQ(gp().gamePlayBoard[0][c], 0);
    EXPECT_TRUE(Placeable(sq));
    EXPECT_FALSE(gp().isGameOver);
}

}  // namespace
