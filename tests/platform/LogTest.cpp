// The engine's log keeps only its latest lines for its readers, so that a long run does not
// grow without end.
#include <gtest/gtest.h>

#include <string>

#include "platform/Log.h"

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
