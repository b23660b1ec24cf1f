#pragma once

#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

// Sets the time zone for a test's life: the game's clock and the programs it starts read it.
struct Zone {
    explicit Zone(const char* tz) {
        if (const char* old = std::getenv("TZ")) saved = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~Zone() {
        if (saved)
            setenv("TZ", saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;
    std::optional<std::string> saved;
};
