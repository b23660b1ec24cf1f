// The board's scene objects and the start of a game.
#include <gtest/gtest.h>

#include "core/BlockSeter.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/storage/Log.h"
#include "tests/TestSession.h"
#include "ui/UIManager.h"

namespace {

// Boots a session, starts games and inspects the scene objects and grids behind the board. The
// first start builds tiles, cell objects and shadows under one parent, and a later start in the
// same session reuses them and only resets their state. The remaining tests cover the tutorial
// preference, read at boot, and the switch that hides the board.
class BoardTest : public GameTest {};

TEST_F(BoardTest, FirstGameBuildsTheThreeGridsInPlace) {
    Boot();
    StartGame();
    EXPECT_TRUE(engine().log.Contains("FalseisBoardCreat"));
    EXPECT_TRUE(engine().log.Contains("CreateGameBoard"));
    // Three layers of 8 x 8 objects: 3 * 64 = 192.
    EXPECT_EQ(gp().gameBoard->childCount(), 192u);

    const auto& kids = gp().gameBoard->children();
    // Tiles, then cell objects, then shadows; rows outer, columns inner.
    EXPECT_EQ(kids[0]->name, "GameBoard:i:0j:0");
    // A layer's child index is row * 8 + column, so (1, 1) is 9; the shadows start at 128, which
    // puts (7, 7) at 128 + 63 = 191.
    EXPECT_EQ(kids[9]->name, "GameBoard:i:1j:1");
    EXPECT_EQ(kids[64]->name, "BlockBoard:i:0j:0");
    EXPECT_EQ(kids[191]->name, "ShadowBoard:i:7j:7");

    SceneObject* cell77 = gp().blockBoard[7][7];
    EXPECT_EQ(cell77->name, "BlockBoard:i:7j:7");
    Vec3 p = cell77->WorldPosition();
    // Columns are 1.5 apart: 7 * 1.5 = 10.5. Rows of tiles and shadows are 1.65 apart, giving
    // 11.55, and this cell object lies 0.35 short of that in z.
    EXPECT_FLOAT_EQ(p.x, 10.5f);
    EXPECT_FLOAT_EQ(p.y, 1.f);
    EXPECT_FLOAT_EQ(p.z, 11.2f);
    SceneObject* shadow77 = gp().shadowBoard[7][7];
    Vec3 s = shadow77->WorldPosition();
    EXPECT_FLOAT_EQ(s.x, 10.5f);
    EXPECT_FLOAT_EQ(s.z, 11.55f);
    EXPECT_FLOAT_EQ(s.y, gp().shadowBoardPrefab->localPosition.y);  // its own height
    Vec3 t = kids[63]->WorldPosition();                             // tile (7, 7)
    EXPECT_FLOAT_EQ(t.z, 11.55f);
    EXPECT_FLOAT_EQ(t.y, gp().boardPrefab->localPosition.y);

    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            // An empty cell hides only its cube; the cell object around it stays active.
            EXPECT_FALSE(gp().CubeOf(r, c)->activeSelf());
            EXPECT_TRUE(gp().blockBoard[r][c]->activeSelf());
            EXPECT_FALSE(gp().shadowBoard[r][c]->activeSelf());
        }
}

TEST_F(BoardTest, TilesAlternateLikeACheckerboard) {
    Boot();
    StartGame();
    auto tileMaterial = [&](int r, int c) {
        // Tiles are the first 64 children, so no layer offset is needed; the material sits on the
        // tile's first child.
        return gp().gameBoard->children()[size_t(r * 8 + c)]->GetChild(0)->GetComponent<MeshRenderer>()->material;
    };
    EXPECT_EQ(tileMaterial(0, 0), gp().boardTileColor[0]);
    EXPECT_EQ(tileMaterial(1, 1), gp().boardTileColor[0]);
    EXPECT_EQ(tileMaterial(0, 1), gp().boardTileColor[1]);
    EXPECT_EQ(tileMaterial(1, 0), gp().boardTileColor[1]);
    // An odd row + column takes colour 1: 7 + 6 = 13.
    EXPECT_EQ(tileMaterial(7, 6), gp().boardTileColor[1]);
}

TEST_F(BoardTest, ALaterGameResetsInsteadOfBuilding) {
    Boot();
    StartGame();
    Frames(2);
    // Both grids are filled by hand, so the reset has to empty each of them.
    gp().gamePlayBoard[2][3] = 1;
    gp().gamePlayBoard2[2][3] = 1;
    SceneObject* cube = gp().CubeOf(2, 3);
    auto* mr = cube->GetComponent<MeshRenderer>();
    MaterialPtr last = gp().blockPrefab[3]->GetComponent<MeshRenderer>()->material;
    mr->material = last;
    cube->SetActive(true);
    gp().shadowBoard[4][4]->SetActive(true);
    // A copy, because the restart refills blockQList itself.
    std::vector<SceneObject*> oldQueue = gp().blockQList;

    StartGame();
    Frames(1);
    EXPECT_TRUE(engine().log.Contains("TrueisBoardCreat"));
    EXPECT_TRUE(engine().log.Contains("ResetBoardisCall"));
    EXPECT_EQ(gp().gameBoard->childCount(), 192u);
    EXPECT_EQ(gp().gamePlayBoard[2][3], 0);
    EXPECT_EQ(gp().gamePlayBoard2[2][3], 0);
    EXPECT_FALSE(cube->activeSelf());
    EXPECT_EQ(mr->material, last);  // a hidden cube keeps its last material
    EXPECT_FALSE(gp().shadowBoard[4][4]->activeSelf());
    ASSERT_EQ(gp().blockQList.size(), 3u);
    // The old pointers are only compared, never followed, since their pieces are destroyed by now.
    for (SceneObject* p : gp().blockQList) EXPECT_EQ(std::find(oldQueue.begin(), oldQueue.end(), p), oldQueue.end());
    // The old pieces were destroyed with the reset.
    EXPECT_EQ(gp().blockQ->childCount(), 3u);
}

TEST_F(BoardTest, TheTutorialPreferenceDecidesWhatTheRunPlays) {
    struct Case {
        int pref;
        GameType type;
        bool realPart;
    } cases[] = {{1, GameType::RealGame, true}, {0, GameType::Tutorial, false}};
    for (auto& c : cases) {
        SCOPED_TRACE("Tutorial = " + std::to_string(c.pref));
        // Called by hand to end the previous case's session before the next Boot. It therefore
        // also runs before anything was booted, on the first pass, and gtest calls it again after
        // the body.
        TearDown();
        Boot({{"Tutorial", c.pref}});
        EXPECT_EQ(gp().gameType, c.type);
        EXPECT_EQ(engine().log.Contains("Real games"), c.realPart);
        UIManager* ui = UIManager::I();
        EXPECT_EQ(ui->realGameGamePlayPanelObj->activeSelf(), c.realPart);
        EXPECT_EQ(ui->tutorialGameGamePlayPanelObj->activeSelf(), !c.realPart);
        EXPECT_EQ(gp().tutorialFun.size(), c.realPart ? 0u : 3u);
        // The message text is null in a real game, so code shared by both modes must check it
        // before use.
        EXPECT_EQ(gp().tutorialMessageText != nullptr, !c.realPart);
    }
}

TEST_F(BoardTest, BoardStatusShowsAndHidesTheWholeBoard) {
    Boot();
    StartGame();
    EXPECT_TRUE(gp().BoardStatus());
    gp().BoardStatus(false);
    EXPECT_FALSE(gp().BoardStatus());
    // ActiveInHierarchy also counts the parents, so a cell reads as hidden even when only an
    // object above it was switched off.
    EXPECT_FALSE(gp().blockBoard[0][0]->ActiveInHierarchy());
    gp().BoardStatus(true);
    EXPECT_TRUE(gp().BoardStatus());
}

}  // namespace
