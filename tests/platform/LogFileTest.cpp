// The log file of the state directory: this run's lines, the last few runs beside it, each
// file small, and error lines on the disk at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/storage/Log.h"
#include "platform/storage/LogFile.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"
#include "tools/AllocationCounter.h"

namespace {

// Three runs more than are kept, so that old ones have to go. The newest has the plain name and
// older ones the suffixes .1, .2 and so on; the oldest left is run 4, and runs 1 to 3 are gone.
TEST(LogFile, KeepsTheLastRunsNewestFirst) {
    TempDir dir;
    const int runs = LogFile::kRunsKept + 3;
    for (int run = 1; run <= runs; ++run) {
        // Destroyed at the end of each pass, so one run's file is closed before the next run opens
        // its own.
        LogFile file;
        std::string error;
        ASSERT_TRUE(file.Open(dir.path, "Run " + std::to_string(run), error)) << error;
        file.Add({Log::Level::Info, "line of run " + std::to_string(run)});
    }
    std::string base = dir.path + "/" + LogFile::kName;
    for (int i = 0; i < LogFile::kRunsKept; ++i) {
        std::string path = i == 0 ? base : base + "." + std::to_string(i);
        std::string text = driver::ReadAll(path);
        int run = runs - i;
        // Matches only at the start of the file, so the title must be its first line. The comma
        // after the number keeps "Run 1" from matching "Run 12".
        EXPECT_EQ(text.rfind("Run " + std::to_string(run) + ", started ", 0), 0u) << path << " holds:\n" << text;
        EXPECT_NE(text.find("info: line of run " + std::to_string(run) + "\n"), std::string::npos)
            << path << " holds:\n"
            << text;
    }
    EXPECT_FALSE(std::filesystem::exists(base + "." + std::to_string(LogFile::kRunsKept)))
        << "older runs should be gone";
}

// The file is read while it is still open, with nothing closing it first. The error must bring the
// earlier info line to the disk with it, or the log would lack what led up to the error.
TEST(LogFile, AnErrorLineIsOnTheDiskAtOnce) {
    TempDir dir;
    LogFile file;
    std::string error;
    ASSERT_TRUE(file.Open(dir.path, "Run", error)) << error;
    file.Add({Log::Level::Info, "quiet"});
    file.Add({Log::Level::Error, "something broke"});
    std::string text = driver::ReadAll(file.path());
    EXPECT_NE(text.find("info: quiet\n"), std::string::npos) << text;
    EXPECT_NE(text.find("error: something broke\n"), std::string::npos) << text;
}

// The 20000 lines come to nearly 990,000 bytes of text before the time and level are added. What
// passes the limit is dropped from the end, so the start of the run survives, followed by one note
// that the rest is left out.
TEST(LogFile, AChattyRunKeepsItsStartAndStaysSmall) {
    TempDir dir;
    {
        LogFile file;
        std::string error;
        ASSERT_TRUE(file.Open(dir.path, "Run", error)) << error;
        for (int i = 0; i < 20000; ++i)
            file.Add({Log::Level::Info, "line " + std::to_string(i) + std::string(40, '.')});
    }
    std::string text = driver::ReadAll(dir.path + "/" + LogFile::kName);
    // The 200 bytes leave room for the closing note, which comes after the limit is reached.
    EXPECT_LE(text.size(), LogFile::kMaxBytes + 200);
    EXPECT_NE(text.find("info: line 0."), std::string::npos);
    EXPECT_EQ(text.find("info: line 19999."), std::string::npos);
    EXPECT_NE(text.find("the rest of this run's log is left out"), std::string::npos);
}

// A drag adds lines every frame: adding one costs the game's thread no heap memory, up to and
// past the file's limit, and the file reads as the lines did.
TEST(LogFile, AddingALineTakesNoHeapMemory) {
    TempDir dir;
    {
        LogFile file;
        std::string error;
        ASSERT_TRUE(file.Open(dir.path, "Run", error)) << error;
        Log log;
        log.sink = [&](const Log::Entry& e) { file.Add(e); };
        // Counted from here, so opening the file and making the log are not included, only the way
        // of each line through the log and its sink into the file.
        const size_t before = ThreadAllocationCount();
        for (int i = 0; i < 12000; ++i) log.Info("ResetPrevShadowData :(", i % 8, ", ", i, ")");
        EXPECT_EQ(ThreadAllocationCount() - before, 0u) << "heap allocations in 12000 lines added";
    }
    std::string text = driver::ReadAll(dir.path + "/" + LogFile::kName);
    EXPECT_NE(text.find(" info: ResetPrevShadowData :(0, 0)\n"), std::string::npos) << text.substr(0, 200);
    // The first number is the second modulo 8: 4007 gives 7, and 11995 below gives 3. The first
    // must be in the file and the second must not, which places the limit between them.
    EXPECT_NE(text.find(" info: ResetPrevShadowData :(7, 4007)\n"), std::string::npos);
    EXPECT_EQ(text.find("(3, 11995)"), std::string::npos) << "past the limit";
    EXPECT_NE(text.find("the rest of this run's log is left out"), std::string::npos);
    EXPECT_LE(text.size(), LogFile::kMaxBytes + 200);
}

// A plain file stands where the directory should be, so no log can be made inside it. Open must
// return false and name the path in its error.
TEST(LogFile, AStateDirectoryThatCannotBeWrittenIsReported) {
    TempDir dir;
    std::string blocked = dir.path + "/file";
    std::ofstream(blocked) << "not a directory";
    LogFile file;
    std::string error;
    EXPECT_FALSE(file.Open(blocked, "Run", error));
    EXPECT_NE(error.find(blocked), std::string::npos) << error;
}

}  // namespace
