// The engine's records for tests and scripted play (log lines, sounds asked for, vibrations)
// keep only their latest entries, so that a long run does not grow without end.
#include <gtest/gtest.h>

#include <string>

#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/Log.h"

namespace {

// Each row: how many entries are written; the records then hold the latest, oldest first.
const size_t kWritten[] = {1, 9999, 10000, 10001, 25000};

TEST(Records, TheLogKeepsItsLatestTenThousandLines) {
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

TEST(Records, SoundsAndVibrationsKeepTheLatestAndAreEmptiedWhenTaken) {
    for (size_t n : kWritten) {
        SCOPED_TRACE(std::to_string(n) + " written");
        Mixer mixer;
        Device device;
        for (size_t i = 0; i < n; ++i) {
            mixer.RecordPlayed("clip " + std::to_string(i), i % 2 == 0);
            device.Vibrate(int(i));
        }
        size_t kept = std::min<size_t>(n, 10000);
        ASSERT_EQ(mixer.playLog.size(), kept);
        ASSERT_EQ(device.vibrations.size(), kept);
        EXPECT_EQ(mixer.playLog.front().clip, "clip " + std::to_string(n - kept));
        EXPECT_EQ(device.vibrations.front(), int(n - kept));

        auto played = mixer.TakePlayed();
        auto felt = device.TakeVibrations();
        ASSERT_EQ(played.size(), kept);
        ASSERT_EQ(felt.size(), kept);
        EXPECT_EQ(played.back().clip, "clip " + std::to_string(n - 1));
        EXPECT_EQ(played.back().audible, (n - 1) % 2 == 0);
        EXPECT_EQ(felt.back(), int(n - 1));
        EXPECT_TRUE(mixer.playLog.empty());
        EXPECT_TRUE(device.vibrations.empty());
    }
}

}  // namespace
