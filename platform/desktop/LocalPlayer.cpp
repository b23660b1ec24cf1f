/*
 * Looks up the real user id in the password database, then tries two environment variables; empty
 * names are skipped at each step.
 */
#include "platform/desktop/LocalPlayer.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

std::string LocalPlayerName() {
    std::vector<char> buf(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_name && *found->pw_name)
        return found->pw_name;
    for (const char* var : {"USER", "LOGNAME"})
        if (const char* v = std::getenv(var); v && *v) return v;
    return "Player";
}
