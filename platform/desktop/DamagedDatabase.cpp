/*
 * Moves a database file and its two companion files to a name not yet taken, and returns the line
 * to log. Whether the main file's rename succeeded decides which of the two messages that is.
 */
#include "platform/desktop/DamagedDatabase.h"

#include <chrono>
#include <ctime>
#include <filesystem>

namespace {
std::string Stamp() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}
}  // namespace

std::string SetDatabaseAside(const std::string& path, const std::string& why) {
    std::string aside = path + ".damaged-" + Stamp();
    std::error_code ec;
    // A rename would replace an existing file, and two in the same second share a stamp. So a
    // number is added until the name is free: first the bare stamp, then "-1", then "-2".
    for (int n = 1; std::filesystem::exists(aside, ec); ++n)
        aside = path + ".damaged-" + Stamp() + "-" + std::to_string(n);
    std::filesystem::rename(path, aside, ec);
    // Its journal belongs to it: a new database must not pick it up.
    for (const char* part : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (std::filesystem::exists(path + part, ignored)) std::filesystem::rename(path + part, aside + part, ignored);
    }
    if (ec) return "Leaderboard: " + path + " is damaged (" + why + ") and cannot be moved aside: " + ec.message();
    return "Leaderboard: " + path + " is damaged (" + why + "); kept as " + aside + ", a new one started";
}
