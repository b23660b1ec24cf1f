#pragma once

#include <string>

// The dates of a leaderboard: stored in UTC, so that they sort and compare the same wherever
// the game runs; shown as the player's own calendar day.
struct LeaderboardDate {
    // Now, to the second: "2026-03-01T23:30:00Z".
    static std::string UtcNow();
    // The local calendar day of a date UtcNow wrote ("2026-03-02" east of UTC); a date in any
    // other form is shown as it is written, up to its day.
    static std::string LocalDay(const std::string& utc);
};
