#pragma once

// The engine's room, engine/: the frame and its life cycle, scene objects and components,
// routines and the scheduler, tweens, animation, the camera, materials and meshes, particles,
// touch boxes, the main-thread queue and workers, and what a backend must provide. It stands on
// math/, storage/ and input/; ui/, audio/ and services/ are built on it. Only the frame itself
// (Engine.cpp) and the tweens reach up, to make and serve what the rooms above hold.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Backend.h"
#include "platform/engine/Device.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/math/Random.h"
#include "platform/storage/AppSettings.h"
#include "platform/storage/Paths.h"
#include "platform/storage/Preferences.h"

class Camera;
class Log;
class Mixer;
class Scheduler;
class TweenManager;
class Button;
class GameServices;
class RemoteSettings;
class Notifications;
class ShareSheet;
class Clipboard;
class OnlineBoard;
class ServiceScreens;

// Owns the scene and the frame. Everything runs on the thread that calls Frame.
class Engine {
public:
    explicit Engine(Backend* backend = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this run, for the few diagnostics that have no object to reach it through.
    static Engine* Current() { return current_; }

    // Scene objects.
    SceneObject* CreateObject(const std::string& name, SceneObject* parent = nullptr);
    // A stored object outside the scene, from which copies are made; never started.
    std::shared_ptr<SceneObject> CreateTemplate(const std::string& name);
    // A copy of `original` (a template or a scene object) and its children, under `parent`,
    // keeping the original's local position, rotation and scale.
    SceneObject* Instantiate(const SceneObject& original, SceneObject* parent);
    // Marks the object and its children; they go at the end of the frame.
    void Destroy(SceneObject* obj);
    const std::vector<std::shared_ptr<SceneObject>>& roots() const { return roots_; }
    // Depth first over the whole scene; the first object with this name.
    SceneObject* Find(const std::string& name) const;

    // Sends the first life-cycle calls to the scene built so far: every component is created,
    // then every active one becomes active.
    void StartScene();
    bool sceneStarted() const { return sceneStarted_; }

    // One frame; realDt is the real time since the previous frame.
    void Frame(float realDt);

    // Input from the backend (or from scripted play), handled at the next frame's input step.
    void PushEvent(const InputEvent& e) { pending_.push_back(e); }
    // Handles a pause, focus or key event at once, outside the frame.
    void Dispatch(const InputEvent& e);

    // Whether this frame may show something the last one did not: input came, a component
    // started, a routine or a delayed call ran, a tween, a clip or a particle moved, an object
    // came, went or was shown or hidden, or a redraw was asked for. A window skips drawing
    // the frames that change nothing.
    bool frameChanged() const { return frameChanged_; }
    // The screen must be drawn again although the scene did not change (the window was
    // resized or uncovered, or code outside the frame changed the scene).
    void RequestRedraw() { redrawRequested_ = true; }
    // Nothing moves and nothing waits on a clock: until an event comes, frames change nothing.
    bool AtRest() const;
    // Real seconds from now until the next frame can change something by itself, with no event
    // to start it: 0 while anything moves, until the next timed routine, delayed call or
    // preference write otherwise (a game-time wait counts as at most maxDeltaTime, since game
    // time only moves that far in one frame), infinity when nothing waits at all.
    double SecondsToNextChange() const;

    // Time.
    double time = 0;      // game time since the start, scaled
    double realtime = 0;  // real time since the start
    float deltaTime = 0;  // game time of this frame
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float maxDeltaTime = 0.1f;  // a stall never moves game time further than this in one frame
    long frameCount = 0;

    Vec2 ScreenSize() const;
    Camera* mainCamera = nullptr;
    Backend* backend = nullptr;
    Vec2 headlessScreen{1080, 1920};
    // The edges of the screen that a notch, rounded corners or a home indicator may cover, in
    // pixels: the interface keeps inside them. The backend sets them (a browser's safe area).
    struct Insets {
        float top = 0, right = 0, bottom = 0, left = 0;
    };
    Insets safeArea;

private:
    // Held on the heap, so that a file reads the header of the scheduler, the tweens, the log or
    // the mixer only when it uses one: touching the mixer rebuilds the files that play sounds,
    // not the rules. Declared where the objects were, so that they still go in the same order.
    std::unique_ptr<Scheduler> schedulerHeld_;
    std::unique_ptr<TweenManager> tweensHeld_;
    std::unique_ptr<Log> logHeld_;

public:
    Scheduler& scheduler;
    TweenManager& tweens;
    Log& log;
    Random random;
    Preferences prefs;
    AppSettings appSettings;
    Paths paths;
    Device device;
    Input input;

private:
    std::unique_ptr<Mixer> audioHeld_;

public:
    Mixer& audio;

    bool paused = false;
    bool focused = true;
    InputTap* inputTap = nullptr;  // a recorder, when the run is recorded

    // Answers of the services' own threads, run at the start of the next frame.
    MainThreadQueue mainThread;
    // The online and device services. The engine starts with its offline ones (signed out, the
    // default settings, no reminders, shares that go nowhere, a clipboard in memory); the app
    // puts the platform's real ones in place before the scene is built.
    struct Services {
        std::unique_ptr<GameServices> gameServices;
        std::unique_ptr<RemoteSettings> remoteSettings;
        std::unique_ptr<Notifications> notifications;
        std::unique_ptr<ShareSheet> shareSheet;
        std::unique_ptr<Clipboard> clipboard;
        // The online score service; null when no service is configured (the local board only).
        std::unique_ptr<OnlineBoard> onlineBoard;
        // Where the services show their screens over the game; set by the scene.
        ServiceScreens* serviceScreens = nullptr;
    };
    Services services;

    // Pointer routing state, readable by tools.
    SceneObject* pointerTarget() const { return pointerTarget_.lock().get(); }
    // Tells the components of `target` of a press, drag or release at `pe`, as a pointer that
    // took it would: for input that plays without one (the keys).
    void SendPointer(SceneObject& target, InputEvent::Type type, const PointerEvent& pe);

private:
    friend class SceneObject;
    friend class Component;
    // Component bookkeeping. Transition is the one place a component's stage changes (see
    // Component::Stage); the three below it decide which change, if any, a moment asks for.
    void RegisterComponent(Component* c);
    void UnregisterComponent(Component* c);
    void Transition(Component& c, Component::Stage to);
    void Wake(Component& c);       // its object became active
    void SwitchOn(Component& c);   // after Wake: on, if its switch is on
    void SwitchOff(Component& c);  // its object or its switch went off
    void Serve(Component& c, bool on);
    template <class F>
    void ForEachComponent(F&& f);

    void HandleInput();
    void HandleEvent(const InputEvent& e);
    void HandlePointer(const InputEvent& e);
    bool AdvanceAnimations(float dt);
    void FlushDestroyed();
    Vec3 HitPoint(Vec2 pixel) const;
    SceneObject* RaycastTouchBoxes(Vec2 pixel) const;

    static inline Engine* current_ = nullptr;
    static inline std::vector<Engine*> live_;
    std::vector<std::shared_ptr<SceneObject>> roots_;
    std::vector<Component*> components_;  // creation order; null where one was removed
    struct Served;                        // platform/engine/EngineDetail.h
    std::unique_ptr<Served> served_;
    size_t nextComponentId_ = 0;
    std::vector<std::weak_ptr<SceneObject>> toDestroy_;
    std::vector<InputEvent> pending_;
    // Reused from frame to frame, so that handling input takes no heap memory once warm: the
    // events being handled, the components a pointer event goes to, and the children an
    // activation walks, one list for each depth of the walk.
    std::vector<InputEvent> handling_;
    std::vector<Component*> pointerReceivers_;
    std::vector<std::vector<std::shared_ptr<SceneObject>>> activationScratch_;
    size_t activationDepth_ = 0;
    bool sceneStarted_ = false;
    bool inFrame_ = false;
    bool frameChanged_ = true;
    bool redrawRequested_ = true;
    bool animating_ = false;

    // The one pointer followed (multi-touch off): id and what took its press.
    int activePointer_ = -1;
    std::weak_ptr<SceneObject> pointerTarget_;
    Button* pressedButton_ = nullptr;
    std::weak_ptr<SceneObject> pressedButtonObject_;
    bool pointerOnUi_ = false;
};
