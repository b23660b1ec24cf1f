// tessaline: the command line. Picks a backend and runs the game or a script.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "app/Options.h"
#include "app/ScriptedPlay.h"
#ifdef TESSALINE_HAS_DESKTOP_SERVICES
#include "app/Services.h"
#endif
#include "platform/headless/HeadlessBackend.h"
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
    "Files: the saved game in $XDG_DATA_HOME/tessaline, preferences in $XDG_CONFIG_HOME/tessaline,\n"
    "the log of the last runs in $XDG_STATE_HOME/tessaline/tessaline.log (defaults ~/.local/share,\n"
    "~/.config, ~/.local/state; with --data-dir: DIR, DIR/config, DIR/state).\n";

int RunHeadless(AppOptions& o) {
    HeadlessBackend backend(o.windowW > 0 ? Vec2{float(o.windowW), float(o.windowH)} : Vec2{1080, 1920});
    o.session.logToStderr = true;
    Session session(&backend, o.session);
    if (!session.error().empty()) {
        std::cerr << "tessaline: " << session.error() << std::endl;
        return 1;
    }
    ScriptedPlay play(session.engine(), std::cout, std::cerr);
    return play.RunFile(o.script);
}

}  // namespace

int main(int argc, char** argv) {
    AppOptions o;
    o.session.assetDir = TESSALINE_ASSET_DIR;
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
#ifdef TESSALINE_HAS_DESKTOP_SERVICES
    std::string settingsUrl = o.settingsUrl;
    o.session.services = [settingsUrl](Engine& engine) { InstallDesktopServices(engine, settingsUrl); };
#endif
    if (o.headless) return RunHeadless(o);
#ifdef TESSALINE_HAS_DESKTOP
    return RunDesktop(o);
#else
    std::cerr << "tessaline: this build has no window; run with --headless\n";
    return 1;
#endif
}
