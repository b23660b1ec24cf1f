/*
 * Writes the current time as fixed-width UTC text and turns such text back into a local calendar
 * day.
 */
#include "platform/services/LeaderboardDate.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

std::string LeaderboardDate::UtcNow() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::string LeaderboardDate::LocalDay(const std::string& utc) {
    std::tm tm{};
    int end = 0;
    // %n adds nothing to the count of six; it stores the characters read, so a missing Z or
    // trailing text fails the length check.
    if (std::sscanf(utc.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec, &end) == 6 &&
        size_t(end) == utc.size()) {
        // tm counts years from 1900 and months from 0: 2026-03 becomes 126 and 2.
        tm.tm_year -= 1900;
        tm.tm_mon -= 1;
        std::time_t t = timegm(&tm);
        std::tm local{};
        char buf[32];
        if (t != std::time_t(-1) && localtime_r(&t, &local) && std::strftime(buf, sizeof buf, "%Y-%m-%d", &local))
            return buf;
    }
    return utc.substr(0, std::min<size_t>(10, utc.size()));
}
