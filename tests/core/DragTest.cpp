// Pressing, dragging and dropping a piece.
#include <gtest/gtest.h>

#include "core/BlockMoveMent.h"
#include "core/BlockSeter.h"
#include "platform/engine/Animation.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/storage/Log.h"
#include "tests/Pointer.h"
#include "tests/TestSession.h"
#include "ui/UIManager.h"

namespace {

class DragTest : public GameTest {
protected:
    // A real game with one piece of our choice in the queue, grown in.
    SceneObject* StartWith(BlockType type, int index) {
        // A new game each time: the placements of the last one were kept as its saved game.
        std::filesystem::remove(dir.path + "/GameData.txt");
        Boot();
        StartGame();
        Frames(1);  // the new queue's check runs on the queue it was made for
        gp().ResetQBlock();
        Frames(1);
        SceneObject* p = gp().CreateBlockQ(int(type), index);
        Seconds(0.6f);
        return p;
    }
    std::string Rows(const Grid8<int>& g) {
        std::string s;
        for (auto& row : g) {
            for (int v : row) s += char('0' + v);
            s += '/';
        }
        return s;
    }
    int ShadowsShown() {
        int n = 0;
        for (auto& row : gp().shadowBoard)
            for (SceneObject* s : row) n += s->activeSelf();
        return n;
    }
    Pointer P() { return Pointer{engine()}; }
};

TEST_F(DragTest, PressLiftsThePieceAtFullSizeUnderTheFinger) {
    SceneObject* p = StartWith(BlockType::B2, 0);
    Pointer ptr = P();
    ptr.DownOn(*p);
    EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, p->GetComponent<BlockMoveMent>());
    EXPECT_EQ(p->localScale, Vec3::One());
    EXPECT_FLOAT_EQ(p->WorldPosition().y, 2);
    EXPECT_EQ(p->GetChild(1)->localPosition, (Vec3{0, 0.5f, 1.5f}));  // the board's spacing
    ptr.Move(3, 1);
    EXPECT_NEAR(p->WorldPosition().x, 3, 1e-3);
    EXPECT_NEAR(p->WorldPosition().z, 3.2f, 1e-3);
}

TEST_F(DragTest, ReleaseWithoutDragIsJudgedWhereThePressLeftIt) {
    SceneObject* p = StartWith(BlockType::O, 0);
    Pointer ptr = P();
    ptr.DownOn(*p);  // the queue lies below the board: outside the drop window
    ptr.Up();
    EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, nullptr);
    EXPECT_EQ(p->localPosition, (Vec3{0, 0, 0}));
    EXPECT_FLOAT_EQ(p->localScale.x, 0.75f);
    EXPECT_EQ(p->GetChild(0)->localPosition, (Vec3{-1.25f, 0.5f, -1.25f}));  // queue layout again
    EXPECT_EQ(gp().blockQList.size(), 1u);
}

TEST_F(DragTest, ASecondPieceCannotBeTakenWhileOneIsHeld) {
    SceneObject* a = StartWith(BlockType::B1, 0);
    SceneObject* b = gp().CreateBlockQ(int(BlockType::O), 0);
    b->localPosition = {4.5f, 0, 0};
    Seconds(0.6f);
    Pointer ptr = P();
    ptr.DownOn(*a);
    // A press on b: with multi-touch off the engine drops it; and the held marker would refuse it.
    b->GetComponent<BlockMoveMent>()->OnPointerDown({{}, {4, 0, 4}});
    EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, a->GetComponent<BlockMoveMent>());
    EXPECT_FLOAT_EQ(b->localScale.x, 0.8f);
    b->GetComponent<BlockMoveMent>()->OnDrag({{}, {4, 0, 4}});
    b->GetComponent<BlockMoveMent>()->OnPointerUp({{}, {4, 0, 4}});
    EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, a->GetComponent<BlockMoveMent>());
    EXPECT_EQ(b->localPosition, (Vec3{4.5f, 0, 0}));
}

TEST_F(DragTest, PreviewShowsExactlyTheFootprintWhereItFits) {
    SceneObject* p = StartWith(BlockType::J, 2);  // cells [0,0] [1,0] [1,1]
    Pointer ptr = P();
    ptr.DownOn(*p);
    ptr.Move(1.5f * 2 + 0.2f, 1.65f * 3 + 0.3f - 2.2f);  // origin (row 3, column 2)
    EXPECT_EQ(ShadowsShown(), 3);
    EXPECT_TRUE(gp().shadowBoard[3][2]->activeSelf());
    EXPECT_TRUE(gp().shadowBoard[3][3]->activeSelf());
    EXPECT_TRUE(gp().shadowBoard[4][3]->activeSelf());
    EXPECT_EQ(gp().gamePlayBoard2[4][3], 1);
    EXPECT_EQ(gp().gamePlayBoard[4][3], 0);
    // Moving on unmarks the old preview and logs each unmarked cell.
    ptr.Move(1.5f * 5 + 0.2f, 1.65f * 5 + 0.3f - 2.2f);
    EXPECT_TRUE(engine().log.Contains("ResetPrevShadowData :(4, 3)"));
    EXPECT_EQ(gp().gamePlayBoard2[4][3], 0);
    EXPECT_EQ(ShadowsShown(), 3);
    EXPECT_TRUE(gp().shadowBoard[6][6]->activeSelf());
}

TEST_F(DragTest, WhereItDoesNotFitNoShadowShowsAndThePreviewMarksStay) {
    SceneObject* p = StartWith(BlockType::B1, 0);
    gp().gamePlayBoard[0][1] = 1;
    Pointer ptr = P();
    ptr.DownOn(*p);
    ptr.Move(0.2f, 0.3f - 2.2f);  // (0, 0): free
    EXPECT_EQ(ShadowsShown(), 1);
    ptr.Move(1.7f, 0.3f - 2.2f);  // (0, 1): filled
    EXPECT_EQ(ShadowsShown(), 0);
    ptr.Move(5, -6);  // outside the window
    ptr.Up();
    EXPECT_EQ(ShadowsShown(), 0);
    // The last preview's mark stays in the preview grid until this piece previews again.
    EXPECT_EQ(gp().gamePlayBoard2[0][0], 1);
    EXPECT_EQ(gp().gamePlayBoard[0][0], 0);
}

TEST_F(DragTest, TheDropWindowAndTheOriginCell) {
    SceneObject* p = StartWith(BlockType::B1, 0);
    auto* m = p->GetComponent<BlockMoveMent>();
    struct Case {
        float x, z;
        bool inside;
        int xTag, zTag;
    } cases[] = {
        {4.0f, 7.0f, true, 3, 4}, {11.2f, 0, true, 7, 0},   {11.25f, 0, false, 0, 0},     {0, 12.5f, false, 0, 0},
        {0, -1.0f, true, 0, 0},   {-1.35f, 0, false, 0, 0}, {-1.34f, -1.09f, true, 0, 0}, {10.5f, 12.4f, true, 7, 7},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
        EXPECT_EQ(m->InDropWindow({c.x, 2, c.z}), c.inside);
        if (!c.inside) continue;
        auto [xTag, zTag] = m->OriginCell({c.x, 2, c.z});
        EXPECT_EQ(xTag, c.xTag);
        EXPECT_EQ(zTag, c.zTag);
    }
}

TEST_F(DragTest, PointerBeyondTheLimitsKeepsTheSingleCubeOnTheFarCorner) {
    SceneObject* p = StartWith(BlockType::B1, 0);
    Pointer ptr = P();
    ptr.DownOn(*p);
    ptr.Move(40, 40);
    EXPECT_NEAR(p->WorldPosition().x, 11, 1e-3);
    EXPECT_NEAR(p->WorldPosition().z, 12.2f, 1e-3);
    EXPECT_TRUE(gp().shadowBoard[7][7]->activeSelf());
    ptr.Move(-40, -40);
    EXPECT_NEAR(p->WorldPosition().x, -0.5f, 1e-3);
    EXPECT_NEAR(p->WorldPosition().z, -7 + 2.2f, 1e-3);
}

TEST_F(DragTest, FitTestRejectsFootprintsLeavingTheBoard) {
    SceneObject* p = StartWith(BlockType::B3, 1);  // three along the columns
    auto* m = p->GetComponent<BlockMoveMent>();
    EXPECT_FALSE(m->CheckObjSetOnBoard(6, 0));
    EXPECT_TRUE(m->CheckObjSetOnBoard(5, 0));
    EXPECT_TRUE(m->CheckObjSetOnBoard(5, 7));
    gp().gamePlayBoard[7][6] = 2;  // blocked cells take no piece either
    EXPECT_FALSE(m->CheckObjSetOnBoard(5, 7));
}

TEST_F(DragTest, APlacedPieceGoesIntoTheBoardAndIsGoneATenthOfASecondLater) {
    SceneObject* p = StartWith(BlockType::T, 0);  // cells [0,1] [1,0] [1,1] [1,2]
    MaterialPtr colour = p->GetChild(0)->GetComponent<MeshRenderer>()->material;
    std::weak_ptr<SceneObject> ref = p->Ref();
    Pointer ptr = P();
    ptr.Place(*p, 2, 4);
    EXPECT_EQ(Rows(gp().gamePlayBoard), "00000000/00000000/00000100/00001100/00000100/00000000/00000000/00000000/");
    EXPECT_EQ(gp().gamePlayBoard2, gp().gamePlayBoard);
    EXPECT_TRUE(gp().CubeOf(3, 4)->activeSelf());
    EXPECT_EQ(gp().CubeOf(3, 4)->GetComponent<MeshRenderer>()->material, colour);
    for (auto& cube : p->children()) EXPECT_FALSE(cube->activeSelf());  // same frame as the board's
    EXPECT_EQ(UIManager::I()->Score(), 4);
    EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, nullptr);
    EXPECT_TRUE(gp().blockQList.empty() || gp().blockQList[0] != p);
    Seconds(0.08f);
    EXPECT_FALSE(ref.expired());
    Seconds(0.05f);
    EXPECT_TRUE(ref.expired());
}

TEST_F(DragTest, ANotPlaceablePieceCanBeDraggedButShowsNoPreviewAndReturns) {
    SceneObject* p = StartWith(BlockType::B1, 0);
    for (auto& row : gp().gamePlayBoard) row.fill(1);
    gp().TestCheckGmaeOver();
    Frames(1);
    EXPECT_EQ(p->GetChild(0)->GetComponent<MeshRenderer>()->material, gp().notPlacedMaterial);
    Pointer ptr = P();
    ptr.DownOn(*p);
    ptr.Move(4, 4);
    EXPECT_EQ(ShadowsShown(), 0);
    ptr.Up();
    EXPECT_EQ(p->localPosition, (Vec3{0, 0, 0}));
}

TEST_F(DragTest, APieceDestroyedWhileHeldDoesNotLockTheOthers) {
    SceneObject* p = StartWith(BlockType::B1, 0);
    Pointer ptr = P();
    ptr.DownOn(*p);
    gp().ResetQBlock();
    Frames(1);
    EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, nullptr);
    ptr.Up();
    SceneObject* q = gp().CreateBlockQ(0, 0);
    Seconds(0.6f);
    ptr.DownOn(*q);
    EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, q->GetComponent<BlockMoveMent>());
}

// A piece pressed while it still grows into a refilled queue is held at full size, not at the
// size its grow would have reached; returned, it keeps three quarters.
TEST_F(DragTest, APiecePressedWhileItGrowsIsHeldAtFullSize) {
    // The frame after the refill is the grow's first step, when the piece has no size yet.
    for (int growFrames : {2, 10, 25}) {
        SCOPED_TRACE("pressed " + std::to_string(growFrames) + " frames into the grow");
        StartWith(BlockType::B1, 0);
        Pointer ptr = P();
        ptr.Place(*gp().blockQList.at(0), 0, 0);  // the last piece: the queue refills at once
        ASSERT_EQ(gp().blockQList.size(), 3u);
        SceneObject* piece = gp().blockQList[1];
        for (int i = 1; i < growFrames; ++i) Frames(1);
        ASSERT_LT(piece->localScale.x, 0.8f) << "still growing";
        ptr.DownOn(*piece);
        ASSERT_EQ(BlockMoveMent::curentBlockMoveMent, piece->GetComponent<BlockMoveMent>());
        for (int i = 0; i < 40; ++i) {
            ptr.Move(3, float(i % 5));
            ASSERT_EQ(piece->localScale, Vec3::One()) << "held, frame " << i << ": scale " << piece->localScale.x;
        }
        ptr.Move(3, -6);  // over the queue, outside the board
        ptr.Up();
        Frames(40);
        EXPECT_FLOAT_EQ(piece->localScale.x, 0.75f) << "returned";
    }
}

// In the tenth of a second before a placed piece goes, its cubes are hidden and it takes no
// press: a quick second tap where it lay lifts nothing and places nothing again.
TEST_F(DragTest, APlacedPieceTakesNoPressBeforeItGoes) {
    for (int after : {1, 3, 5}) {  // frames from the release to the second press
        SCOPED_TRACE("pressed again " + std::to_string(after) + " frames after the drop");
        SceneObject* p = StartWith(BlockType::B1, 0);
        std::weak_ptr<SceneObject> ref = p->Ref();
        for (int c = 0; c < 7; ++c) gp().gamePlayBoard[3][c] = gp().gamePlayBoard2[3][c] = 1;  // row 3 waits
        Pointer ptr = P();
        ptr.Place(*p, 3, 7);  // completes and clears row 3, so the cell is free again
        ASSERT_EQ(gp().gamePlayBoard[3][7], 0);
        int score = UIManager::I()->Score();
        for (int i = 1; i < after; ++i) Frames(1);
        ASSERT_FALSE(ref.expired());
        ptr.DownOn(*p);  // on the cube just shown on the board, where the piece hangs unseen
        EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, nullptr) << "the hidden piece was lifted";
        ptr.Up();
        EXPECT_EQ(gp().gamePlayBoard[3][7], 0) << "placed a second time";
        EXPECT_EQ(UIManager::I()->Score(), score);
        Frames(6);
        EXPECT_TRUE(ref.expired());
    }
}

}  // namespace

namespace {
// A piece shows its shadow, goes back to the queue, another piece is placed where that shadow
// was, and the first piece previews again elsewhere: wiping its old shadow from the preview
// must not wipe the cubes placed there meanwhile, or lines through them no longer shake.
TEST_F(DragTest, AnOldShadowWipedFromThePreviewLeavesTheCubesPlacedSince) {
    SceneObject* first = StartWith(BlockType::O, 0);
    SceneObject* second = gp().CreateBlockQ(int(BlockType::O), 0);
    second->name = "second";
    Seconds(0.6f);
    Pointer ptr = P();
    ptr.DownOn(*first);
    ptr.Move(1.5f * 2 + 0.2f, 1.65f * 2 + 0.3f - 2.2f);  // its shadow over cells (2..3, 2..3)
    ASSERT_EQ(ShadowsShown(), 4);
    ptr.Move(1.5f * 2 + 0.2f, -6);  // back below the board, where it fits nowhere
    ptr.Up();
    ASSERT_EQ(BlockMoveMent::curentBlockMoveMent, nullptr);
    ptr.Place(*second, 2, 2);
    Seconds(0.2f);
    ASSERT_EQ(gp().gamePlayBoard[2][2], 1) << "the second piece is placed where the shadow was";
    ptr.DownOn(*first);
    ptr.Move(1.5f * 5 + 0.2f, 1.65f * 5 + 0.3f - 2.2f);  // a shadow over cells (5..6, 5..6)
    ASSERT_EQ(ShadowsShown(), 4);
    Grid8<int> expected = gp().gamePlayBoard;
    for (int r : {5, 6})
        for (int c : {5, 6}) expected[size_t(r)][size_t(c)] = 1;
    EXPECT_EQ(Rows(gp().gamePlayBoard2), Rows(expected)) << "board " << Rows(gp().gamePlayBoard);
    ptr.Up();
}
}  // namespace
