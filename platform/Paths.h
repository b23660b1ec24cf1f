#pragma once

#include <string>

// The app's directories, after the XDG base-directory conventions.
struct Paths {
    std::string data;    // persistent data: the saved game
    std::string config;  // preferences
    std::string cache;   // temporary files
    std::string state;   // logs

    // From $XDG_DATA_HOME, $XDG_CONFIG_HOME, $XDG_CACHE_HOME and $XDG_STATE_HOME, each with its
    // usual default under $HOME, plus "/tessaline".
    static Paths FromEnvironment();
    // Everything under one directory: the data there, the rest in subdirectories.
    static Paths Under(const std::string& dir);
    // Creates the directories that are missing; false (with the reason) when one cannot be made.
    bool Create(std::string* error = nullptr) const;
};
