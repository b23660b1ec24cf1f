// Full lines clear and score; lines a drop would complete shake.
#include <gtest/gtest.h>

#include "core/BlockMoveMent.h"
#include "core/BlockSeter.h"
#include "platform/Animation.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"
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
        engine().audio.playLog.clear();
        engine().device.vibrations.clear();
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
    for (auto& p : engine().audio.playLog) heard.push_back(p.clip);
    EXPECT_NE(std::find(heard.begin(), heard.end(), "DestroySound"), heard.end());
    EXPECT_TRUE(engine().device.vibrations.empty());
    Frames(1);
    EXPECT_TRUE(engine().device.vibrations.empty());
    Frames(1);
    EXPECT_EQ(engine().device.vibrations, std::vector<int>{50});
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
    EXPECT_TRUE(engine().device.vibrations.empty());
    for (auto& played : engine().audio.playLog) EXPECT_NE(played.clip, "DestroySound");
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

}  // namespace
