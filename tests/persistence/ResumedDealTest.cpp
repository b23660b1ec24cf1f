// A real game's deal depends on its seed and its moves alone: played straight through, or saved,
// closed and resumed in a later run with another seed, the same game deals the same pieces, and a
// replay of its recorded moves from its seed agrees.
#include <gtest/gtest.h>

#include "core/Replay.h"
#include "platform/storage/Log.h"
#include "tests/Player.h"
#include "tests/persistence/SaveTest.h"

namespace {

class ResumedDealTest : public SaveTest {
protected:
    // What the player sees after each move: the board, the score, and the queue in its order.
    struct Seen {
        Grid8<int> board;
        int score;
        std::vector<std::pair<int, int>> queue;
        bool operator==(const Seen&) const = default;
    };
    Seen Look() {
        Seen s{gp().gamePlayBoard, ui().Score(), {}};
        for (SceneObject* p : gp().blockQList) {
            auto* b = p->GetComponent<BlockSeter>();
            s.queue.push_back({int(b->blockType), b->blockIndex});
        }
        return s;
    }
    // Plays until the game ends or `moves` more have been made.
    void Play(std::vector<Seen>& seen, int moves = 1 << 30) {
        Player player{{engine()}};
        for (int m = 0; m < moves && !gp().isGameOver && player.PlaceBest(); ++m) seen.push_back(Look());
    }
    void ExpectReplayAgrees() {
        Replay r(gp().deal.seed);
        for (const auto& [slot, row, column] : gp().deal.moves)
            ASSERT_EQ(r.Place(slot, row, column), Replay::Move::Placed) << slot << " " << row << " " << column;
        EXPECT_TRUE(r.over());
        EXPECT_EQ(r.board(), gp().gamePlayBoard);
        EXPECT_EQ(r.score(), ui().Score());
    }
};

TEST_F(ResumedDealTest, AGameResumedInALaterRunDealsAsOnePlayedStraightThrough) {
    // Stops in the first queue, at a queue's last piece, and after several queues.
    for (int stopAt : {1, 3, 8}) {
        SCOPED_TRACE("saved after move " + std::to_string(stopAt));
        Boot({{"Tutorial", 1}}, 5);
        StartGame();
        Frames(40);
        std::vector<Seen> straight{Look()};
        Play(straight);
        ASSERT_TRUE(gp().isGameOver);
        ASSERT_GT(straight.size(), size_t(stopAt + 5));
        const DealRecord whole = gp().deal;
        ExpectReplayAgrees();
        Seconds(3);

        TempDir other;
        dir.path.swap(other.path);  // a fresh data directory for the second run
        Boot({{"Tutorial", 1}}, 5);
        StartGame();
        Frames(40);
        std::vector<Seen> resumed{Look()};
        Play(resumed, stopAt);
        Pause(true);  // to the background, then closed
        // A later run of another seed, which has drawn other numbers before the game resumes.
        Boot({{"Tutorial", 1}}, 1234);
        for (int i = 0; i < 7; ++i) engine().random.Next();
        StartGame();
        Frames(40);
        EXPECT_EQ(Look(), resumed.back()) << "the restored game";
        Play(resumed);
        ASSERT_TRUE(gp().isGameOver);
        EXPECT_EQ(resumed, straight);
        EXPECT_EQ(gp().deal.seed, whole.seed);
        EXPECT_EQ(gp().deal.moves, whole.moves);
        EXPECT_TRUE(gp().dealWhole);
        ExpectReplayAgrees();
        Seconds(3);
        dir.path.swap(other.path);
    }
}

// A record that does not belong to the saved game (damaged, or another game's) is not used: the
// game resumes, deals on from a new seed, says so once, and is not taken for its seed's game.
TEST_F(ResumedDealTest, ARecordThatDoesNotMatchTheSavedGameIsNotUsed) {
    const std::string records[] = {"{\"seed\":1,\"moves\":[]}", "not json", "{\"seed\":5,\"moves\":[[9,0,0]]}"};
    for (const std::string& text : records) {
        SCOPED_TRACE(text);
        Boot({{"Tutorial", 1}}, 5);
        StartGame();
        Frames(40);
        std::vector<Seen> seen;
        Play(seen, 2);
        Pause(true);
        std::ofstream(dir.path + "/GameDeal.json", std::ios::trunc) << text;
        Boot({{"Tutorial", 1}}, 6);
        engine().log.Clear();
        StartGame();
        Frames(40);
        EXPECT_EQ(Look(), seen.back());
        EXPECT_FALSE(gp().dealWhole);
        std::vector<std::string> errors = Errors();
        std::erase(errors, "Data is loaded");  // an error-level line of every resumed game
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("GameDeal.json"), errors[0].npos) << errors[0];
        Play(seen);
        EXPECT_TRUE(gp().isGameOver);
        Seconds(3);
    }
}

}  // namespace
