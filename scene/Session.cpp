#include "scene/Session.h"

#include <chrono>
#include <cstdio>

#include "scene/GameScene.h"
#include "scene/SoundBank.h"

namespace {
// What the shipped settings file says, for a run that has none or a damaged one.
void SettingsDefaults(AppSettings& settings) {
    settings.Set("storePageLink", "https://play.google.com/store/apps/details?id=");
    settings.Set("leaderboardId", "tessaline_best_score");
}
}  // namespace

Session::Session(Backend* backend, const SessionOptions& options) : engine_(std::make_unique<Engine>(backend)) {
    SoundBank::Prepare();  // meanwhile, on a thread of its own
    Engine& e = *engine_;
    if (options.logToStderr)
        e.log.sink = [](const Log::Entry& entry) {
            std::fprintf(stderr, "%s: %s\n", entry.level == Log::Level::Error ? "error" : "info", entry.text.c_str());
        };
    e.paths = options.dataDir.empty() ? Paths::FromEnvironment() : Paths::Under(options.dataDir);
    std::string why;
    if (!e.paths.Create(&why)) {
        error_ = why;
        return;
    }
    // Before anything is read or written: a second copy of the game on the same directory stops here.
    const std::string lockPath = e.paths.data + "/tessaline.lock";
    switch (lock_.Acquire(lockPath, &why)) {
        case FileLock::Result::Held:
            break;
        case FileLock::Result::Busy:
            error_ = "the data directory " + e.paths.data + " is in use by another Tessaline";
            return;
        case FileLock::Result::Failed:
            error_ = why;
            return;
    }
    e.prefs.Open(e.paths.config + "/prefs.json", &e.log);
    SettingsDefaults(e.appSettings);
    if (!options.assetDir.empty()) e.appSettings.Load(options.assetDir + "/settings.json", &e.log);
    e.random.Seed(options.seed ? *options.seed : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    if (options.services) options.services(e);
    if (options.waitForSounds) SoundBank::Get();
    GameScene::Build(e, options.assetDir);
    e.StartScene();
}
