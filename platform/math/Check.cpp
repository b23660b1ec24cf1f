/*
 * Reports a broken engine rule on stderr, then aborts.
 */
#include "platform/math/Check.h"

#include <cstdio>
#include <cstdlib>

void CheckFailed(std::string_view condition, std::string_view message, const char* file, int line) {
    // A string_view need not end in a null, so %.*s is given its length.
    std::fprintf(stderr, "%s:%d: engine check failed (%.*s): %.*s\n", file, line, int(condition.size()),
                 condition.data(), int(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}
