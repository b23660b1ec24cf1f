// tessaline: the command line. Picks a backend and runs the game or a script.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "app/ScriptedPlay.h"
#include "platform/headless/HeadlessBackend.h"
#include "scene/Session.h"

#ifdef TESSALINE_HAS_DESKTOP
#include "app/Desktop.h"
#endif

namespace {

const char* kUsage =
    "usage: tessaline [--headless | --offscreen] [--script FILE] [--seed N] [--data-dir DIR]\n"
    "  (no options)     open the game window and play\n"
    "  --headless       scripted play with no window and no renderer\n"
    "  --offscreen      scripted play on the real renderer with no display\n"
    "  --script FILE    read the commands from FILE (default: standard input)\n"
    "  --seed N         seed every random draw\n"
    "  --data-dir DIR   keep the saved game, preferences and cache under DIR\n";

struct Options {
    bool headless = false;
    bool offscreen = false;
    std::string script;
    SessionOptions session;
};

bool ParseArgs(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* flag) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(flag) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--offscreen") {
            o.offscreen = true;
        } else if (a == "--script") {
            const char* v = value("--script");
            if (!v) return false;
            o.script = v;
        } else if (a == "--seed") {
            const char* v = value("--seed");
            if (!v) return false;
            char* end = nullptr;
            errno = 0;
            unsigned long long s = std::strtoull(v, &end, 10);
            if (!*v || *end || errno || *v == '-') {
                error = std::string("--seed needs a non-negative integer, not ") + v;
                return false;
            }
            o.session.seed = s;
        } else if (a == "--data-dir") {
            const char* v = value("--data-dir");
            if (!v) return false;
            o.session.dataDir = v;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a == "--version") {
            std::printf("tessaline %s\n", TESSALINE_VERSION);
            std::exit(0);
        } else {
            error = "unknown option: " + a;
            return false;
        }
    }
    if (o.headless && o.offscreen) {
        error = "--headless and --offscreen exclude each other";
        return false;
    }
    return true;
}

int RunHeadless(Options& o) {
    HeadlessBackend backend;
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
    Options o;
    o.session.assetDir = TESSALINE_ASSET_DIR;
    std::string error;
    if (!ParseArgs(argc, argv, o, error)) {
        std::cerr << "tessaline: " << error << "\n" << kUsage;
        return 2;
    }
    if (o.headless) return RunHeadless(o);
#ifdef TESSALINE_HAS_DESKTOP
    return RunDesktop(o.offscreen, o.script, o.session);
#else
    std::cerr << "tessaline: this build has no window; run with --headless\n";
    return 1;
#endif
}
