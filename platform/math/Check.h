#pragma once

#include <string_view>

// Programmer errors: a broken rule of the engine (a frame started inside a frame, a component
// used after its destruction, a life-cycle step out of order) stops the program where it
// happened, in every build, instead of showing up later as a corrupted scene. The message is
// built only when the check fails.
#define ENGINE_CHECK(condition, message)                              \
    do {                                                              \
        if (!(condition)) [[unlikely]]                                \
            ::CheckFailed(#condition, (message), __FILE__, __LINE__); \
    } while (0)

[[noreturn]] void CheckFailed(std::string_view condition, std::string_view message, const char* file, int line);
