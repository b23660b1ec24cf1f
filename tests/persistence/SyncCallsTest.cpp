// What reaches the disk, as the C library sees it: the game's binary plays with a library in
// front of the C library that writes down every fsync, fdatasync and rename it makes. Every file
// the game replaces (the saved game, the preferences, the log) is flushed under its temporary
// name, renamed over the old one, and then its directory is flushed, so that after a power cut
// the file holds the old content or the new one and the rename itself has not been lost; the
// leaderboard's database flushes its write-ahead log and, when it makes it, the directory too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Driver.h"
#include "tests/TestSession.h"

namespace {

struct Call {
    std::string what;  // "fsync", "fdatasync" or "rename"
    std::string path;  // what was flushed, or what was renamed
    std::string to;    // where it was renamed to
    int result = -1;   // 0, or the errno of a failure
    bool flush() const { return what == "fsync" || what == "fdatasync"; }
};

std::vector<Call> ReadTrace(const std::string& file) {
    std::vector<Call> calls;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string field; std::getline(s, field, '\t');) f.push_back(field);
        Call c;
        c.what = f.empty() ? "" : f[0];
        if (c.what == "rename" && f.size() == 4) {
            c.path = f[1];
            c.to = f[2];
            c.result = std::stoi(f[3]);
        } else if (f.size() == 3) {
            c.path = f[1];
            c.result = std::stoi(f[2]);
        }
        calls.push_back(c);
    }
    return calls;
}

std::string DirOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }
bool IsTemporary(const std::string& path) { return path.find(".tmp-") != std::string::npos; }

std::string Show(const std::vector<Call>& calls) {
    std::string s;
    for (const Call& c : calls) s += "\n  " + c.what + " " + c.path + (c.to.empty() ? "" : " -> " + c.to);
    return s;
}

// Every rename in the run: a temporary renamed over its file was flushed before it, in the
// file's own directory, and the directory of every renamed file is flushed after it, before
// anything is renamed over that file again.
::testing::AssertionResult EveryRenameReachesTheDisk(const std::vector<Call>& calls) {
    for (size_t i = 0; i < calls.size(); ++i) {
        const Call& r = calls[i];
        if (r.what != "rename") continue;
        if (r.result != 0) return ::testing::AssertionFailure() << "a rename failed: " << r.path << Show(calls);
        if (IsTemporary(r.path)) {
            if (DirOf(r.path) != DirOf(r.to))
                return ::testing::AssertionFailure() << r.path << " is not in the directory of " << r.to;
            bool flushed = false;
            for (size_t j = 0; j < i; ++j) flushed |= calls[j].flush() && calls[j].path == r.path && !calls[j].result;
            if (!flushed)
                return ::testing::AssertionFailure()
                       << r.path << " was not flushed before it was renamed over " << r.to << Show(calls);
        }
        bool dirFlushed = false;
        for (size_t k = i + 1; k < calls.size(); ++k) {
            if (calls[k].what == "rename" && calls[k].to == r.to) break;
            if (calls[k].flush() && calls[k].path == DirOf(r.to) && !calls[k].result) {
                dirFlushed = true;
                break;
            }
        }
        if (!dirFlushed)
            return ::testing::AssertionFailure() << "the directory of " << r.to << " was not flushed after " << r.path
                                                 << " was renamed over it" << Show(calls);
    }
    return ::testing::AssertionSuccess();
}

int RenamesOnto(const std::vector<Call>& calls, const std::string& file) {
    int n = 0;
    for (const Call& c : calls) n += c.what == "rename" && c.to == file && IsTemporary(c.path);
    return n;
}

// Index of the first flush of `path` at or after `from`, or -1.
int FlushOf(const std::vector<Call>& calls, const std::string& path, size_t from = 0) {
    for (size_t i = from; i < calls.size(); ++i)
        if (calls[i].flush() && calls[i].path == path && !calls[i].result) return int(i);
    return -1;
}
int LastFlushOf(const std::vector<Call>& calls, const std::string& path) {
    for (size_t i = calls.size(); i-- > 0;)
        if (calls[i].flush() && calls[i].path == path && !calls[i].result) return int(i);
    return -1;
}

// A played run of the game's binary, with its calls written down.
struct TracedRun {
    driver::Run run;
    std::vector<Call> calls;
};
TracedRun PlayTraced(const std::string& dataDir, const std::string& script) {
    TempDir io;
    const std::string trace = io.path + "/trace";
    // The tracing library goes in front of a sanitizer's run time too: that is no fault here.
    const std::string env = "LD_PRELOAD='" + std::string(TESSALINE_SYNC_TRACE_LIBRARY) + "' TESSALINE_SYNC_TRACE='" +
                            trace + "' ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\"";
    TracedRun t{driver::RunBinary("--headless --seed 11 --data-dir '" + dataDir + "'", script, env), {}};
    t.calls = ReadTrace(trace);
    return t;
}

const char* kPlayAndPause =
    "tap HomePanel/Play\n"
    "wait 2.1\n"
    "frames 30\n"
    // (0, 0) on the ground holds a piece over cell (1, 0), where every piece fits an empty board.
    "down piece 0\n"
    "move 2 2\n"
    "move 0 0\n"
    "up\n"
    "frames 20\n"
    "pause\n"
    "frames 2\n"
    "quit\n";

TEST(SyncCalls, APausedGamesSavedGameAndPreferencesAreFlushedRenamedAndTheirDirectoriesFlushed) {
    TempDir dir;
    StorePrefs(dir.path, {{"Tutorial", 1}});
    TracedRun t = PlayTraced(dir.path, kPlayAndPause);
    ASSERT_EQ(t.run.code, 0) << t.run.Report();
    ASSERT_FALSE(t.calls.empty()) << "nothing traced: is the library in front of the C library?" << t.run.Report();
    EXPECT_GE(RenamesOnto(t.calls, dir.path + "/GameData.txt"), 1) << "no saved game written" << Show(t.calls);
    EXPECT_GE(RenamesOnto(t.calls, dir.path + "/config/prefs.json"), 1) << "no preferences written" << Show(t.calls);
    EXPECT_TRUE(EveryRenameReachesTheDisk(t.calls));
    // What the run left is what it wrote last.
    EXPECT_NE(driver::ReadAll(dir.path + "/GameData.txt"), "");
}

#ifdef TESSALINE_HAS_DESKTOP_SERVICES
// A saved game whose queue is empty ends at once: the saved game is emptied, the best score
// written and the score reported to the leaderboard, in a new database or in a new one begun
// beside a damaged one (which is renamed aside).
TEST(SyncCalls, AGameOversSavedGamePreferencesAndLeaderboardReachTheDisk) {
    std::string cells;
    for (int i = 0; i < 64; ++i) cells += std::string(i ? "," : "") + R"({"blockStatus":0,"materialID":0})";
    const std::string saved = R"({"blockData":[)" + cells + R"(],"qBlockData":[],"score":5})";
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "over a damaged leaderboard" : "a first leaderboard");
        TempDir dir;
        StorePrefs(dir.path, {{"Tutorial", 1}});
        std::ofstream(dir.path + "/GameData.txt") << saved << "\n";
        const std::string db = dir.path + "/leaderboard.db";
        if (damaged) std::ofstream(db) << std::string(4096, 'x');
        TracedRun t = PlayTraced(dir.path, "tap HomePanel/Play\nwait 2.1\nwait 3\nleaderboard\nquit\n");
        ASSERT_EQ(t.run.code, 0) << t.run.Report();
        ASSERT_EQ(t.run.lines.size(), 1u) << t.run.Report();
        EXPECT_NE(t.run.lines[0].find("\"best\":5"), std::string::npos) << "not reported: " << t.run.lines[0];
        EXPECT_GE(RenamesOnto(t.calls, dir.path + "/GameData.txt"), 1)
            << "the saved game was not emptied" << Show(t.calls);
        EXPECT_GE(RenamesOnto(t.calls, dir.path + "/config/prefs.json"), 1) << "no best score written" << Show(t.calls);
        EXPECT_TRUE(EveryRenameReachesTheDisk(t.calls));
        // The report's transaction reaches the log, the log's name reaches the directory, and
        // the database holds it all once the log is taken back in at the end.
        const int wal = FlushOf(t.calls, db + "-wal");
        ASSERT_GE(wal, 0) << "the write-ahead log was never flushed" << Show(t.calls);
        EXPECT_GE(FlushOf(t.calls, dir.path, size_t(wal)), 0)
            << "the directory was not flushed once the write-ahead log was made" << Show(t.calls);
        EXPECT_GT(LastFlushOf(t.calls, db), LastFlushOf(t.calls, db + "-wal"))
            << "the database was not flushed after its last transaction" << Show(t.calls);
        if (damaged) {
            int aside = 0;
            for (const Call& c : t.calls)
                aside += c.what == "rename" && c.path == db && c.to.starts_with(db + ".damaged-");
            EXPECT_EQ(aside, 1) << "the damaged database was not renamed aside" << Show(t.calls);
        }
    }
}
#endif

}  // namespace
