#pragma once

#include <exception>
#include <memory>
#include <utility>

#include "platform/engine/Coroutine.h"

class Scheduler;
class Component;
class SceneObject;

// A timed routine: a coroutine that waits with the three awaitables below. It runs at once,
// inside the call that starts it, up to its first wait, and then resumes on the main thread
// when its wait is over. It ends with the object it runs on.
struct Routine {
    struct promise_type {
        Scheduler* scheduler = nullptr;
        Component* owner = nullptr;
        std::weak_ptr<SceneObject> ownerObject;
        Routine get_return_object() { return Routine{coro::coroutine_handle<promise_type>::from_promise(*this)}; }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle) handle.destroy();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }
    Handle Release() { return std::exchange(handle, {}); }

    Handle handle;
};

enum class WaitKind { GameTime, RealTime, EndOfFrame };

struct WaitBase {
    WaitKind kind;
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits this many seconds of game time (scaled by the time scale).
struct WaitForSeconds : WaitBase {
    explicit WaitForSeconds(float s) : WaitBase{WaitKind::GameTime, s} {}
};
// Waits this many seconds of real time, whatever the time scale.
struct WaitForSecondsRealtime : WaitBase {
    explicit WaitForSecondsRealtime(float s) : WaitBase{WaitKind::RealTime, s} {}
};
// Waits until the end of the current frame, after rendering.
struct WaitForEndOfFrame : WaitBase {
    WaitForEndOfFrame() : WaitBase{WaitKind::EndOfFrame, 0} {}
};
