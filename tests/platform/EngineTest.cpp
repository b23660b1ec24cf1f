// The engine's contracts: life cycle, the frame's order, routines, delayed calls, destruction.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Tween.h"
#include "platform/storage/Log.h"

namespace {

// Drives an Engine frame by frame and checks what its components, routines, delayed calls and
// tweens do. Probes write each life-cycle call as "tag.Call" through this file-wide pointer, which
// the fixture aims at its own vector while a test runs. A typical test builds objects, calls
// StartScene, runs frames of 1/60 s and compares the whole trace, so a missing, extra or misplaced
// call fails it. Tests of timing use logs and flags of their own, which the routines and tweens
// reach by reference.
std::vector<std::string>* gTrace = nullptr;
// TearDown clears the pointer before the fixture's members are destroyed, so a call made while the
// engine goes down is dropped here.
void Trace(const std::string& s) {
    if (gTrace) gTrace->push_back(s);
}

class Probe : public ComponentOf<Probe> {
public:
    Probe() = default;
    explicit Probe(std::string t) : tag(std::move(t)) {}
    // Instantiate carries the tag over to the copy: the template test expects "tmpl.Awake" from
    // the copied component.
    std::string tag = "p";
    void Awake() override { Trace(tag + ".Awake"); }
    void OnEnable() override { Trace(tag + ".OnEnable"); }
    void OnDisable() override { Trace(tag + ".OnDisable"); }
    void Start() override { Trace(tag + ".Start"); }
    void Update() override { Trace(tag + ".Update"); }
    void OnDestroy() override { Trace(tag + ".OnDestroy"); }
    // The line is written before the answer is given, so a refused name leaves a trace too. Any
    // name but "Ping" returns false, which the engine reports as a missing operation.
    bool Call(std::string_view name) override {
        Trace(tag + ".Call." + std::string(name));
        return name == "Ping";
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { gTrace = &trace; }
    void TearDown() override { gTrace = nullptr; }
    void Frame() { e.Frame(1.f / 60.f); }
    Probe* Make(const std::string& tag, SceneObject* parent = nullptr) {
        return e.CreateObject(tag, parent)->AddComponent<Probe>(tag);
    }
    // Declared before the engine and so destroyed after it.
    std::vector<std::string> trace;
    Engine e;
};

// Two passes: every Awake comes before the first OnEnable, so an OnEnable may rely on the others
// being set up. The first frame does the same with Start and Update.
TEST_F(EngineTest, SceneStartCreatesEveryoneBeforeAnyoneBecomesActive) {
    Make("a");
    Make("b");
    e.StartScene();
    EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "b.Awake", "a.OnEnable", "b.OnEnable"}));
    trace.clear();
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update"}));
}

// An object hidden before the scene starts gets no calls at all, not even OnDisable. Showing it
// later runs Awake and OnEnable inside SetActive, without waiting for a frame.
TEST_F(EngineTest, InactiveObjectsWaitForTheirActivation) {
    Probe* p = Make("a");
    p->gameObject().SetActive(false);
    e.StartScene();
    Frame();
    EXPECT_TRUE(trace.empty());
    p->gameObject().SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    p->gameObject().SetActive(false);
    EXPECT_EQ(trace.back(), "a.OnDisable");
}

// Hiding the parent leaves the child's own flag on and changes only ActiveInHierarchy. The parent
// hears OnDisable first here, the reverse of the order in destruction.
TEST_F(EngineTest, ActivationFollowsTheHierarchy) {
    Probe* parent = Make("parent");
    Probe* child = Make("child", &parent->gameObject());
    e.StartScene();
    trace.clear();
    parent->gameObject().SetActive(false);
    EXPECT_FALSE(child->gameObject().ActiveInHierarchy());
    EXPECT_TRUE(child->gameObject().activeSelf());
    EXPECT_EQ(trace, (std::vector<std::string>{"parent.OnDisable", "child.OnDisable"}));
    child->gameObject().SetActive(false);
    trace.clear();
    parent->gameObject().SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent.OnEnable"}));  // the child stays off by itself
}

// A component that makes another during its update: the new one starts in the next frame.
class Spawner : public ComponentOf<Spawner> {
public:
    bool done = false;
    void Update() override {
        // Without this guard each further frame would make another "late" and add its calls to the
        // trace.
        if (done) return;
        done = true;
        engine().CreateObject("late")->AddComponent<Probe>("late");
    }
};

// Awake and OnEnable run at once, within the spawner's Update; only Start and the first Update
// wait. The spawner itself writes nothing to the trace.
TEST_F(EngineTest, SomethingMadeDuringUpdateStartsNextFrame) {
    e.CreateObject("s")->AddComponent<Spawner>();
    e.StartScene();
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    trace.clear();
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"late.Start", "late.Update"}));
}

TEST_F(EngineTest, DestructionWaitsForTheEndOfTheFrameAndTakesTheChildren) {
    Probe* parent = Make("parent");
    Probe* child = Make("child", &parent->gameObject());
    e.StartScene();
    Frame();
    // A weak reference can tell when the object is gone without keeping it alive, which a raw
    // pointer could not.
    std::weak_ptr<SceneObject> childRef = child->gameObject().Ref();
    // Called between frames, this only marks the object; the next Frame carries out the removal.
    e.Destroy(&parent->gameObject());
    EXPECT_FALSE(childRef.expired());  // still there while the frame runs
    trace.clear();
    Frame();
    EXPECT_TRUE(childRef.expired());
    // Marked objects get no more updates; children say goodbye before their parent.
    EXPECT_EQ(trace,
              (std::vector<std::string>{"child.OnDisable", "child.OnDestroy", "parent.OnDisable", "parent.OnDestroy"}));
    EXPECT_EQ(e.roots().size(), 0u);
}

// The routine keeps references to the engine and the log, not copies, so both must outlive its
// last step. The log is a local of the test, so no frame may resume the routine after the test
// returns.
Routine Steps(Engine& e, std::vector<std::string>& log) {
    log.push_back("begin@" + std::to_string(e.frameCount));
    co_await WaitForSeconds(0.1f);
    log.push_back("game@" + std::to_string(e.frameCount));
    co_await WaitForEndOfFrame{};
    log.push_back("eof@" + std::to_string(e.frameCount));
    co_await WaitForSecondsRealtime(0.05f);
    log.push_back("real@" + std::to_string(e.frameCount));
}

TEST_F(EngineTest, RoutineRunsAtOnceThenResumesOnItsWaits) {
    Probe* p = Make("a");
    e.StartScene();
    std::vector<std::string> log;
    p->StartCoroutine(Steps(e, log));
    ASSERT_EQ(log, (std::vector<std::string>{"begin@0"}));  // inside the call, before any frame
    for (int i = 0; i < 12; ++i) Frame();
    // 0.1 s is six frames of 1/60 s; the end of that same frame; then three more frames of real time.
    EXPECT_EQ(log, (std::vector<std::string>{"begin@0", "game@6", "eof@6", "real@9"}));
    // A finished routine leaves nothing behind in the scheduler.
    EXPECT_EQ(e.scheduler.PendingCount(), 0u);
}

TEST_F(EngineTest, RealTimeWaitsIgnoreTheTimeScale) {
    Probe* p = Make("a");
    e.StartScene();
    // With a scale of 0 game time stands still, so the game wait cannot end, while 0.05 s of real
    // time passes within three of the ten frames.
    e.timeScale = 0;
    std::vector<std::string> game, real;
    // Captures nothing: a coroutine lambda's captures live in the lambda object, not in the
    // coroutine, whereas its parameters are kept for as long as the routine exists.
    auto gameWait = [](std::vector<std::string>& l) -> Routine {
        co_await WaitForSeconds(0.05f);
        l.push_back("done");
    };
    auto realWait = [](std::vector<std::string>& l) -> Routine {
        co_await WaitForSecondsRealtime(0.05f);
        l.push_back("done");
    };
    p->StartCoroutine(gameWait(game));
    p->StartCoroutine(realWait(real));
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(game.empty());
    EXPECT_EQ(real.size(), 1u);
}

TEST_F(EngineTest, RoutineStopsWithItsObject) {
    Probe* p = Make("a");
    e.StartScene();
    std::vector<std::string> log;
    p->StartCoroutine(Steps(e, log));
    // The first step has already run inside StartCoroutine, hence "begin@0". Twenty frames are
    // more than the twelve that would let a surviving routine finish.
    e.Destroy(&p->gameObject());
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"begin@0"}));
    EXPECT_EQ(e.scheduler.PendingCount(), 0u);
}

TEST_F(EngineTest, DelayedCallsByName) {
    Probe* p = Make("a");
    e.StartScene();
    p->Invoke("Ping", 0.5f);
    p->Invoke("Missing", 0.1f);
    // 29 frames make about 0.483 s, just short of the 0.5 s for "Ping"; the 30th reaches it.
    // "Missing" fell due long before, at 0.1 s.
    for (int i = 0; i < 29; ++i) Frame();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "a.Call.Ping"), 0);
    EXPECT_TRUE(e.log.Contains("Invoke: no operation named Missing"));
    Frame();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "a.Call.Ping"), 1);
}

TEST_F(EngineTest, StallsCapGameTimeOnly) {
    e.StartScene();
    // This is the engine's first frame, so both clocks start from zero and their totals equal this
    // one step: capped for game time, the full 5 s for real time.
    e.Frame(5.f);
    EXPECT_FLOAT_EQ(e.deltaTime, e.maxDeltaTime);
    EXPECT_NEAR(e.time, e.maxDeltaTime, 1e-6);
    EXPECT_FLOAT_EQ(e.unscaledDeltaTime, 5.f);
    EXPECT_NEAR(e.realtime, 5.0, 1e-6);
}

// After a stall, waits of real time end on time and waits of game time keep the game's pace;
// the same for tweens.
TEST_F(EngineTest, AStallEndsRealTimeWaitsButNotGameTimeOnes) {
    Probe* p = Make("a");
    e.StartScene();
    Frame();
    auto wait = [](bool realTime, float seconds, bool& done) -> Routine {
        if (realTime)
            co_await WaitForSecondsRealtime(seconds);
        else
            co_await WaitForSeconds(seconds);
        done = true;
    };
    const struct {
        const char* what;
        bool realTime;
        float seconds;
        // The two game-time rows bracket the cap: the stall must advance game time by at least 0.1
        // s but by less than 1 s.
        bool endsInTheStall;
    } rows[] = {
        {"real-time wait of 0.03 s", true, 0.03f, true}, {"real-time wait of 0.9 s", true, 0.9f, true},
        {"real-time wait of 1 s", true, 1.f, true},      {"game-time wait of 0.1 s", false, 0.1f, true},
        {"game-time wait of 1 s", false, 1.f, false},
    };
    // Plain arrays, so each element keeps its address while the routines and callbacks hold
    // references to it. The 1 s game-time wait is still pending at the end, so no frame may run
    // once these are gone.
    bool routineDone[std::size(rows)] = {}, tweenDone[std::size(rows)] = {};
    for (size_t i = 0; i < std::size(rows); ++i) {
        p->StartCoroutine(wait(rows[i].realTime, rows[i].seconds, routineDone[i]));
        // All five tweens move the same object at once; only their completion is checked, not
        // where it ends up. SetUpdate(true) makes a tween count real time.
        e.tweens.LocalMove(p->gameObject(), {1, 0, 0}, rows[i].seconds)
            ->SetUpdate(rows[i].realTime)
            ->OnComplete([&tweenDone, i] { tweenDone[i] = true; });
    }
    e.Frame(1.5f);  // a stall of a second and a half
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(routineDone[i], rows[i].endsInTheStall)
            << rows[i].what << ": routine expected " << (rows[i].endsInTheStall ? "done" : "waiting");
        EXPECT_EQ(tweenDone[i], rows[i].endsInTheStall)
            << rows[i].what << ": tween expected " << (rows[i].endsInTheStall ? "done" : "running");
    }
}

TEST_F(EngineTest, InstantiateCopiesATemplateWithItsChildren) {
    auto tmpl = e.CreateTemplate("T");
    tmpl->localPosition = {1, 2, 3};
    tmpl->AddComponent<Probe>("tmpl");
    // Made under the template, the child belongs to it and stays out of the scene's start as well.
    // Its switched-off flag is copied, as the check on the copy's child shows.
    SceneObject* kid = e.CreateObject("Kid", tmpl.get());
    kid->SetActive(false);
    e.StartScene();
    EXPECT_TRUE(trace.empty());  // templates never start
    SceneObject* parent = e.CreateObject("Parent");
    parent->localPosition = {10, 0, 0};
    // The scene has already started, so the copy's Awake and OnEnable run inside this call. It
    // keeps the template's local position, and under the parent at x = 10 its world x is 10 + 1 =
    // 11.
    SceneObject* copy = e.Instantiate(*tmpl, parent);
    EXPECT_EQ(copy->localPosition, (Vec3{1, 2, 3}));
    EXPECT_EQ(copy->WorldPosition(), (Vec3{11, 2, 3}));
    ASSERT_EQ(copy->childCount(), 1u);
    EXPECT_FALSE(copy->GetChild(0)->activeSelf());
    EXPECT_EQ(trace, (std::vector<std::string>{"tmpl.Awake", "tmpl.OnEnable"}));
    EXPECT_NE(copy->GetComponent<Probe>(), tmpl->GetComponent<Probe>());
}

// The nested X lies two levels down but under the first root, so depth-first search meets it
// before the second root. A search level by level would return the other X.
TEST_F(EngineTest, FindIsDepthFirstFromTheRoots) {
    SceneObject* a = e.CreateObject("A");
    SceneObject* deep = e.CreateObject("X", e.CreateObject("B", a));
    SceneObject* later = e.CreateObject("X");
    EXPECT_EQ(e.Find("X"), deep);
    EXPECT_NE(e.Find("X"), later);
    EXPECT_EQ(a->FindDescendant("B")->FindDescendant("X"), deep);
}

// Setting the world position must undo the parent's shift, turn and scale. The offset from the
// parent is (-4, 2, 7); at half scale the local y becomes 4, and the quarter turn about y
// exchanges the roles of x and z. The tolerance allows for rounding.
TEST_F(EngineTest, WorldAndLocalTransformsRoundTrip) {
    SceneObject* parent = e.CreateObject("P");
    parent->localPosition = {5, 0, -4};
    parent->localScale = {0.5f, 0.5f, 0.5f};
    parent->localRotation = Quat::Euler(0, 90, 0);
    SceneObject* child = e.CreateObject("C", parent);
    child->SetWorldPosition({1, 2, 3});
    Vec3 back = child->WorldPosition();
    EXPECT_NEAR(back.x, 1, 1e-4);
    EXPECT_NEAR(back.y, 2, 1e-4);
    EXPECT_NEAR(back.z, 3, 1e-4);
}

}  // namespace
