// A window at rest sleeps until its next event or until the next thing that waits on a clock:
// the engine says how long that is.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"

namespace {

class Sleeper : public ComponentOf<Sleeper> {
public:
    std::function<void(Sleeper&)> onStart;
    void Start() override {
        if (onStart) onStart(*this);
    }
    bool Call(std::string_view) override { return true; }
};

Routine RealWait(float seconds) { co_await WaitForSecondsRealtime(seconds); }
Routine GameWait(float seconds) { co_await WaitForSeconds(seconds); }

TEST(Rest, TheEngineSaysHowLongNothingCanChangeByItself) {
    const double never = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::function<void(Engine&, Sleeper&)> setUp;
        double expected;  // seconds of real time after the settling frames
    } cases[] = {
        {"nothing waits", [](Engine&, Sleeper&) {}, never},
        {"a real-time wait of 3 s", [](Engine&, Sleeper& s) { s.StartCoroutine(RealWait(3)); }, 3},
        // Game time moves at most maxDeltaTime a frame: the loop looks again that soon.
        {"a game-time wait of 2 s", [](Engine&, Sleeper& s) { s.StartCoroutine(GameWait(2)); }, 0.1},
        {"a delayed call in 0.05 s", [](Engine&, Sleeper& s) { s.Invoke("Later", 0.05f); }, 0.05},
        {"a preference not yet written", [](Engine& e, Sleeper&) { e.prefs.SetInt("Music", 0); },
         Preferences::kWriteDelay},
        {"a redraw asked for", [](Engine& e, Sleeper&) { e.RequestRedraw(); }, 0},
        {"an event waiting", [](Engine& e, Sleeper&) { e.PushEvent(InputEvent::Focused(true)); }, 0},
    };
    for (const Case& c : cases) {
        Engine e;
        Sleeper* s = e.CreateObject("sleeper")->AddComponent<Sleeper>();
        e.StartScene();
        for (int i = 0; i < 3; ++i) e.Frame(0.f);  // the start's own changes are drawn
        c.setUp(e, *s);
        const double got = e.SecondsToNextChange();
        if (c.expected == never)
            EXPECT_EQ(got, never) << c.what;
        else
            EXPECT_NEAR(got, c.expected, 1e-4) << c.what;
    }
}

}  // namespace
