// Clips and effects move in the order their components were made, however they were switched
// off and on, and whatever a clip's event shows, hides or makes during the frame.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Animation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ParticleEffect.h"

namespace {

using Frames = std::vector<std::string>;  // per frame, the objects whose clips moved, in order

// Runs a function when its object's clip passes the moment of its "Cue" event.
class Cue : public ComponentOf<Cue> {
public:
    std::function<void()> onCue;
    bool Call(std::string_view name) override {
        if (name != "Cue") return false;
        if (onCue) onCue();
        return true;
    }
};

struct World {
    Engine e;
    std::map<std::string, SceneObject*> objects;
    std::string moved;  // this frame's
    // An object whose looping clip notes its name each time it moves; only `cued` objects have
    // the event, in the second frame.
    SceneObject* Make(const std::string& name, bool cued = false) {
        SceneObject* o = e.CreateObject(name);
        auto clip = std::make_shared<AnimationClip>();
        clip->name = "Loop";
        clip->length = 10;
        clip->loop = true;
        clip->sample = [this, name](SceneObject&, float) { moved += (moved.empty() ? "" : " ") + name; };
        if (cued) clip->events = {{0.025f, "Cue"}};
        o->AddComponent<Animation>()->clips = {clip};
        o->AddComponent<Cue>();
        objects[name] = o;
        return o;
    }
    SceneObject& operator[](const std::string& name) { return *objects.at(name); }
    void Play(const std::string& name) { objects.at(name)->GetComponent<Animation>()->Play("Loop"); }
};

std::string Join(const Frames& f) {
    std::ostringstream s;
    for (size_t i = 0; i < f.size(); ++i) s << "\n    frame " << i + 1 << ": " << (f[i].empty() ? "(none)" : f[i]);
    return s.str();
}

struct Case {
    const char* name;
    const char* cued;                    // the object whose clip has the event
    std::function<void(World&)> before;  // after the scene started, before the first frame
    std::function<void(World&)> onCue;   // in the second frame
    Frames expected;
};

TEST(ClipOrder, ClipsMoveInCreationOrderWhateverHappensDuringTheFrame) {
    auto off = [](World& w, const char* n) { w[n].GetComponent<Animation>()->SetEnabled(false); };
    auto on = [](World& w, const char* n) { w[n].GetComponent<Animation>()->SetEnabled(true); };
    const Case cases[] = {
        {"all on", "", [](World&) {}, nullptr, {"A B C", "A B C", "A B C"}},
        {"B and then C switched off and on again: still in creation order",
         "",
         [&](World& w) {
             off(w, "B");
             off(w, "C");
             on(w, "C");
             on(w, "B");
         },
         nullptr,
         {"A B C", "A B C", "A B C"}},
        {"A's object hidden and shown again",
         "",
         [](World& w) {
             w["A"].SetActive(false);
             w["A"].SetActive(true);
         },
         nullptr,
         {"A B C", "A B C", "A B C"}},
        {"A's event hides C, made after it: C stops in that frame",
         "A",
         [](World&) {},
         [](World& w) { w["C"].SetActive(false); },
         {"A B C", "A B", "A B"}},
        {"A's event shows B, made after it: B moves in that frame",
         "A",
         [](World& w) { w["B"].SetActive(false); },
         [](World& w) { w["B"].SetActive(true); },
         {"A C", "A B C", "A B C"}},
        {"C's event shows A, made before it: A moves from the next frame",
         "C",
         [](World& w) { w["A"].SetActive(false); },
         [](World& w) { w["A"].SetActive(true); },
         {"B C", "B C", "A B C"}},
        {"B's event switches A off and C off and on: A stops next frame, C moves",
         "B",
         [](World&) {},
         [&](World& w) {
             off(w, "A");
             off(w, "C");
             on(w, "C");
         },
         {"A B C", "A B C", "B C"}},
        {"A's event makes D with a clip: D moves from the next frame",
         "A",
         [](World&) {},
         [](World& w) {
             w.Make("D");
             w.Play("D");
         },
         {"A B C", "A B C", "A B C D"}},
    };
    for (const Case& c : cases) {
        World w;
        for (const char* n : {"A", "B", "C"}) w.Make(n, std::string(c.cued) == n);
        w.e.StartScene();
        for (const char* n : {"A", "B", "C"}) w.Play(n);
        if (c.onCue) w[c.cued].GetComponent<Cue>()->onCue = [&w, &c] { c.onCue(w); };
        c.before(w);
        Frames frames;
        for (int i = 0; i < 3; ++i) {
            w.moved.clear();
            w.e.Frame(1.f / 60.f);
            frames.push_back(w.moved);
        }
        EXPECT_EQ(frames, c.expected) << c.name << "\n  expected:" << Join(c.expected) << "\n  actual:" << Join(frames);
    }
}

// Effects share the clips' walk: an effect played by a clip's event moves in that frame when it
// was made after the clip, from the next frame when made before.
TEST(ClipOrder, AnEffectPlayedByAClipMovesInCreationOrder) {
    const struct {
        const char* what;
        bool effectFirst;
        float ageAfterThatFrame;
    } rows[] = {{"effect made after the clip", false, 1.f / 60.f}, {"effect made before the clip", true, 0.f}};
    for (auto& r : rows) {
        Engine e;
        ParticleEffect* burst = nullptr;
        auto makeBurst = [&] {
            burst = e.CreateObject("Burst")->AddComponent<ParticleEffect>();
            burst->lifetime = 5;
        };
        if (r.effectFirst) makeBurst();
        SceneObject* o = e.CreateObject("Clip");
        auto clip = std::make_shared<AnimationClip>();
        clip->name = "Go";
        clip->length = 1;
        clip->events = {{0.f, "Cue"}};
        o->AddComponent<Animation>()->clips = {clip};
        o->AddComponent<Cue>()->onCue = [&] { burst->Play(); };
        if (!r.effectFirst) makeBurst();
        e.StartScene();
        o->GetComponent<Animation>()->Play("Go");
        e.Frame(1.f / 60.f);
        ASSERT_FALSE(burst->particles.empty()) << r.what << ": the event never played the effect";
        EXPECT_NEAR(burst->particles[0].age, r.ageAfterThatFrame, 1e-6) << r.what;
    }
}

}  // namespace
