#include "app/Termination.h"

#include <signal.h>

#include <atomic>

#include "platform/engine/Engine.h"

namespace {
std::atomic<bool> requested{false};
void (*earlier[3])(int) = {nullptr, nullptr, nullptr};
constexpr int kSignals[3] = {SIGTERM, SIGHUP, SIGINT};
// SDL's quit on SIGTERM, for a hangup too, so that a window hung up on closes as on a kill.
void (*windowQuit)(int) = nullptr;

void Caught(int sig) {
    requested.store(true);
    for (int i = 0; i < 3; ++i)
        if (kSignals[i] == sig && earlier[i]) earlier[i](sig);
    if (sig == SIGHUP && !earlier[1] && windowQuit) windowQuit(SIGTERM);
}
}  // namespace

namespace Termination {

void Install() {
    for (int i = 0; i < 3; ++i) {
        struct sigaction old = {};
        if (sigaction(kSignals[i], nullptr, &old) != 0) continue;
        if (old.sa_handler == Caught) continue;  // installed already
        // Whoever chose to ignore the signal (nohup) keeps it ignored.
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler != SIG_DFL) earlier[i] = old.sa_handler;
        struct sigaction act = {};
        act.sa_handler = Caught;
        sigemptyset(&act.sa_mask);
        act.sa_flags = SA_RESTART;
        sigaction(kSignals[i], &act, nullptr);
    }
    windowQuit = earlier[0];
}

bool Requested() { return requested.load(); }

void Leave(Engine& engine) {
    if (engine.focused) engine.Dispatch(InputEvent::Focused(false));
    if (!engine.paused) engine.Dispatch(InputEvent::Paused(true));
}

}  // namespace Termination
