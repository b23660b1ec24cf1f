// The engine's log keeps only its latest lines for its readers, so that a long run does not
// grow without end, and a line costs no heap memory.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/storage/Log.h"
#include "tools/AllocationCounter.h"

namespace {

// Each row: how many lines are written; the log then holds the latest, oldest first.
const size_t kWritten[] = {1, 9999, 10000, 10001, 25000};

TEST(LogRecords, TheLogKeepsItsLatestTenThousandLines) {
    for (size_t n : kWritten) {
        Log log;
        log.Info("before");
        ASSERT_EQ(log.TakeNew().size(), 1u);
        for (size_t i = 0; i < n; ++i) log.Info("line " + std::to_string(i));
        size_t kept = std::min<size_t>(n + 1, 10000);
        ASSERT_EQ(log.entries().size(), kept) << n << " lines written";
        EXPECT_EQ(log.entries().back().text, "line " + std::to_string(n - 1)) << n << " lines written";
        std::string oldest = n + 1 > 10000 ? "line " + std::to_string(n - 10000) : "before";
        EXPECT_EQ(log.entries().front().text, oldest) << n << " lines written";
        // What a reader has not read yet is what is still kept of the new lines.
        auto fresh = log.TakeNew();
        EXPECT_EQ(fresh.size(), std::min<size_t>(n, 10000)) << n << " lines written";
        EXPECT_EQ(fresh.back().text, "line " + std::to_string(n - 1)) << n << " lines written";
        EXPECT_TRUE(log.TakeNew().empty());
    }
}

}  // namespace

namespace {

// A line put together from its parts reads as the same parts joined by hand.
TEST(LogRecords, ALineFromPartsReadsAsThePartsJoined) {
    Log log;
    const std::string longPart(300, 'x');  // past the room on the stack
    struct Case {
        std::function<void()> write;
        std::string expected;
    };
    const Case cases[] = {
        {[&] { log.Info("ResetPrevShadowData :(", 4, ", ", 3, ")"); }, "ResetPrevShadowData :(4, 3)"},
        {[&] { log.Info("ResetPrevShadowData :(", 0, ", ", 7, ")"); }, "ResetPrevShadowData :(0, 7)"},
        {[&] { log.Error("Saved piece ", -12, " of ", size_t(18446744073709551615u), '!'); },
         "Saved piece -12 of 18446744073709551615!"},
        {[&] { log.Info(std::string("a string"), std::string_view(" and a view")); }, "a string and a view"},
        {[&] { log.Info(longPart, "/", longPart); }, longPart + "/" + longPart},
        {[&] { log.Info(""); }, ""},
        {[&] { log.Info(); }, ""},
    };
    for (const Case& c : cases) {
        c.write();
        EXPECT_EQ(log.entries().back().text, c.expected);
    }
    EXPECT_EQ(log.entries()[2].level, Log::Level::Error);
    EXPECT_EQ(log.Count(""), 2);
}

// Lines of every length, far more text than the log has room for: what it keeps is always the
// latest lines, whole and in order, and it drops no more of them than the room asks for.
TEST(LogRecords, TheLatestLinesAreKeptWholeWhateverTheirLengths) {
    Log log;
    std::deque<std::string> written;
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    const size_t longest = 3000;
    for (int i = 0; i < 60000; ++i) {
        // Mostly short lines as a drag writes them, now and then a long one.
        size_t length = next() % 8 == 0 ? next() % longest : next() % 60;
        std::string line = std::to_string(i) + ":" + std::string(length, char('a' + i % 26));
        log.Info(line);
        written.push_back(line);
        if (written.size() > Log::kKeep) written.pop_front();
        if (i % 1499 != 0 && i != 59999) continue;
        const auto& kept = log.entries();
        ASSERT_FALSE(kept.empty());
        ASSERT_LE(kept.size(), written.size()) << "after line " << i;
        size_t bytes = 0;
        const size_t skipped = written.size() - kept.size();
        for (size_t k = 0; k < kept.size(); ++k) {
            ASSERT_EQ(kept[k].text, written[skipped + k]) << "after line " << i << ", kept line " << k;
            bytes += kept[k].text.size() + 1;
        }
        if (kept.size() < written.size()) {  // some were dropped for room
            EXPECT_GE(bytes + 2 * (longest + 16), Log::kTextBytes)
                << "after line " << i << " only " << kept.size() << " lines of " << bytes << " bytes are kept";
        }
    }
}

TEST(LogRecords, ALineLongerThanTheRoomKeepsItsStart) {
    Log log;
    log.Info("before");
    std::string huge(Log::kTextBytes + 10, 'h');
    huge.front() = 'S';
    log.Error(huge);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries().back().text, std::string_view(huge).substr(0, Log::kTextBytes - 1));
    log.Info("after");
    EXPECT_EQ(log.entries().back().text, "after");
}

// The log is made with its room taken: writing lines, with a sink, and reading the new ones
// costs no heap memory, from the first line on.
TEST(LogRecords, WritingAndReadingLinesTakesNoHeapMemory) {
    Log log;
    size_t sunk = 0, read = 0, readBytes = 0;
    log.sink = [&](const Log::Entry& e) { sunk += e.text.size(); };
    const std::string name = "a line kept in a string, longer than a short string";
    const size_t before = ThreadAllocationCount();
    for (int i = 0; i < 30000; ++i) {
        log.Info("ResetPrevShadowData :(", i % 8, ", ", i / 8 % 8, ")");
        if (i % 100 == 0) log.Error(name, " ", i);
        if (i % 60 == 0)
            log.ReadNew([&](const Log::Entry& e) {
                ++read;
                readBytes += e.text.size();
            });
    }
    const size_t allocations = ThreadAllocationCount() - before;
    EXPECT_EQ(allocations, 0u) << "heap allocations in 30300 lines written";
    EXPECT_GT(sunk, 30000u * 27);
    // The last read came after line 29940: that many lines and one, and an error every 100.
    EXPECT_EQ(read, 29941u + 300u);
    EXPECT_GT(readBytes, 0u);
    EXPECT_EQ(log.entries().back().text, "ResetPrevShadowData :(7, 5)");
}

}  // namespace
