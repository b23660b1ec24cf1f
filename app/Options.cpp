/*
 * Reads the command line in one pass from left to right, writing straight into the caller's
 * `AppOptions`, and turns away combinations that exclude each other only after the last argument,
 * so their order does not matter. The pass stops at the first help, version or faulty argument. On
 * an error `o` keeps what was read before it. A repeated option overwrites its earlier value.
 */
#include "app/Options.h"

#include <cerrno>
#include <cstdlib>

#include "app/WindowSize.h"

namespace {
// "WxH" with both sides from 1 to 16384 in plain digits, nothing around them.
bool ParseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    auto side = [](const std::string& digits, int& out) {
        // Five characters at most keep `std::stoi` within an int, so it cannot throw here: "99999"
        // converts and then fails the range check, while a sixth character is refused even if it
        // is a leading zero.
        if (digits.empty() || digits.size() > 5) return false;
        for (char c : digits)
            if (c < '0' || c > '9') return false;
        out = std::stoi(digits);
        return out >= 1 && out <= WindowSize::kMax;
    };
    // The split is at the first x: "540x960x2" leaves "960x2" as the second side, which fails on
    // its letter. `w` may already be set when `h` is refused.
    return side(s.substr(0, x), w) && side(s.substr(x + 1), h);
}
}  // namespace

ParseResult ParseOptions(int argc, char** argv, AppOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* v = nullptr;
        // Options that take a value read it from the next argument.
        auto value = [&]() {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            // Moves the loop's own index, so the value is not read again as an option. It is taken
            // whatever it looks like: `--record --seed` records into a file named "--seed".
            v = argv[++i];
            return true;
        };
        // Returns at once: later arguments are not looked at, and the checks on combinations are
        // skipped.
        if (a == "--help" || a == "-h") return ParseResult::Help;
        if (a == "--version") return ParseResult::Version;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--offscreen") {
            o.offscreen = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--window") {
            if (!value()) return ParseResult::Error;
            if (!ParseSize(v, o.windowW, o.windowH)) {
                error = std::string("--window needs a size such as 540x960, not ") + v;
                return ParseResult::Error;
            }
        } else if (a == "--script" || a == "--record" || a == "--verify") {
            if (!value()) return ParseResult::Error;
            (a == "--script" ? o.script : a == "--record" ? o.record : o.verify) = v;
        } else if (a == "--seed") {
            if (!value()) return ParseResult::Error;
            char* end = nullptr;
            errno = 0;
            unsigned long long s = std::strtoull(v, &end, 10);
            // Each test catches what the others miss: an empty value also ends at its terminator,
            // "12x" stops at the x, a number over 64 bits sets `errno`, and "-1" would wrap to the
            // largest value without an error.
            if (!*v || *end || errno || *v == '-') {
                error = std::string("--seed needs a non-negative integer, not ") + v;
                return ParseResult::Error;
            }
            o.session.seed = s;
        } else if (a == "--data-dir") {
            if (!value()) return ParseResult::Error;
            // An empty name would quietly mean the player's own directories.
            if (!*v) {
                error = "--data-dir needs a directory, not an empty name";
                return ParseResult::Error;
            }
            o.session.dataDir = v;
        } else if (a == "--settings-url") {
            if (!value()) return ParseResult::Error;
            o.settingsUrl = v;
        } else if (a == "--leaderboard-url") {
            if (!value()) return ParseResult::Error;
            o.leaderboardUrl = v;
        } else {
            error = "unknown option: " + a;
            return ParseResult::Error;
        }
    }
    if (o.headless && o.offscreen) {
        error = "--headless and --offscreen exclude each other";
        return ParseResult::Error;
    }
    if (o.fullscreen && (o.headless || o.offscreen)) {
        error = "--fullscreen needs a window; it goes with neither --headless nor --offscreen";
        return ParseResult::Error;
    }
    // `--headless` is not refused here, since a verifying replay is headless anyway.
    if (!o.verify.empty() && (!o.script.empty() || !o.record.empty() || o.offscreen || o.fullscreen)) {
        error =
            "--verify replays a recording by itself; it goes with no --script, --record, --offscreen or "
            "--fullscreen";
        return ParseResult::Error;
    }
    return ParseResult::Run;
}
