/*
 * Works out the four directories the game keeps its files in, from the environment or under one
 * given directory, and makes them on request.
 */
#include "platform/Paths.h"

#include <cstdlib>

#include "platform/Files.h"

namespace {
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v == '/' ? v : "";  // relative values are ignored, as the conventions say
}
std::string Base(const char* var, const char* fallbackUnderHome) {
    std::string v = Env(var);
    if (!v.empty()) return v;
    const char* home = std::getenv("HOME");
    // With HOME unset or empty the path starts at the working directory: ./.config, for example.
    return std::string(home && *home ? home : ".") + "/" + fallbackUnderHome;
}
}  // namespace

Paths Paths::FromEnvironment() {
    return {Base("XDG_DATA_HOME", ".local/share") + "/tessaline", Base("XDG_CONFIG_HOME", ".config") + "/tessaline",
            Base("XDG_CACHE_HOME", ".cache") + "/tessaline", Base("XDG_STATE_HOME", ".local/state") + "/tessaline"};
}

// data is dir itself, so the other three lie inside it.
Paths Paths::Under(const std::string& dir) { return {dir, dir + "/config", dir + "/cache", dir + "/state"}; }

bool Paths::Create(std::string* error) const {
    // Stops at the first failure; directories made before it stay.
    for (const std::string* d : {&data, &config, &cache, &state})
        if (!Files::MakeDirectories(*d, error)) return false;
    return true;
}
