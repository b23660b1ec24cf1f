// A component's life cycle as the player's actions drive it: switched off and on, its object
// hidden and shown, destroyed; the hooks it gets, in order, and the stage it ends in. And the
// programmer errors the engine stops on.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"

namespace {

using Trace = std::vector<std::string>;
using Stage = Component::Stage;

// Each hook appends its own name to a trace the test owns, so the trace ends up holding the exact
// order of calls. The hooks write through the pointer unchecked: it must be set before the first
// of them runs and must outlive the component.
class Probe : public ComponentOf<Probe> {
public:
    Probe() = default;
    explicit Probe(Trace* t) : trace(t) {}
    Trace* trace = nullptr;
    void Awake() override { trace->push_back("Awake"); }
    void OnEnable() override { trace->push_back("OnEnable"); }
    void OnDisable() override { trace->push_back("OnDisable"); }
    void Start() override { trace->push_back("Start"); }
    void Update() override { trace->push_back("Update"); }
    void OnDestroy() override { trace->push_back("OnDestroy"); }
};

// What a row of the case table can do to the one component or its object. Off and On switch the
// component itself, Hide and Show its object. A new value needs a branch in OpName and in the
// replaying switch of the test.
enum class Op { StartScene, Frame, Off, On, Hide, Show, Destroy };

const char* OpName(Op op) {
    switch (op) {
        case Op::StartScene:
            return "start scene";
        case Op::Frame:
            return "frame";
        case Op::Off:
            return "switch off";
        case Op::On:
            return "switch on";
        case Op::Hide:
            return "hide object";
        case Op::Show:
            return "show object";
        case Op::Destroy:
            return "destroy object";
    }
    // Reached only by a value outside the enum. The switch has no default label, so a compiler can
    // warn about a value left without a name.
    return "?";
}

const char* StageName(Stage s) {
    switch (s) {
        case Stage::Created:
            return "Created";
        case Stage::Awake:
            return "Awake";
        case Stage::Enabled:
            return "Enabled";
        case Stage::Started:
            return "Started";
        case Stage::Disabled:
            return "Disabled";
        case Stage::Destroyed:
            return "Destroyed";
    }
    return "?";
}

// The trace on one line for a failure message: a space goes before each name but the first. An
// empty trace reads "(nothing)", so that a row expecting no hooks still prints something visible.
std::string Join(const Trace& t) {
    std::ostringstream s;
    for (size_t i = 0; i < t.size(); ++i) s << (i ? " " : "") << t[i];
    return t.empty() ? "(nothing)" : s.str();
}

// One row: the actions in order, the whole trace they must leave, and the stage read after the
// last action. Since the trace is compared whole, an extra or repeated hook fails the row just as
// a missing one does.
struct Case {
    std::vector<Op> ops;
    Trace hooks;
    Stage stage;
};

// The stage after switching off depends on whether the component had started. StartScene, Off,
// Frame goes back to Awake, since Start is still owed; a component that has started ends in
// Disabled and does not get Start again when it comes back on.
TEST(LifeCycle, HooksAndStagesFollowWhatHappensToTheComponent) {
    using enum Op;
    const Case cases[] = {
        {{StartScene, Frame, Frame}, {"Awake", "OnEnable", "Start", "Update", "Update"}, Stage::Started},
        {{StartScene}, {"Awake", "OnEnable"}, Stage::Enabled},
        // Off before its first frame: it starts once, in the first frame it is on again.
        {{StartScene, Off, Frame, On, Frame, Frame},
         {"Awake", "OnEnable", "OnDisable", "OnEnable", "Start", "Update", "Update"},
         Stage::Started},
        {{StartScene, Off, Frame}, {"Awake", "OnEnable", "OnDisable"}, Stage::Awake},
        // Off after it started, on again: it does not start twice.
        {{StartScene, Frame, Off, Frame, On, Frame},
         {"Awake", "OnEnable", "Start", "Update", "OnDisable", "OnEnable", "Update"},
         Stage::Started},
        {{StartScene, Frame, Hide, Frame, Show, Frame},
         {"Awake", "OnEnable", "Start", "Update", "OnDisable", "OnEnable", "Update"},
         Stage::Started},
        // Switched off while its object is hidden: showing the object leaves it off.
        {{StartScene, Frame, Hide, Off, Show, Frame},
         {"Awake", "OnEnable", "Start", "Update", "OnDisable"},
         Stage::Disabled},
        // Off before the scene starts: awake, never on.
        {{Off, StartScene, Frame}, {"Awake"}, Stage::Awake},
        {{Hide, StartScene, Frame}, {}, Stage::Created},
        {{Hide, StartScene, Frame, Show, Frame}, {"Awake", "OnEnable", "Start", "Update"}, Stage::Started},
        // Destroyed while on: switched off first, then destroyed, at the end of the frame.
        {{StartScene, Frame, Destroy}, {"Awake", "OnEnable", "Start", "Update"}, Stage::Started},
        {{StartScene, Frame, Destroy, Frame},
         {"Awake", "OnEnable", "Start", "Update", "OnDisable", "OnDestroy"},
         Stage::Destroyed},
        {{StartScene, Destroy, Frame}, {"Awake", "OnEnable", "OnDisable", "OnDestroy"}, Stage::Destroyed},
        {{StartScene, Frame, Off, Destroy, Frame},
         {"Awake", "OnEnable", "Start", "Update", "OnDisable", "OnDestroy"},
         Stage::Destroyed},
        // Never awake (hidden all along): it only hears that it goes.
        {{Hide, StartScene, Frame, Destroy, Frame}, {"OnDestroy"}, Stage::Destroyed},
        {{Destroy, Frame}, {"OnDestroy"}, Stage::Destroyed},
    };
    for (const Case& c : cases) {
        Trace trace;
        // Made anew for each row, so nothing carries over. It is declared after the trace and so
        // goes before it: a hook called while the engine is torn down would still find the trace
        // alive.
        Engine e;
        SceneObject* obj = e.CreateObject("o");
        std::shared_ptr<SceneObject> keep = obj->shared_from_this();  // to read the stage after it went
        // A plain pointer that does not keep the probe alive. The stage is read through it after
        // the last action, also in the rows where the object has been destroyed by then.
        Probe* p = obj->AddComponent<Probe>(&trace);
        std::string ops;
        for (Op op : c.ops) {
            // Collects the actions for the failure message, such as "start scene, frame, destroy
            // object". The separator is left out before the first one.
            ops += std::string(ops.empty() ? "" : ", ") + OpName(op);
            switch (op) {
                case StartScene:
                    e.StartScene();
                    break;
                case Frame:
                    e.Frame(1.f / 60.f);
                    break;
                case Off:
                    p->SetEnabled(false);
                    break;
                case On:
                    p->SetEnabled(true);
                    break;
                case Hide:
                    obj->SetActive(false);
                    break;
                case Show:
                    obj->SetActive(true);
                    break;
                case Destroy:
                    // Takes effect in a frame, not here: the row that ends right after Destroy
                    // still expects Started and no OnDisable, and the row with one more Frame
                    // expects OnDisable, OnDestroy and the stage Destroyed.
                    e.Destroy(obj);
                    break;
            }
        }
        // Compared while the engine is still alive, so the trace holds only what the actions
        // caused and nothing from its teardown.
        EXPECT_EQ(trace, c.hooks) << ops << "\n  expected hooks: " << Join(c.hooks)
                                  << "\n  actual hooks:   " << Join(trace);
        EXPECT_EQ(p->stage(), c.stage) << ops << "\n  expected stage " << StageName(c.stage) << ", was "
                                       << StageName(p->stage());
    }
}

// A component that steps the game from inside a frame.
class Stepper : public ComponentOf<Stepper> {
public:
    // Runs inside the engine's own Frame, so this call is a second Frame before the first has
    // returned.
    void Update() override { engine().Frame(1.f / 60.f); }
};

// One frame is enough, because a component gets its first Update in the same frame as its Start.
// The engine is built inside the death statement, so all of it lives in the process that is
// expected to die.
TEST(LifeCycleDeathTest, AFrameInsideAFrameStopsTheProgram) {
    EXPECT_DEATH(
        {
            Engine e;
            e.CreateObject("s")->AddComponent<Stepper>();
            e.StartScene();
            e.Frame(1.f / 60.f);
        },
        "Frame called while a frame is running");
}

// Each row gives a call and the name its message must begin with. The lambdas capture nothing,
// which lets them convert to plain function pointers; the probe comes in as an argument.
TEST(LifeCycleDeathTest, AComponentUsedAfterItsDestructionStopsTheProgram) {
    const struct {
        const char* use;
        void (*call)(Probe&);
    } uses[] = {
        {"SetEnabled", [](Probe& p) { p.SetEnabled(false); }},
        {"StartCoroutine", [](Probe& p) { p.StartCoroutine([]() -> Routine { co_return; }()); }},
        {"Invoke", [](Probe& p) { p.Invoke("Ping", 1); }},
    };
    for (auto& u : uses) {
        SCOPED_TRACE(u.use);
        // The object is held by a shared pointer across the frame that destroys it, so the call
        // reaches a component in the Destroyed stage and not freed memory. In the pattern, ".*"
        // passes over whatever the message says between the fixed words and the object's name.
        EXPECT_DEATH(
            {
                Trace trace;
                Engine e;
                SceneObject* obj = e.CreateObject("gone");
                std::shared_ptr<SceneObject> keep = obj->shared_from_this();
                Probe* p = obj->AddComponent<Probe>(&trace);
                e.StartScene();
                e.Destroy(obj);
                e.Frame(1.f / 60.f);
                u.call(*p);
            },
            std::string(u.use) + " on a destroyed component .* of \"gone\"");
    }
}

}  // namespace
