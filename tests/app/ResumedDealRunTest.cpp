// Real runs of the game: a game saved and closed in one run and resumed in a later one of another
// seed deals on as the same game played straight through in one run, a recording of the later run
// replays it, and the rules' replay of the recorded moves agrees.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "core/Replay.h"
#include "persistence/DealRecord.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"

namespace {

const std::string kStart = "tap HomePanel/Play\nwait 2.1\n";
const std::string kFirstTwo = "down piece 0\nmove 1.7 0.4\nup\nframes 12\ndown piece 1\nmove 9 8\nup\nframes 12\n";
// The last piece of the first queue, restored in slot 0 after a resume, in slot 2 before.
const std::string Third(const char* name) { return std::string("down piece ") + name + "\nmove 4 4\nup\nframes 40\n"; }

nlohmann::json LastState(const driver::Run& r) {
    EXPECT_EQ(r.code, 0) << r.Report();
    if (r.lines.empty()) return {};
    return nlohmann::json::parse(r.lines.back(), nullptr, false);
}
std::vector<std::pair<int, int>> Queue(const nlohmann::json& state) {
    std::vector<std::pair<int, int>> q;
    for (const auto& p : state["queue"]) q.push_back({p["blockType"].get<int>(), p["blockIndex"].get<int>()});
    return q;
}

TEST(ResumedDealRun, AGameResumedInALaterRunDealsAsOnePlayedStraightThrough) {
    TempDir straight, resumed, io;
    StorePrefs(straight.path, {{"Tutorial", 1}});
    StorePrefs(resumed.path, {{"Tutorial", 1}});
    const nlohmann::json whole = LastState(driver::RunBinary("--headless --data-dir '" + straight.path + "' --seed 4",
                                                             kStart + kFirstTwo + Third("2") + "state\n"));

    const driver::Run first = driver::RunBinary("--headless --data-dir '" + resumed.path + "' --seed 4",
                                                kStart + kFirstTwo + "pause\nquit\n");
    ASSERT_EQ(first.code, 0) << first.Report();
    const std::string rec = io.path + "/rec";
    const nlohmann::json later =
        LastState(driver::RunBinary("--headless --data-dir '" + resumed.path + "' --seed 99 --record '" + rec + "'",
                                    kStart + Third("0") + "state\n"));
    ASSERT_EQ(Queue(whole).size(), 3u) << whole.dump();
    EXPECT_EQ(later["board"], whole["board"]);
    EXPECT_EQ(later["score"], whole["score"]);
    EXPECT_EQ(Queue(later), Queue(whole)) << "the queue dealt after the resume";

    // The recording carries the record of the deal, so that its replay deals the same.
    std::ofstream(rec, std::ios::app) << "state\n";
    const nlohmann::json replayed = LastState(driver::RunBinary("--headless --script '" + rec + "'"));
    EXPECT_EQ(replayed["board"], whole["board"]);
    EXPECT_EQ(Queue(replayed), Queue(whole));

    // The rules alone, from the record the game keeps beside its saved game.
    std::string why;
    const auto record = DealRecord::FromText(driver::ReadAll(resumed.path + "/GameDeal.json"), why);
    ASSERT_TRUE(record.has_value()) << why;
    EXPECT_EQ(record->seed, 4u) << "a seeded run's first game deals from the run's seed";
    ASSERT_EQ(record->moves.size(), 3u);
    Replay r(record->seed);
    for (const auto& [slot, row, column] : record->moves) ASSERT_EQ(r.Place(slot, row, column), Replay::Move::Placed);
    EXPECT_EQ(r.score(), whole["score"].get<int>());
    std::vector<std::pair<int, int>> dealt;
    for (const auto& p : r.queue())
        if (p) dealt.push_back({p->family, p->variant});
    EXPECT_EQ(dealt, Queue(whole));
}

}  // namespace
