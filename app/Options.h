#pragma once

#include <string>

#include "scene/Session.h"

// What the command line asks of a run.
struct AppOptions {
    bool headless = false;
    bool offscreen = false;
    bool fullscreen = false;
    int windowW = 0, windowH = 0;  // 0: the remembered or the default size
    std::string script;            // empty: standard input (scripted runs)
    std::string record;            // where this run's input is written as a script
    std::string verify;            // a recording to replay headless
    std::string settingsUrl;       // the remote settings' address for this run; empty: the app settings'
    std::string leaderboardUrl;    // the score service's address for this run; empty: the app settings'
    SessionOptions session;
};

// A result rather than an error report: what the command line asks the program to do.
enum class ParseResult { Run, Help, Version, Error };

// Reads the arguments into `o`; on Error, `error` says what is wrong, for the player.
ParseResult ParseOptions(int argc, char** argv, AppOptions& o, std::string& error);
