// tessaline: the command line. Picks a backend and runs the game or a script.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>

#include "app/Options.h"
#include "app/Recorder.h"
#include "app/ScriptSource.h"
#include "app/ScriptedPlay.h"
#include "app/Termination.h"
#ifdef TESSALINE_HAS_DESKTOP_SERVICES
#include "app/Services.h"
#endif
#include "platform/headless/HeadlessBackend.h"
#include "platform/storage/Assets.h"
#include "platform/storage/Paths.h"
#include "scene/Session.h"

#ifdef TESSALINE_HAS_DESKTOP
#include "app/Desktop.h"
#endif

namespace {

// One line per option; the last lines say where the player's files are.
const char* kUsage =
    "usage: tessaline [OPTION]...\n"
    "Tessaline, a 3D block puzzle. With no option the game opens in a window.\n"
    "  --help              print this help and exit\n"
    "  --version           print the version and exit\n"
    "  --fullscreen        start in desktop fullscreen (F11 toggles it)\n"
    "  --window WxH        window size (default: as the last run left it, else 540x960)\n"
    "  --data-dir DIR      keep the saved game, preferences, cache and log under DIR\n"
    "  --seed N            seed every random draw: same seed and input, same game\n"
    "  --headless          scripted play with no window and no renderer\n"
    "  --offscreen         scripted play on the real renderer with no display\n"
    "  --script FILE       play the commands in FILE (headless, offscreen: default standard input)\n"
    "  --record FILE       write this run's input to FILE as a script that replays it\n"
    "  --verify FILE       replay a recording headless and print its final score as JSON\n"
    "  --settings-url URL  fetch the remote settings from URL for this run\n"
    "  --leaderboard-url URL  keep the scores on the online board at URL for this run\n"
    "Files: the saved game in $XDG_DATA_HOME/tessaline, preferences in $XDG_CONFIG_HOME/tessaline,\n"
    "the log of the last runs in $XDG_STATE_HOME/tessaline/tessaline.log (defaults ~/.local/share,\n"
    "~/.config, ~/.local/state; with --data-dir: DIR, DIR/config, DIR/state).\n";

// A data directory of its own for a replay, gone when the run ends.
class ScratchDir {
public:
    bool Make() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tessaline-replay-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return false;
        path = tmpl;
        return true;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// A script that begins as a recording does (a seed, preferences, a saved game) replays that run:
// its start applies before the scene is built, and without --data-dir it plays in a directory of
// its own, so that it starts from what was recorded and leaves the player's own files alone.
bool PrepareReplay(AppOptions& o, ScriptSource& script, bool alwaysScratch, ScratchDir& scratch) {
    ScriptedPlay::Start start = ScriptedPlay::ReadStart(script);
    if (start.seed) o.session.seed = start.seed;
    if (start.screenW > 0 && o.windowW == 0) {
        o.windowW = start.screenW;
        o.windowH = start.screenH;
    }
    o.session.prefs = start.prefs;
    if (alwaysScratch || ((start.seed || start.TouchesFiles()) && o.session.dataDir.empty())) {
        if (!scratch.Make()) return false;
        o.session.dataDir = scratch.path;
    }
    return true;
}

// A replay in a directory of its own keeps nothing: its preferences stay in memory.
int RunHeadless(AppOptions& o, ScriptSource& script, bool keptNowhere) {
    HeadlessBackend backend(o.windowW > 0 ? Vec2{float(o.windowW), float(o.windowH)} : Vec2{1080, 1920});
    o.session.logToStderr = true;
    Session session(&backend, o.session);
    if (!session.error().empty()) {
        std::cerr << "tessaline: " << session.error() << std::endl;
        return 1;
    }
    if (keptNowhere) session.engine().prefs.KeepInMemoryOnly();
    std::unique_ptr<Recorder> recorder;
    if (!o.record.empty()) recorder = std::make_unique<Recorder>(session.engine(), o.record, *o.session.seed);
    ScriptedPlay play(session.engine(), std::cout, std::cerr);
    play.resize = [&](int w, int h) { backend.SetScreen({float(w), float(h)}); };
    if (recorder) play.record = [&](const std::string& line) { recorder->Command(line); };
    play.stopped = Termination::Requested;
    int code = play.Run(script);
    if (Termination::Requested()) Termination::Leave(session.engine());
    return code;
}

// Replays a recording as fast as it goes, with nothing but its result on standard output. It
// plays in a directory of its own that goes with it, so its preferences stay in memory.
int Verify(AppOptions& o, ScriptSource& recording) {
    HeadlessBackend backend;
    Session session(&backend, o.session);
    if (!session.error().empty()) {
        std::cerr << "tessaline: " << session.error() << std::endl;
        return 1;
    }
    session.engine().prefs.KeepInMemoryOnly();
    std::ostringstream ignored;
    ScriptedPlay play(session.engine(), ignored, std::cerr);
    play.resize = [&](int w, int h) { backend.SetScreen({float(w), float(h)}); };
    play.stopped = Termination::Requested;
    int code = play.Run(recording);
    if (code != 0) return code;
    if (Termination::Requested()) {
        std::cerr << "tessaline: stopped before the end of the recording" << std::endl;
        return 1;
    }
    auto state = nlohmann::ordered_json::parse(play.State());
    nlohmann::ordered_json result;
    result["score"] = state["score"];
    result["highScore"] = state["highScore"];
    result["isGameOver"] = state["isGameOver"];
    result["earned"] = play.Earned();
    std::cout << result.dump() << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    AppOptions o;
    o.session.assetDir = Assets::Find();  // the one place that decides where the shipped files are
    std::string error;
    switch (ParseOptions(argc, argv, o, error)) {
        case ParseResult::Run:
            break;
        case ParseResult::Help:
            std::fputs(kUsage, stdout);
            return 0;
        case ParseResult::Version:
            std::printf("tessaline %s\n", TESSALINE_VERSION);
            return 0;
        case ParseResult::Error:
            std::cerr << "tessaline: " << error << "\nTry 'tessaline --help' for the options.\n";
            return 2;
    }
    // A recording names its seed, so every recorded run has one.
    if (!o.record.empty() && !o.session.seed)
        o.session.seed = (uint64_t(std::random_device{}()) << 32) | std::random_device{}();
    // The script is opened once and read from one stream, its start ahead of the play, so that
    // a pipe or standard input plays as the same file would.
    ScriptSource script;
    const bool scripted = o.headless || o.offscreen || !o.script.empty() || !o.verify.empty();
    if (scripted) {
        if (!script.Open(o.verify.empty() ? o.script : o.verify, error)) {
            std::cerr << error << std::endl;
            return 2;
        }
    }
    ScratchDir scratch;
    if (scripted && !PrepareReplay(o, script, !o.verify.empty(), scratch)) {
        std::cerr << "tessaline: cannot make a directory for the replay" << std::endl;
        return 1;
    }
    // With no home directory the files would land wherever the game was started from.
    if (o.session.dataDir.empty()) {
        if (Paths paths = Paths::FromEnvironment(); !paths.error.empty()) {
            std::cerr << "tessaline: " << paths.error << std::endl;
            return 1;
        }
    }
    // The window's runner catches the signals once SDL has its own handlers in place.
    if (o.headless || !o.verify.empty()) Termination::Install();
    if (!o.verify.empty()) return Verify(o, script);
    o.session.logFile = true;
#ifdef TESSALINE_HAS_DESKTOP_SERVICES
    std::string settingsUrl = o.settingsUrl, leaderboardUrl = o.leaderboardUrl;
    bool confined = !o.session.dataDir.empty();
    o.session.services = [settingsUrl, confined, leaderboardUrl](Engine& engine) {
        InstallDesktopServices(engine, settingsUrl, confined, leaderboardUrl);
    };
#endif
    if (o.headless) return RunHeadless(o, script, !scratch.path.empty());
#ifdef TESSALINE_HAS_DESKTOP
    return RunDesktop(o, scripted ? &script : nullptr);
#else
    std::cerr << "tessaline: this build has no window; run with --headless\n";
    return 1;
#endif
}
