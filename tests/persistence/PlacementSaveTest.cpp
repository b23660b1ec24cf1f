// Every placement keeps the game on the disk, so that a crash or a power cut loses at most the
// last second of play: the same bytes a save writes, without a save's log lines, and no more
// than one flushed write a second.
#include <nlohmann/json.hpp>

#include "persistence/GameData.h"
#include "platform/storage/Log.h"
#include "tests/Player.h"
#include "tests/persistence/SaveTest.h"

namespace {

class PlacementSaveTest : public SaveTest {
protected:
    // The score of the game the file holds; -1 for none.
    int FileScore() {
        auto text = FileText();
        if (!text || text->empty()) return -1;
        std::string t = *text;
        if (t.ends_with('\n')) t.pop_back();
        std::string why;
        auto record = GameData::FromText(t, save().blockMaterial.size(), why);
        return record ? record->score : -1;
    }
    // The lines a save writes at a persistence point.
    bool IsSaveLine(std::string_view text) {
        return text == "DeletData" || text == FilePath() || text.starts_with("MyMaterialName:");
    }
};

TEST_F(PlacementSaveTest, APlacementKeepsTheGameAsASaveWritesItWithoutItsLogLines) {
    Boot();
    StartGame();
    Frames(40);
    Player player{{engine()}};
    // Placements a second and more apart, line clears among them: each is kept as it comes.
    for (int placement = 0; placement < 12 && !gp().isGameOver; ++placement) {
        SCOPED_TRACE("placement " + std::to_string(placement + 1));
        engine().log.Clear();
        ASSERT_TRUE(player.PlaceBest(70));
        const std::optional<std::string> kept = FileText();
        ASSERT_TRUE(kept && !kept->empty()) << "nothing kept";
        EXPECT_EQ(FileScore(), ui().score);
        for (const auto& line : engine().log.entries())
            EXPECT_FALSE(IsSaveLine(line.text)) << "a save's line after a placement: " << line.text;
        // What a save at this moment writes is what the placement kept.
        save().Save();
        EXPECT_EQ(FileText(), kept);
        EXPECT_TRUE(engine().log.Contains("DeletData"));
    }
}

// Quick placements, four a second: the writes come at least a second apart, the file is never
// more than a second (and a frame) behind the game, and the last placement is written within
// that second too.
TEST_F(PlacementSaveTest, PlacementsReachTheDiskAtMostOnceASecondAndNeverMoreThanASecondLate) {
    Boot();
    StartGame();
    Frames(40);
    Player player{{engine()}};
    struct Placed {
        double at;
        int score;
    };
    std::vector<Placed> placed;
    std::vector<double> writes;
    long seen = save().diskWrites();
    const double kLate = 1.0 + 1.0 / 60 + 1e-6;  // a second, and the frame that writes
    auto check = [&] {
        const double now = engine().realtime;
        if (save().diskWrites() != seen) {
            seen = save().diskWrites();
            writes.push_back(now);
        }
        // The score of the latest placement a second and a frame ago: the file holds it or a later one.
        int due = -1;
        for (const Placed& p : placed)
            if (p.at <= now - kLate) due = p.score;
        EXPECT_GE(FileScore(), due) << "at " << now << " s";
    };
    for (int n = 0; n < 24 && !gp().isGameOver; ++n) {
        if (!player.PlaceBest(0)) break;
        placed.push_back({engine().realtime, ui().score});
        check();
        for (int i = 0; i < 12; ++i) {
            Frames(1);
            check();
        }
    }
    ASSERT_GE(placed.size(), 10u);
    for (int i = 0; i < 70; ++i) {
        Frames(1);
        check();
    }
    EXPECT_EQ(FileScore(), ui().score) << "the last placement is kept";
    ASSERT_GE(writes.size(), 2u);
    for (size_t i = 1; i < writes.size(); ++i)
        EXPECT_GE(writes[i] - writes[i - 1], 1.0 - 1e-6)
            << "writes " << i << " and " << i + 1 << " at " << writes[i - 1] << " and " << writes[i] << " s";
    const double span = writes.back() - placed.front().at;
    EXPECT_LE(double(writes.size()), span + 1) << placed.size() << " placements";
}

}  // namespace
