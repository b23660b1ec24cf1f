#pragma once

// The one place that decides whether a test of the desktop backend may skip. Only a machine
// with no video driver to run it on may skip it (SDL's driver cannot start there, or finds no
// OpenGL ES library to draw through). A surface or a context that the driver will not give,
// and a shader, a program or a font of ours that the renderer cannot build or read, fail the
// test. In CI nothing skips: CI=true, or TESSALINE_NO_SKIP=1 (scripts/test.sh sets it there),
// turns the skip into a failure.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/SdlBackend.h"
#include "tests/SkipRule.h"

// From a backend whose Open failed.
inline bool NoVideoDriver(const SdlBackend& backend) { return backend.failure() == SdlBackend::Failure::NoDriver; }
// From what a run of the game's binary wrote when it could not open its window.
inline bool NoVideoDriver(const std::string& message) {
    return message.find(SdlBackend::Describe(SdlBackend::Failure::NoDriver)) != std::string::npos;
}

// Skips the test when `noDriver` holds (a failure in CI), and goes on otherwise.
#define SKIP_WITHOUT_VIDEO_DRIVER(noDriver, message)                                                          \
    do {                                                                                                      \
        if (noDriver) {                                                                                       \
            if (SkipsAreFailures()) FAIL() << "no video driver here, and in CI nothing skips: " << (message); \
            GTEST_SKIP() << "no video driver here: " << (message);                                            \
        }                                                                                                     \
    } while (0)

// Opens `backend` with `options`: skips the test on a machine with no video driver for it and
// fails it on any other failure to open.
#define OPEN_OR_SKIP(backend, options)                                     \
    do {                                                                   \
        std::string openError_;                                            \
        if (!(backend).Open((options), openError_)) {                      \
            SKIP_WITHOUT_VIDEO_DRIVER(NoVideoDriver(backend), openError_); \
            FAIL() << "cannot open the desktop backend: " << openError_;   \
        }                                                                  \
    } while (0)
