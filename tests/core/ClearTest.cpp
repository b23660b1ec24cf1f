// Full lines clear and score; lines a drop would complete shake.
#include <gtest/gtest.h>

#include "core/BlockMoveMent.h"
#include "core/BlockSeter.h"
#include "platform/engine/Animation.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/ParticleEffect.h"
#include "tests/Pointer.h"
#include "tests/TestSession.h"
#include "ui/UIManager.h"

namespace {

class ClearTest : public GameTest {
protected:
    // A real game with the given cells filled (cubes shown) and one piece in the queue.
    SceneObject* Setup(const std::vector<std::pair<int, int>>& filled, BlockType type, int index) {
        Boot();
        StartGame();
        Frames(1);  // the new queue's check runs on the queue it was made for
        gp().ResetQBlock();
        Frames(1);
        for (auto [r, c] : filled) {
            gp().gamePlayBoard[r][c] = gp().gamePlayBoard2[r][c] = 1;
            gp().CubeOf(r, c)->SetActive(true);
        }
        SceneObject* p = gp().CreateBlockQ(int(type), index);
        Seconds(0.6f);
        // Only what the drops make counts: not the start-up theme press's click and buzz.
        played.clear();
        felt.clear();
        return p;
    }
    static std::vector<std::pair<int, int>> Row(int r, int skipFrom, int skipTo) {
        std::vector<std::pair<int, int>> v;
        for (int c = 0; c < 8; ++c)
            if (c < skipFrom || c > skipTo) v.push_back({r, c});
        return v;
    }
    static std::vector<std::pair<int, int>> Column(int c, int skipFrom, int skipTo) {
        std::vector<std::pair<int, int>> v;
        for (int r = 0; r < 8; ++r)
            if (r < skipFrom || r > skipTo) v.push_back({r, c});
        return v;
    }
    Animation* Anim(int r, int c) { return gp().blockBoard[r][c]->GetComponent<Animation>(); }
    int Played(int r, int c) { return Anim(r, c)->TimesPlayed("BlockDestory"); }
};

// In the first frames of a clear every particle of the bursts is clear of the cubes' tops, so
// none shows through them.
TEST_F(ClearTest, TheBurstsStartAboveTheCubesTheyComeFrom) {
    SceneObject* p = Setup(Row(3, 0, 3), BlockType::B4, 1);
    Pointer{engine()}.Place(*p, 3, 0);
    int seen = 0;
    for (int frame = 0; frame < 8; ++frame) {
        float highestTop = -1e9f;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (SceneObject* cube = gp().CubeOf(r, c); cube && cube->ActiveInHierarchy())
                    highestTop = std::max(highestTop, cube->TransformPoint({0, 0.5f, 0}).y);
        for (int c = 0; c < 8; ++c) {
            auto* fx = gp().blockBoard[3][c]->GetComponent<ParticleEffect>();
            ASSERT_NE(fx, nullptr);
            for (const auto& part : fx->particles) {
                float size = fx->size * std::max(0.f, 1 - part.age / fx->lifetime);
                float lowest = part.position.y - size * 0.87f;  // a turned cube reaches half its diagonal
                EXPECT_GE(lowest, highestTop) << "frame " << frame << ", cell (3, " << c << "), age " << part.age;
                ++seen;
            }
        }
        Frames(1);
    }
    EXPECT_GT(seen, 8 * 8) << "the bursts ran";
}

TEST_F(ClearTest, APlacementThatCompletesARowClearsItAndScoresEight) {
    SceneObject* p = Setup(Row(3, 0, 3), BlockType::B4, 1);  // a bar of four along the row
    Pointer ptr{engine()};
    ptr.Place(*p, 3, 0);
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(gp().gamePlayBoard[3][c], 0);
        EXPECT_EQ(gp().gamePlayBoard2[3][c], 0);
        EXPECT_EQ(Played(3, c), 1);
        EXPECT_TRUE(gp().CubeOf(3, c)->activeSelf());  // until the clip hides it
    }
    EXPECT_EQ(Played(2, 0), 0);
    EXPECT_EQ(UIManager::I()->Score(), 8 + 4);
    // The clear sound with the drop, the vibration 0.03 s of real time later.
    std::vector<std::string> heard;
    for (auto& p : played) heard.push_back(p.clip);
    EXPECT_NE(std::find(heard.begin(), heard.end(), "DestroySound"), heard.end());
    EXPECT_TRUE(felt.empty());
    Frames(1);
    EXPECT_TRUE(felt.empty());
    Frames(1);
    EXPECT_EQ(felt, std::vector<int>{50});
    Seconds(0.4f);
    for (int c = 0; c < 8; ++c) {
        EXPECT_FALSE(gp().CubeOf(3, c)->activeSelf());
        EXPECT_EQ(gp().CubeOf(3, c)->localRotation, Quat::Identity());
        // Whole again for the next time the cell fills.
        EXPECT_FLOAT_EQ(gp().CubeOf(3, c)->localScale.x, gp().blockBoardPrefab->GetChild(0)->localScale.x);
    }
    // The burst took the cube's colour.
    auto* burst = gp().blockBoard[3][0]->GetComponent<ParticleEffect>();
    EXPECT_EQ(burst->timesPlayed, 1);
    EXPECT_EQ(burst->material, gp().CubeOf(3, 0)->GetComponent<MeshRenderer>()->material);
}

// The clear's clip lasts its 0.3 s from the release that made it: the cleared cubes show for 18
// frames at 60 frames a second, the release's frame included, and are whole when they go.
TEST_F(ClearTest, ClearedCubesGoEighteenFramesAfterTheRelease) {
    SceneObject* p = Setup(Row(3, 0, 3), BlockType::B4, 1);
    Pointer ptr{engine()};
    ptr.Place(*p, 3, 0);
    long released = engine().frameCount;
    std::vector<long> gone(8, -1);
    for (int i = 0; i < 40; ++i) {
        for (int c = 0; c < 8; ++c)
            if (gone[size_t(c)] < 0 && !gp().CubeOf(3, c)->activeSelf())
                gone[size_t(c)] = engine().frameCount - released;
        Frames(1);
    }
    EXPECT_EQ(gone, std::vector<long>(8, 18)) << "frames from the release until each cube of row 3 is hidden";
    for (int c = 0; c < 8; ++c)
        EXPECT_FLOAT_EQ(gp().CubeOf(3, c)->localScale.x, gp().blockBoardPrefab->GetChild(0)->localScale.x) << c;
}

TEST_F(ClearTest, ARowAndAColumnTogetherScoreSixteenAndTheCrossingPlaysTwice) {
    auto filled = Row(3, 5, 5);
    for (auto rc : Column(5, 3, 3)) filled.push_back(rc);
    SceneObject* p = Setup(filled, BlockType::B1, 0);
    Pointer ptr{engine()};
    ptr.Place(*p, 3, 5);
    EXPECT_EQ(UIManager::I()->Score(), 16 + 1);
    EXPECT_EQ(Played(3, 5), 2);
    EXPECT_EQ(Played(3, 0), 1);
    EXPECT_EQ(Played(0, 5), 1);
    EXPECT_EQ(Played(0, 0), 0);
}

TEST_F(ClearTest, TwoRowsAndTwoColumnsScoreThirtyTwo) {
    // Everything in rows 0-1 and columns 0-1 but the 2 x 2 corner, which an O piece fills.
    std::vector<std::pair<int, int>> filled;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if ((r < 2 || c < 2) && !(r < 2 && c < 2)) filled.push_back({r, c});
    SceneObject* p = Setup(filled, BlockType::O, 0);
    Pointer ptr{engine()};
    ptr.Place(*p, 0, 0);
    EXPECT_EQ(UIManager::I()->Score(), 32 + 4);
    for (auto& row : gp().gamePlayBoard)
        for (int v : row) EXPECT_EQ(v, 0);
}

TEST_F(ClearTest, ACellFilledAgainWhileItsClearClipPlaysKeepsItsCube) {
    SceneObject* bar = Setup(Row(3, 0, 3), BlockType::B4, 1);
    SceneObject* one = gp().CreateBlockQ(int(BlockType::B1), 0);
    one->name = "one";
    Seconds(0.6f);
    Pointer ptr{engine()};
    ptr.Place(*bar, 3, 0);
    ASSERT_TRUE(Anim(3, 6)->IsPlaying("BlockDestory"));
    ptr.Place(*one, 3, 6);  // a quick player drops onto a cell that is still vanishing
    Seconds(0.5f);
    EXPECT_EQ(gp().gamePlayBoard[3][6], 1);
    EXPECT_TRUE(gp().CubeOf(3, 6)->activeSelf());
    EXPECT_FLOAT_EQ(gp().CubeOf(3, 6)->localScale.x, gp().blockBoardPrefab->GetChild(0)->localScale.x);
    EXPECT_FALSE(gp().CubeOf(3, 5)->activeSelf());
}

TEST_F(ClearTest, NoLineNoClip) {
    SceneObject* p = Setup(Row(3, 0, 4), BlockType::B4, 1);
    Pointer ptr{engine()};
    ptr.Place(*p, 3, 0);
    Frames(5);
    EXPECT_TRUE(felt.empty());
    for (auto& p : played) EXPECT_NE(p.clip, "DestroySound");
    EXPECT_EQ(UIManager::I()->Score(), 4);
    for (int c = 0; c < 8; ++c) EXPECT_EQ(Played(3, c), 0);
}

TEST_F(ClearTest, BlockedCellsNeverCompleteALine) {
    auto filled = Row(3, 0, 3);
    SceneObject* p = Setup(filled, BlockType::B4, 1);
    gp().gamePlayBoard[3][7] = 2;
    Pointer ptr{engine()};
    ptr.Place(*p, 3, 0);
    EXPECT_EQ(gp().gamePlayBoard[3][0], 1);
    EXPECT_EQ(UIManager::I()->Score(), 4);
}

TEST_F(ClearTest, TheLinesADropWouldCompleteShakeAndStopWhenItNoLongerFits) {
    SceneObject* p = Setup(Row(3, 0, 0), BlockType::B1, 0);
    gp().gamePlayBoard[5][0] = 1;
    Pointer ptr{engine()};
    ptr.DownOn(*p);
    ptr.Move(0.2f, 1.65f * 3 + 0.3f - 2.2f);  // over (3, 0)
    for (int c = 0; c < 8; ++c) EXPECT_TRUE(Anim(3, c)->IsPlaying("Vibrate"));
    EXPECT_FALSE(Anim(2, 0)->IsPlaying("Vibrate"));
    EXPECT_EQ(gp().gamePlayBoard[3][0], 0);  // nothing written
    Frames(5);
    EXPECT_NE(gp().blockBoard[3][4]->localRotation, Quat::Identity());
    ptr.Move(0.2f, 1.65f * 5 + 0.3f - 2.2f);  // over the filled (5, 0)
    for (int c = 0; c < 8; ++c) {
        EXPECT_FALSE(Anim(3, c)->IsPlaying("Vibrate"));
        EXPECT_EQ(gp().blockBoard[3][c]->localRotation, Quat::Identity());
    }
    EXPECT_EQ(UIManager::I()->Score(), 0);
}

TEST_F(ClearTest, LinesClearInTheTutorialWithoutAGameOverCheck) {
    SceneObject* p = Setup(Row(3, 0, 3), BlockType::B4, 1);
    gp().gameType = GameType::Tutorial;
    // A second piece that fits nowhere would be greyed by a check; none must run. Every other
    // row is a checkerboard, so that no 2 x 2 square is free and no other line is complete.
    for (int r = 0; r < 8; ++r)
        if (r != 3)
            for (int c = r % 2; c < 8; c += 2) gp().gamePlayBoard[r][c] = 1;
    SceneObject* other = gp().CreateBlockQ(int(BlockType::O), 0);
    other->name = "other";
    Seconds(0.6f);
    Pointer ptr{engine()};
    ptr.Place(*p, 3, 0);
    Frames(2);
    EXPECT_EQ(UIManager::I()->Score(), 12);
    EXPECT_NE(other->GetChild(0)->GetComponent<MeshRenderer>()->material, gp().notPlacedMaterial);
    EXPECT_FALSE(gp().isGameOver);
}

// A preview that completes a line through a cell whose clear still plays (the next piece
// dragged within 0.3 s of the clear) shakes the line, but the cleared cell's cube is gone by
// the end of its clip all the same, while the drag goes on and after the piece goes back.
TEST_F(ClearTest, APreviewDuringAClearLeavesNoCubeOnTheClearedCells) {
    for (int after : {1, 6, 14}) {  // frames from the clear to the preview
        SCOPED_TRACE("preview " + std::to_string(after) + " frames after the clear");
        // Row 3 waits for its last cube; column 2 below row 3 is filled, so a bar of four over
        // rows 0 to 3 of column 2 completes that column through the cleared cell (3, 2).
        auto filled = Row(3, 7, 7);
        for (int r = 4; r < 8; ++r) filled.push_back({r, 2});
        SceneObject* cube = Setup(filled, BlockType::B1, 0);
        SceneObject* bar = gp().CreateBlockQ(int(BlockType::B4), 0);
        bar->localPosition = bar->GetComponent<BlockMoveMent>()->startPos = {-4, 0, 0};
        Seconds(0.6f);
        Pointer ptr{engine()};
        ptr.Place(*cube, 3, 7);
        ASSERT_TRUE(Anim(3, 2)->IsPlaying("BlockDestory")) << "row 3 clears";
        for (int i = 1; i < after; ++i) Frames(1);
        ptr.DownOn(*bar);
        ASSERT_EQ(BlockMoveMent::curentBlockMoveMent, bar->GetComponent<BlockMoveMent>());
        // Held over rows 0 to 3 of column 2, moving a little every frame.
        for (int i = 0; i < 30; ++i) ptr.Move(1.5f * 2 + 0.2f + 0.01f * float(i % 3), 0.3f - 2.2f);
        ASSERT_TRUE(Anim(6, 2)->IsPlaying("Vibrate")) << "the preview completes column 2";
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(gp().gamePlayBoard[3][c], 0) << "cell (3, " << c << ")";
            EXPECT_FALSE(gp().CubeOf(3, c)->activeSelf())
                << "a cube on the cleared cell (3, " << c << ") while dragging";
        }
        ptr.Move(0, -6);  // back over the queue
        ptr.Up();
        Frames(30);
        for (int c = 0; c < 8; ++c)
            EXPECT_FALSE(gp().CubeOf(3, c)->activeSelf()) << "a cube on the cleared cell (3, " << c << ")";
        for (int r = 4; r < 8; ++r) EXPECT_TRUE(gp().CubeOf(r, 2)->activeSelf()) << "(" << r << ", 2) stays";
    }
}

}  // namespace
