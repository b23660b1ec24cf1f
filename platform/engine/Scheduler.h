#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Routine.h"

class Component;
class SceneObject;
class Engine;

// Holds the suspended timed routines and the delayed calls by name, and resumes them when
// their time has come.
class Scheduler {
public:
    explicit Scheduler(Engine& engine) : engine_(engine) {}
    ~Scheduler();

    void Start(Component& owner, Routine routine);
    void StopAll(const Component& owner);
    void Invoke(Component& owner, std::string method, float seconds);
    void CancelInvoke(const Component& owner);

    // Resume game-time and real-time waits and delayed calls that are due.
    void RunTimed(double gameTime, double realTime);
    // Resume routines waiting for the end of the frame.
    void RunEndOfFrame();
    // Drop everything whose object is gone.
    void Sweep();

    void Suspend(Routine::Handle h, WaitKind kind, float seconds);
    size_t PendingCount() const { return entries_.size() + invokes_.size(); }
    // The earliest moment something waits for, on each clock (infinity where nothing does; the
    // end of a frame counts as now on both).
    struct NextWake {
        double gameTime, realTime;
    };
    NextWake Next(double gameTime, double realTime) const;
    // Routines resumed and delayed calls made so far: the engine redraws after any of them.
    unsigned long long runs() const { return runs_; }

private:
    unsigned long long runs_ = 0;
    struct Entry {
        Routine::Handle handle;
        WaitKind kind;
        double wake;
        unsigned long long order;
    };
    struct DelayedCall {
        Component* owner;
        std::weak_ptr<SceneObject> ownerObject;
        std::string method;
        double wake;
        unsigned long long order;
        bool cancelled = false;
    };
    struct Due {
        double wake;
        unsigned long long order;
        bool isCall;
        size_t index;
    };
    void Resume(Routine::Handle h);
    static bool OwnerGone(Routine::Handle h);

    Engine& engine_;
    std::vector<Entry> entries_;
    std::vector<DelayedCall> invokes_;
    // Scratch lists of what is due this step, kept between frames for their memory.
    std::vector<Entry> dueRoutines_;
    std::vector<DelayedCall> dueCalls_;
    std::vector<Due> order_;
    unsigned long long nextOrder_ = 0;
};
