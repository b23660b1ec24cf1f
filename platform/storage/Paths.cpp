/*
 * Works out where the game keeps its data, configuration, cache and state, and makes those
 * directories. FromEnvironment takes each base from its XDG variable or else from the home
 * directory, while Under puts everything in one given directory. A missing home is stored in
 * `error` and comes out when Create is called.
 */
#include "platform/storage/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/storage/Files.h"

namespace {
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v == '/' ? v : "";  // relative values are ignored, as the conventions say
}
}  // namespace

// A service or `env -i` may leave HOME unset: the password database still knows the home.
std::string Paths::HomeDirectory() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    std::vector<char> buffer(16384);
    passwd entry = {};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with `found` null when the user has no entry, so both are tested.
    // pw_dir points into `buffer`; returning a std::string copies it before the buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return "";
}

Paths Paths::FromEnvironment() {
    Paths p;
    std::string home;
    bool homeRead = false;
    auto base = [&](const char* var, const char* underHome, std::string& out) {
        std::string v = Env(var);
        if (v.empty()) {
            // Looked up at most once, and not at all when all four variables hold absolute paths.
            if (!homeRead) home = HomeDirectory();
            homeRead = true;
            if (home.empty()) {
                p.error = std::string(
                              "no home directory to keep the game's files in: HOME is not set and the "
                              "password database has none for this user; set HOME, or ") +
                          var + ", or run with --data-dir DIR";
                return;
            }
            v = home + "/" + underHome;
        }
        out = v + "/tessaline";
    };
    base("XDG_DATA_HOME", ".local/share", p.data);
    base("XDG_CONFIG_HOME", ".config", p.config);
    base("XDG_CACHE_HOME", ".cache", p.cache);
    base("XDG_STATE_HOME", ".local/state", p.state);
    return p;
}

Paths Paths::Under(const std::string& dir) { return {dir, dir + "/config", dir + "/cache", dir + "/state", ""}; }

bool Paths::Create(std::string& error) const {
    if (!this->error.empty()) {
        error = this->error;
        return false;
    }
    // Stops at the first failure; directories already made stay.
    for (const std::string* d : {&data, &config, &cache, &state})
        if (!Files::MakeDirectories(*d, error)) return false;
    return true;
}
