// Pointer routing: the nearest touch box under the ray takes the press (of overlapping ones,
// the one whose middle is nearer); the interface comes first; one pointer at a time; every
// event carries the ground point under the pointer.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TouchBox.h"
#include "platform/ui/Ui.h"

namespace {

struct Hits {
    std::vector<std::string> events;
    std::vector<Vec3> points;
};

class Catcher : public ComponentOf<Catcher> {
public:
    Hits* hits = nullptr;
    void OnPointerDown(const PointerEvent& e) override { Note("down", e); }
    void OnDrag(const PointerEvent& e) override { Note("drag", e); }
    void OnPointerUp(const PointerEvent& e) override { Note("up", e); }
    void Note(const char* what, const PointerEvent& e) {
        hits->events.push_back(gameObject().name + ":" + what);
        hits->points.push_back(e.worldPoint);
    }
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject* cam = e.CreateObject("Camera");
        auto* c = cam->AddComponent<Camera>();
        c->orthographicSize = 10;
        cam->localRotation = Quat::Euler(60, 0, 0);
        cam->localPosition = Vec3{0, 0, 0} - c->Forward() * 30.f;
        e.mainCamera = c;
        e.CreateObject("Ground")->AddComponent<HitPlane>();
    }
    SceneObject* Box(const std::string& name, Vec3 pos, float height = 1) {
        SceneObject* o = e.CreateObject(name);
        o->localPosition = pos;
        auto* b = o->AddComponent<TouchBox>();
        b->size = {2, height, 2};
        o->AddComponent<Catcher>()->hits = &hits;
        return o;
    }
    Vec2 Pixel(Vec3 w) { return e.mainCamera->WorldToScreenPoint(w, e.ScreenSize()); }
    void Send(InputEvent::Type t, Vec3 w, int id = 0) {
        e.PushEvent(InputEvent::Pointer(t, Pixel(w), id));
        e.Frame(1.f / 60.f);
    }
    Engine e;
    Hits hits;
};

TEST_F(InputTest, PressGoesToTheBoxUnderThePointerAndFollowsItToTheRelease) {
    Box("left", {-4, 0, 0});
    Box("right", {4, 0, 0});
    e.StartScene();
    Send(InputEvent::Type::PointerDown, {4, 0, 0});
    Send(InputEvent::Type::PointerMove, {-4, 0, 3});  // dragged over the other box: still the first
    Send(InputEvent::Type::PointerUp, {-4, 0, 3});
    EXPECT_EQ(hits.events, (std::vector<std::string>{"right:down", "right:drag", "right:up"}));
    // The world point is where the ray meets the ground, whatever it passes through first.
    EXPECT_NEAR(hits.points[1].x, -4, 1e-3);
    EXPECT_NEAR(hits.points[1].y, 0, 1e-3);
    EXPECT_NEAR(hits.points[1].z, 3, 1e-3);
}

// A box shrunk to nothing (a piece at the first moment of its grow) covers nothing: a press
// elsewhere or right on it goes to what is really there.
TEST_F(InputTest, ABoxOfZeroScaleTakesNoPress) {
    const struct {
        const char* what;
        Vec3 scale;
    } rows[] = {{"zero on every axis", {0, 0, 0}}, {"zero in x only", {0, 1, 1}}, {"zero in y only", {1, 0, 1}}};
    for (auto& r : rows) {
        hits = {};
        SceneObject* gone = Box("gone", {0, 0, 0});
        gone->localScale = r.scale;
        Box("real", {6, 0, 0});
        e.StartScene();
        Send(InputEvent::Type::PointerDown, {6, 0, 0});
        Send(InputEvent::Type::PointerUp, {6, 0, 0});
        Send(InputEvent::Type::PointerDown, {0, 0, 0});
        Send(InputEvent::Type::PointerUp, {0, 0, 0});
        EXPECT_EQ(hits.events, (std::vector<std::string>{"real:down", "real:up"})) << r.what;
        e.Destroy(gone);
        e.Destroy(e.Find("real"));
        e.Frame(1.f / 60.f);
    }
}

TEST_F(InputTest, TheNearestBoxAlongTheRayWins) {
    // A tall box in front of a flat one: the camera looks down toward +z, so the box nearer the
    // camera is the one at lower z, raised.
    Box("far", {0, 0, 0}, 0.2f);
    Box("near", {0, 3, -1.7f}, 0.2f);
    e.StartScene();
    // The ray through the ground point (0, 0, 0) passes (0, 3, -1.73) first.
    Send(InputEvent::Type::PointerDown, {0, 0, 0});
    ASSERT_FALSE(hits.events.empty());
    EXPECT_EQ(hits.events[0], "near:down");
}

// Boxes side by side whose edges overlap, at the same depth: a press in the shared strip goes
// to the box whose middle is nearer, whichever was made first.
TEST_F(InputTest, InTheOverlapOfTwoBoxesTheNearerMiddleWins) {
    Box("left", {0, 0, 0});      // x from -1 to 1
    Box("right", {1.6f, 0, 0});  // x from 0.6 to 2.6: the strip 0.6 to 1 is in both
    e.StartScene();
    const struct {
        float x;
        const char* takes;
    } rows[] = {{0.5f, "left:down"}, {0.7f, "left:down"}, {0.9f, "right:down"}, {1.1f, "right:down"}};
    for (auto& r : rows) {
        hits = {};
        Send(InputEvent::Type::PointerDown, {r.x, 0.5f, 0});
        Send(InputEvent::Type::PointerUp, {r.x, 0.5f, 0});
        ASSERT_FALSE(hits.events.empty()) << "press at x " << r.x << ": no box took it";
        EXPECT_EQ(hits.events[0], r.takes) << "press at x " << r.x;
    }
}

// Two boxes in the same place: the one made first takes the press, whenever either was last
// switched on; one switched off or hidden leaves it to the other.
TEST_F(InputTest, OfTwoBoxesInOnePlaceTheFirstMadeTakesThePress) {
    const struct {
        const char* what;
        void (*change)(SceneObject& first, SceneObject& second);
        const char* takes;
    } rows[] = {
        {"both on", [](SceneObject&, SceneObject&) {}, "first:down"},
        {"the first switched off and on again",
         [](SceneObject& f, SceneObject&) {
             f.GetComponent<TouchBox>()->SetEnabled(false);
             f.GetComponent<TouchBox>()->SetEnabled(true);
         },
         "first:down"},
        {"the first hidden and shown again",
         [](SceneObject& f, SceneObject&) {
             f.SetActive(false);
             f.SetActive(true);
         },
         "first:down"},
        {"the first switched off", [](SceneObject& f, SceneObject&) { f.GetComponent<TouchBox>()->SetEnabled(false); },
         "second:down"},
        {"the first hidden", [](SceneObject& f, SceneObject&) { f.SetActive(false); }, "second:down"},
        {"the second switched off and on again, then the first hidden",
         [](SceneObject& f, SceneObject& s) {
             s.GetComponent<TouchBox>()->SetEnabled(false);
             s.GetComponent<TouchBox>()->SetEnabled(true);
             f.SetActive(false);
         },
         "second:down"},
    };
    e.StartScene();
    for (auto& r : rows) {
        hits = {};
        SceneObject* first = Box("first", {0, 0, 0});
        SceneObject* second = Box("second", {0, 0, 0});
        r.change(*first, *second);
        Send(InputEvent::Type::PointerDown, {0, 0, 0});
        Send(InputEvent::Type::PointerUp, {0, 0, 0});
        ASSERT_FALSE(hits.events.empty()) << r.what << ": no box took the press";
        EXPECT_EQ(hits.events[0], r.takes) << r.what;
        e.Destroy(first);
        e.Destroy(second);
        e.Frame(1.f / 60.f);
    }
}

TEST_F(InputTest, MissesAndInactiveBoxesTakeNothing) {
    SceneObject* off = Box("off", {0, 0, 0});
    off->SetActive(false);
    e.StartScene();
    Send(InputEvent::Type::PointerDown, {0, 0, 0});
    Send(InputEvent::Type::PointerUp, {0, 0, 0});
    Send(InputEvent::Type::PointerDown, {9, 0, 9});
    EXPECT_TRUE(hits.events.empty());
}

TEST_F(InputTest, WithMultiTouchOffASecondFingerIsIgnored) {
    Box("a", {-4, 0, 0});
    Box("b", {4, 0, 0});
    e.StartScene();
    e.input.multiTouchEnabled = false;
    Send(InputEvent::Type::PointerDown, {-4, 0, 0}, 0);
    Send(InputEvent::Type::PointerDown, {4, 0, 0}, 1);
    Send(InputEvent::Type::PointerMove, {4, 0, 1}, 1);
    Send(InputEvent::Type::PointerUp, {4, 0, 1}, 1);
    Send(InputEvent::Type::PointerUp, {-4, 0, 0}, 0);
    EXPECT_EQ(hits.events, (std::vector<std::string>{"a:down", "a:up"}));
}

TEST_F(InputTest, TheInterfaceCatchesPressesFirst) {
    Box("piece", {0, 0, 0});
    SceneObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* btnObj = e.CreateObject("Button", canvas);
    btnObj->AddComponent<RectTransform>()->sizeDelta = {400, 400};  // centred on the screen
    btnObj->AddComponent<Image>();
    int clicks = 0;
    btnObj->AddComponent<Button>()->AddListener([&] { ++clicks; });
    e.StartScene();
    Vec2 centre = e.ScreenSize() * 0.5f;
    e.PushEvent(InputEvent::PointerDown(centre));
    e.Frame(1.f / 60.f);
    EXPECT_TRUE(btnObj->GetComponent<Button>()->pressed);
    e.PushEvent(InputEvent::PointerUp(centre));
    e.Frame(1.f / 60.f);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(hits.events.empty());
    // Pressed on the button but released elsewhere: no click.
    e.PushEvent(InputEvent::PointerDown(centre));
    e.PushEvent(InputEvent::PointerMove({5, 5}));
    e.PushEvent(InputEvent::PointerUp({5, 5}));
    e.Frame(1.f / 60.f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, KeysCountOnTheFrameTheyGoDown) {
    e.StartScene();
    e.PushEvent(InputEvent::KeyDown(Key::S));
    e.Frame(1.f / 60.f);
    EXPECT_TRUE(e.input.GetKeyDown(Key::S));
    EXPECT_FALSE(e.input.GetKeyDown(Key::L));
    e.Frame(1.f / 60.f);
    EXPECT_FALSE(e.input.GetKeyDown(Key::S));
}

// A pointer event of a kind that is no pointer's is a programmer error, caught where it is made.
TEST(InputEventDeathTest, APointerEventIsAPressAMoveOrARelease) {
    for (auto type : {InputEvent::Type::KeyDown, InputEvent::Type::Pause, InputEvent::Type::Quit})
        EXPECT_DEATH(InputEvent::Pointer(type, {1, 2}), "not a pointer event") << "type " << int(type);
}

}  // namespace
