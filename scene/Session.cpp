#include "scene/Session.h"

#include <chrono>
#include <climits>
#include <cstdio>

#include "platform/storage/Files.h"
#include "scene/GameScene.h"
#include "scene/SoundBank.h"
#include "scene/Themes.h"

namespace {
// What the shipped settings file says, for a run that has none or a damaged one.
void SettingsDefaults(AppSettings& settings) {
    settings.Set("storePageLink", "https://play.google.com/store/apps/details?id=");
    settings.Set("leaderboardId", "tessaline_best_score");
}
// The values the game itself writes; any other value in the file counts as absent.
std::vector<Preferences::Rule> PreferenceRules() {
    const int lastTheme = int(Themes::Count()) - 1;
    return {
        {"Tutorial", 0, 1, "not 0 or 1"},
        {"HighScore", 0, INT_MAX, "not a whole number of 0 or more"},
        {"Music", 0, 1, "not 0 or 1"},
        {"Sound", 0, 1, "not 0 or 1"},
        {"Vaibrate", 0, 1, "not 0 or 1"},
        {"CurentTheme", 0, lastTheme, "not a theme from 0 to " + std::to_string(lastTheme)},
    };
}
}  // namespace

Session::Session(Backend* backend, const SessionOptions& options) : engine_(std::make_unique<Engine>(backend)) {
    SoundBank::Prepare();  // meanwhile, on a thread of its own
    Engine& e = *engine_;
    e.device.version = TESSALINE_VERSION;  // the project's version, from the build
    const bool toStderr = options.logToStderr;
    if (toStderr)
        e.log.sink = [](const Log::Entry& entry) {
            std::fprintf(stderr, "%s: %.*s\n", entry.level == Log::Level::Error ? "error" : "info",
                         int(entry.text.size()), entry.text.data());
        };
    e.paths = options.dataDir.empty() ? Paths::FromEnvironment() : Paths::Under(options.dataDir);
    std::string why;
    if (!e.paths.Create(why)) {
        error_ = why;
        return;
    }
    // Before anything is read or written: a second copy of the game on the same directory stops here.
    const std::string lockPath = e.paths.data + "/tessaline.lock";
    switch (lock_.Acquire(lockPath, why)) {
        case FileLock::Result::Held:
            break;
        case FileLock::Result::Busy:
            error_ = "the data directory " + e.paths.data + " is in use by another Tessaline";
            return;
        case FileLock::Result::Failed:
            error_ = why;
            return;
    }
    if (options.logFile) {
        logFile_ = std::make_unique<LogFile>();
        if (logFile_->Open(e.paths.state, "Tessaline " + e.device.version, why)) {
            e.log.sink = [toStderr, file = logFile_.get()](const Log::Entry& entry) {
                if (toStderr)
                    std::fprintf(stderr, "%s: %.*s\n", entry.level == Log::Level::Error ? "error" : "info",
                                 int(entry.text.size()), entry.text.data());
                file->Add(entry);
            };
        } else {
            logFile_.reset();
            e.log.Error("No log file: " + why);
        }
    }
    // A write the last run was killed in left its temporary file; with the lock held, no other
    // writer has one in these directories.
    int stale = 0;
    for (const std::string* dir : {&e.paths.data, &e.paths.config, &e.paths.cache, &e.paths.state})
        stale += Files::RemoveStaleTemporaries(*dir);
    if (stale > 0)
        e.log.Info("Removed " + std::to_string(stale) + (stale == 1 ? " temporary file" : " temporary files") +
                   " an earlier run left behind");
    e.prefs.Open(e.paths.config + "/prefs.json", &e.log, PreferenceRules());
    for (const auto& [key, value] : options.prefs) e.prefs.SetInt(key, value);
    SettingsDefaults(e.appSettings);
    if (!options.assetDir.empty()) e.appSettings.Load(options.assetDir + "/settings.json", &e.log);
    e.random.Seed(options.seed ? *options.seed : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    if (options.services) options.services(e);
    if (options.waitForSounds) SoundBank::Get();
    GameScene::Build(e, options.assetDir);
    e.StartScene();
    // A launched game is in front: it has the focus from the start, as a phone gives it,
    // and whatever an earlier run left pending for its absence (the reminder) goes.
    e.Dispatch(InputEvent::Focused(true));
}
