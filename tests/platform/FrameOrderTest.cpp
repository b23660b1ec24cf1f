// The frame's risky interleavings, as a table: what runs first when two things fall due in
// one frame, what a routine of a doomed object does, when something made mid-frame starts.
// Each case records its calls with the frame they happened in.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Tween.h"

namespace {

using Trace = std::vector<std::string>;

// A component whose life-cycle calls are written down and may do something more.
class Hook : public ComponentOf<Hook> {
public:
    // A Hook made this way has a null trace, and Note writes through it unchecked, so it needs one
    // before its first Start or Call.
    Hook() = default;
    Hook(std::string t, Trace* tr) : tag(std::move(t)), trace(tr) {}
    std::string tag;
    Trace* trace = nullptr;
    std::function<void(Hook&)> onStart, onUpdate;
    // The frame number comes first, so one string proves both the order and the frame: "2
    // h.routine" is a note by h in frame 2.
    void Note(const std::string& what) const {
        trace->push_back(std::to_string(engine().frameCount) + " " + tag + "." + what);
    }
    void Start() override {
        Note("Start");
        if (onStart) onStart(*this);
    }
    // Writes no line of its own, so the expected traces hold no updates, only what onUpdate brings
    // about.
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
    // Accepts every name, so a delayed call on a Hook always counts as found.
    bool Call(std::string_view name) override {
        Note("call " + std::string(name));
        return true;
    }
};

// The text is taken by value because the caller's temporary is gone by the time the routine
// resumes. The hook is held by reference and must still exist then.
Routine WaitThenNote(Hook& h, float seconds, std::string what) {
    co_await WaitForSeconds(seconds);
    h.Note(what);
}

Routine EndOfFrameThenNote(Hook& h, std::string what) {
    co_await WaitForEndOfFrame{};
    h.Note(what);
}

Hook* Make(Engine& e, Trace& t, const std::string& tag) { return e.CreateObject(tag)->AddComponent<Hook>(tag, &t); }

struct Case {
    const char* name;
    // Builds on a started scene after its first frame (frame 1), between frames.
    std::function<void(Engine&, Trace&)> setUp;
    Trace expected;  // "frame tag.call", over frames 2 and 3 (each 0.1 s)
};

// Used only in the failure message, where an empty trace shows as "(nothing)" instead of a blank.
std::string Join(const Trace& t) {
    std::ostringstream s;
    for (auto& x : t) s << "\n    " << x;
    return t.empty() ? "\n    (nothing)" : s.str();
}

TEST(FrameOrder, InterleavingsWithinOneFrame) {
    const Case cases[] = {
        {"a routine and a tween due in the same frame: the routine resumes first",
         [](Engine& e, Trace& t) {
             Hook* h = Make(e, t, "h");
             // Both last 0.05 s, so both end inside the 0.1 s of frame 2. The tween is made first
             // and still completes last, so the order does not come from which was made first.
             e.tweens.LocalScale(h->gameObject(), {2, 2, 2}, 0.05f)->OnComplete([h] { h->Note("tween done"); });
             h->StartCoroutine(WaitThenNote(*h, 0.05f, "routine"));
         },
         {"2 h.Start", "2 h.routine", "2 h.tween done"}},
        {"two routines due in one frame resume in the order they wake",
         [](Engine& e, Trace& t) {
             Hook* h = Make(e, t, "h");
             // Started as 0.08, 0.02, 0.05 but resumed as 0.02, 0.05, 0.08: the wake time decides,
             // even though one frame passes all three.
             h->StartCoroutine(WaitThenNote(*h, 0.08f, "late"));
             h->StartCoroutine(WaitThenNote(*h, 0.02f, "early"));
             h->StartCoroutine(WaitThenNote(*h, 0.05f, "middle"));
         },
         {"2 h.Start", "2 h.early", "2 h.middle", "2 h.late"}},
        {"two routines waking at the same moment resume in the order they waited",
         [](Engine& e, Trace& t) {
             Hook* h = Make(e, t, "h");
             h->StartCoroutine(WaitThenNote(*h, 0.05f, "first"));
             h->StartCoroutine(WaitThenNote(*h, 0.05f, "second"));
         },
         {"2 h.Start", "2 h.first", "2 h.second"}},
        {"a routine and a delayed call due together keep their wake order",
         [](Engine& e, Trace& t) {
             Hook* h = Make(e, t, "h");
             h->StartCoroutine(WaitThenNote(*h, 0.06f, "routine"));
             Hook* c = Make(e, t, "c");
             // Asked for after the routine, but due at 0.03 s against 0.06 s, so it runs first:
             // both kinds of wait share one order.
             c->Invoke("Ping", 0.03f);
         },
         {"2 h.Start", "2 c.Start", "2 c.call Ping", "2 h.routine"}},
        {"a routine whose object was marked for destruction earlier in the frame never resumes",
         [](Engine& e, Trace& t) {
             Hook* doomed = Make(e, t, "doomed");
             doomed->StartCoroutine(WaitThenNote(*doomed, 0.05f, "routine"));
             Hook* killer = Make(e, t, "killer");
             killer->onUpdate = [doomed](Hook& k) {
                 // Updates run before waiting routines resume, so the mark comes in time to stop
                 // this one. The check on the frame matters: by frame 3 the object is gone and the
                 // captured pointer no longer valid.
                 if (k.engine().frameCount == 2) k.engine().Destroy(&doomed->gameObject());
             };
         },
         {"2 doomed.Start", "2 killer.Start"}},
        {"an end-of-frame routine whose object was marked during the frame never resumes",
         [](Engine& e, Trace& t) {
             Hook* doomed = Make(e, t, "doomed");
             // The routine is already waiting when its object is marked. The object still exists
             // until the frame ends, yet the routine is not resumed.
             doomed->onStart = [](Hook& d) {
                 d.StartCoroutine(EndOfFrameThenNote(d, "end of frame"));
                 d.engine().Destroy(&d.gameObject());
             };
         },
         {"2 doomed.Start"}},
        {"a component made during Start starts in the next frame",
         [](Engine& e, Trace& t) {
             Hook* maker = Make(e, t, "maker");
             maker->onStart = [&t](Hook& m) { m.engine().CreateObject("made")->AddComponent<Hook>("made", &t); };
         },
         {"2 maker.Start", "3 made.Start"}},
        {"a component made during Update starts in the next frame",
         [](Engine& e, Trace& t) {
             Hook* maker = Make(e, t, "maker");
             maker->onUpdate = [&t](Hook& m) {
                 // Start runs once, but Update runs each frame; without the check frame 3 would
                 // make a second component.
                 if (m.engine().frameCount == 2) m.engine().CreateObject("made")->AddComponent<Hook>("made", &t);
             };
         },
         {"2 maker.Start", "3 made.Start"}},
        {"a component made by a routine starts in the next frame",
         [](Engine& e, Trace& t) {
             Hook* h = Make(e, t, "h");
             // The routine resumes after this set-up function has returned. Its references
             // therefore go to the hook and to the case's trace, which live on, and not to locals
             // of the function.
             struct Local {
                 static Routine MakeLater(Hook& h, Trace& t) {
                     co_await WaitForSeconds(0.05f);
                     h.engine().CreateObject("made")->AddComponent<Hook>("made", &t);
                 }
             };
             h->StartCoroutine(Local::MakeLater(*h, t));
         },
         {"2 h.Start", "3 made.Start"}},
    };
    for (const Case& c : cases) {
        // Declared before the engine so that it outlives the hooks that point to it. A fresh
        // engine for each case starts the frame count anew.
        Trace trace;
        Engine e;
        e.StartScene();
        // Frame 1 passes before anything is built, so the components a case adds start in frame 2,
        // and its waits count from the end of frame 1.
        e.Frame(0.1f);
        c.setUp(e, trace);
        e.Frame(0.1f);
        // Frame 3 shows the late starters, and would also show a routine that was merely delayed
        // instead of dropped.
        e.Frame(0.1f);
        EXPECT_EQ(trace, c.expected) << c.name << "\n  expected:" << Join(c.expected) << "\n  actual:" << Join(trace);
    }
}

}  // namespace
