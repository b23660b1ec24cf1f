// The real game against the rules alone: whole games played on the headless scene give, move for
// move, the boards, queues, colours, scores and end that a replay of the same moves gives.
#include <gtest/gtest.h>

#include "core/BlockSeter.h"
#include "core/Replay.h"
#include "platform/engine/MeshRenderer.h"
#include "tests/Player.h"
#include "tests/TestSession.h"
#include "ui/ThemeManager.h"

namespace {

class ReplayTest : public GameTest {
protected:
    // The queue on screen, slot by slot, beside the replay's.
    void ExpectSameQueue(const Replay& r, const std::string& when) {
        for (int slot = 0; slot < 3; ++slot) {
            SceneObject* piece = nullptr;
            for (SceneObject* p : gp().blockQList)
                if (p->name == std::to_string(slot)) piece = p;
            const auto& dealt = r.queue()[size_t(slot)];
            ASSERT_EQ(piece != nullptr, dealt.has_value()) << when << ", slot " << slot;
            if (!piece) continue;
            auto* seter = piece->GetComponent<BlockSeter>();
            EXPECT_EQ(int(seter->blockType), dealt->family) << when << ", slot " << slot;
            EXPECT_EQ(seter->blockIndex, dealt->variant) << when << ", slot " << slot;
            const auto& cube = gp().blockPrefab[size_t(dealt->colour)];
            // Its own material: a piece that fits nowhere shows another.
            EXPECT_EQ(seter->myMaterial, cube->GetComponent<MeshRenderer>()->material)
                << when << ", slot " << slot << ": colour " << dealt->colour;
        }
    }
};

TEST_F(ReplayTest, WholeGamesOnManySeedsMatchTheirReplayMoveForMove) {
    int totalMoves = 0;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Boot({{"Tutorial", 1}}, seed);
        StartGame();
        Frames(40);
        Replay r(seed);
        ExpectSameQueue(r, "at the start");
        Player player{{engine()}};
        int moves = 0;
        while (player.PlaceBest()) {
            ++moves;
            const std::string when = "after move " + std::to_string(moves);
            ASSERT_EQ(r.Place(player.lastSlot, player.lastRow, player.lastColumn), Replay::Move::Placed) << when;
            ASSERT_EQ(gp().gamePlayBoard, r.board()) << when;
            ASSERT_EQ(UIManager::I()->Score(), r.score()) << when;
            ASSERT_EQ(gp().isGameOver, r.over()) << when;
            ExpectSameQueue(r, when);
            if (HasFatalFailure() || gp().isGameOver) break;
        }
        EXPECT_TRUE(gp().isGameOver);
        EXPECT_TRUE(r.over());
        EXPECT_GT(moves, 5);
        totalMoves += moves;
    }
    EXPECT_GT(totalMoves, 100);
}

// A piece's colour is drawn from the same stream as the shapes, so every theme must offer the
// replay's number of colours, or a game played in another theme would deal other pieces.
TEST_F(ReplayTest, EveryThemeHasTheColoursTheDealCounts) {
    Boot();
    ASSERT_FALSE(ThemeManager::I()->theme.empty());
    for (const auto& t : ThemeManager::I()->theme)
        EXPECT_EQ(int(t->blockPrefab.size()), Rules::kCubeColours) << t->name;
}

}  // namespace
