// No test reaches the user's own session: with no runtime directory there is no systemd user
// manager to schedule a reminder with, in this process or in the games it starts, whatever
// machine the tests run on.
#include <cstdlib>

namespace {
const bool kNoUserSession = [] {
    setenv("XDG_RUNTIME_DIR", "/nonexistent/tessaline-tests", 1);
    return true;
}();
}  // namespace
