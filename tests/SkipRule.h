#pragma once

// The one rule for a test that cannot run here: it may skip only where the machine truly lacks
// the thing it needs, and in CI nothing skips: CI=true, or TESSALINE_NO_SKIP=1 (scripts/test.sh
// sets it there), turns the skip into a failure.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

inline bool SkipsAreFailures() {
    auto is = [](const char* name, const char* value) {
        const char* v = std::getenv(name);
        return v && std::string(v) == value;
    };
    return is("CI", "true") || is("TESSALINE_NO_SKIP", "1");
}

// Skips the test with `why` (a failure in CI) when `lacking` holds, and goes on otherwise.
#define SKIP_WHERE_THE_MACHINE_LACKS(lacking, why)                                        \
    do {                                                                                  \
        if (lacking) {                                                                    \
            if (SkipsAreFailures()) FAIL() << "in CI nothing skips, but here: " << (why); \
            GTEST_SKIP() << (why);                                                        \
        }                                                                                 \
    } while (0)
