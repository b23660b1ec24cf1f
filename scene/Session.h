#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/storage/FileLock.h"
#include "platform/storage/LogFile.h"

// One run of the game on a given backend: the engine with its directories, preferences and
// random seed, and the scene built and started. Used by the app and by the tests.
struct SessionOptions {
    std::string dataDir;           // empty: the user's directories
    std::optional<uint64_t> seed;  // empty: a fresh seed each run
    bool logToStderr = false;
    bool logFile = false;  // keep this run's log in the state directory, beside the last few runs'
    std::string assetDir;  // the shipped files (settings.json); empty: built-in settings
    // Wait for the sounds before the scene is built (every sound heard from the first frame);
    // otherwise they arrive while the game runs, and the first frame does not wait.
    bool waitForSounds = true;
    std::vector<std::pair<std::string, int>> prefs;  // stored before the scene starts (a replay's start)
    // Puts the online and device services in place once the directories and settings are
    // known, before the scene is built; empty: the engine's stand-ins.
    std::function<void(Engine&)> services;
};

class Session {
public:
    Session(Backend* backend, const SessionOptions& options);
    Engine& engine() { return *engine_; }
    // Empty when the set-up went well; otherwise what went wrong. Kept, since a constructor
    // cannot return it.
    const std::string& error() const { return error_; }

private:
    FileLock lock_;                     // of the data directory; released only after the engine is gone
    std::unique_ptr<LogFile> logFile_;  // outlives the engine, whose last calls may still log
    std::unique_ptr<Engine> engine_;
    std::string error_;
};
