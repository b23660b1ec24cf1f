#pragma once

#include <string>

// The app's directories, after the XDG base-directory conventions.
struct Paths {
    std::string data;    // persistent data: the saved game
    std::string config;  // preferences
    std::string cache;   // temporary files
    std::string state;   // logs
    // Why there are no directories: no home to put them under. Create fails with it.
    std::string error;

    // From $XDG_DATA_HOME, $XDG_CONFIG_HOME, $XDG_CACHE_HOME and $XDG_STATE_HOME, each with its
    // usual default under the home directory ($HOME, else the password database's), plus
    // "/tessaline". With no home at all, `error` says so.
    static Paths FromEnvironment();
    // $HOME, else the user's entry in the password database; empty when neither names an
    // absolute directory.
    static std::string HomeDirectory();
    // Everything under one directory: the data there, the rest in subdirectories.
    static Paths Under(const std::string& dir);
    // Creates the directories that are missing; false (with the reason) when one cannot be made.
    bool Create(std::string& error) const;
};
