/*
 * Routines and delayed calls wait in two lists until their clock reaches their wake time, then run
 * in order of that time. A routine goes round a loop: Start resumes it, its wait lists it through
 * Suspend, and a later run takes it out and resumes it until it is done. The scheduler owns the
 * coroutine from Start on, so a path that drops an entry without resuming it must destroy the
 * handle.
 */
#include "platform/engine/Scheduler.h"

#include <algorithm>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/storage/Log.h"

namespace {
// Frame times are sums of float steps: allow for their rounding when a wait falls due.
constexpr double kDueSlack = 1e-5;
}  // namespace

// Rethrows the current exception to read its text; one that is not a std::exception keeps the
// default words. The failure stops here, so the routine ends as if finished and Resume frees it.
void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown failure";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    if (owner && owner->HasOwner()) owner->engine().log.Error("Routine failed: " + what);
}

void WaitBase::await_suspend(Routine::Handle h) const { h.promise().scheduler->Suspend(h, kind, seconds); }

Scheduler::~Scheduler() {
    for (auto& e : entries_) e.handle.destroy();
}

void Scheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    // The coroutine has not run yet, and its first wait reads the scheduler from the promise, so
    // these are filled in before Resume.
    h.promise().scheduler = this;
    h.promise().owner = &owner;
    h.promise().ownerObject = owner.gameObject().Ref();
    Resume(h);
}

void Scheduler::Resume(Routine::Handle h) {
    ++runs_;
    h.resume();
    // The final suspension keeps the coroutine's memory, so it is freed here; a routine not done
    // was listed again by its wait.
    if (h.done()) h.destroy();
}

void Scheduler::Suspend(Routine::Handle h, WaitKind kind, float seconds) {
    double now = kind == WaitKind::RealTime ? engine_.realtime : engine_.time;
    // Even a wait of 0 seconds is listed and needs a later run. At game time 2, a wait of 0.5 gets
    // wake 2.5.
    entries_.push_back({h, kind, now + double(seconds), nextOrder_++});
}

bool Scheduler::OwnerGone(Routine::Handle h) {
    auto obj = h.promise().ownerObject.lock();
    return !obj || obj->IsDestroyed();
}

void Scheduler::StopAll(const Component& owner) {
    auto it = std::remove_if(entries_.begin(), entries_.end(), [&](Entry& e) {
        if (e.handle.promise().owner != &owner) return false;
        e.handle.destroy();
        return true;
    });
    entries_.erase(it, entries_.end());
}

void Scheduler::Invoke(Component& owner, std::string method, float seconds) {
    invokes_.push_back(
        {&owner, owner.gameObject().Ref(), std::move(method), engine_.time + double(seconds), nextOrder_++});
}

void Scheduler::CancelInvoke(const Component& owner) {
    // Only marked here; the next RunTimed or Sweep erases it.
    for (auto& d : invokes_)
        if (d.owner == &owner) d.cancelled = true;
}

void Scheduler::RunTimed(double gameTime, double realTime) {
    // Take out what is due first: what the resumed code starts waits for a later frame. The lists
    // are the scheduler's own and keep their memory, so a frame with something due allocates nothing.
    auto& dueRoutines = dueRoutines_;
    auto& dueCalls = dueCalls_;
    auto& order = order_;
    dueRoutines.clear();
    dueCalls.clear();
    order.clear();
    auto isDue = [&](const Entry& e) {
        if (e.kind == WaitKind::EndOfFrame) return false;
        double now = e.kind == WaitKind::RealTime ? realTime : gameTime;
        // With the slack, a wake of 2.5 is already due at 2.499995 instead of a frame later.
        return e.wake <= now + kDueSlack;
    };
    for (auto& e : entries_)
        if (isDue(e)) dueRoutines.push_back(e);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), isDue), entries_.end());
    for (auto& d : invokes_)
        if (!d.cancelled && d.wake <= gameTime + kDueSlack) dueCalls.push_back(std::move(d));
    // The move above took the name but left wake and cancelled as they were, so the same test
    // finds the same calls.
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [&](const DelayedCall& d) { return d.cancelled || d.wake <= gameTime + kDueSlack; }),
                   invokes_.end());

    for (size_t i = 0; i < dueRoutines.size(); ++i)
        order.push_back({dueRoutines[i].wake, dueRoutines[i].order, false, i});
    for (size_t i = 0; i < dueCalls.size(); ++i) order.push_back({dueCalls[i].wake, dueCalls[i].order, true, i});
    // Both kinds share one numbering, so at equal wake times the one listed first runs first.
    std::sort(order.begin(), order.end(),
              [](const Due& a, const Due& b) { return a.wake != b.wake ? a.wake < b.wake : a.order < b.order; });
    for (auto& d : order) {
        if (d.isCall) {
            auto& call = dueCalls[d.index];
            // Asked at its turn, since something run earlier in this batch may have destroyed the
            // object.
            auto obj = call.ownerObject.lock();
            if (!obj || obj->IsDestroyed()) continue;
            ++runs_;
            if (!call.owner->Call(call.method)) engine_.log.Error("Invoke: no operation named " + call.method);
        } else {
            auto h = dueRoutines[d.index].handle;
            if (OwnerGone(h))
                h.destroy();
            else
                Resume(h);
        }
    }
}

Scheduler::NextWake Scheduler::Next(double gameTime, double realTime) const {
    NextWake next{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    for (const Entry& e : entries_) {
        // An end-of-frame wait has no later time to give, so the answer is the present on both
        // clocks.
        if (e.kind == WaitKind::EndOfFrame) return {gameTime, realTime};
        double& clock = e.kind == WaitKind::RealTime ? next.realTime : next.gameTime;
        clock = std::min(clock, e.wake);
    }
    for (const DelayedCall& d : invokes_)
        if (!d.cancelled) next.gameTime = std::min(next.gameTime, d.wake);
    return next;
}

void Scheduler::RunEndOfFrame() {
    auto& due = dueRoutines_;
    due.clear();
    for (auto& e : entries_)
        if (e.kind == WaitKind::EndOfFrame) due.push_back(e);
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.kind == WaitKind::EndOfFrame; }),
        entries_.end());
    // A routine that waits for the end of the frame again goes into entries_, not this list, and
    // runs at the next call.
    for (auto& e : due) {
        if (OwnerGone(e.handle))
            e.handle.destroy();
        else
            Resume(e.handle);
    }
}

void Scheduler::Sweep() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](Entry& e) {
                                      if (!OwnerGone(e.handle)) return false;
                                      e.handle.destroy();
                                      return true;
                                  }),
                   entries_.end());
    // A delayed call has no coroutine to destroy; one whose object is marked but still held stays,
    // and RunTimed passes over it.
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const DelayedCall& d) { return d.cancelled || d.ownerObject.expired(); }),
                   invokes_.end());
}
