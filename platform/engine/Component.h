#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/math/Math.h"

class Engine;
class SceneObject;
class Component;
struct Routine;

// Where the pointer is: the pixel on the screen and the world point under it.
struct PointerEvent {
    Vec2 screen;
    Vec3 worldPoint;
};

// Maps the objects and components of a template to those of its copy, so that a copied
// component can point at the copy's parts instead of the template's.
struct CloneMap {
    std::unordered_map<const SceneObject*, SceneObject*> objects;
    std::unordered_map<const Component*, Component*> components;
    template <class T>
    T* Map(T* original) const {
        if (!original) return nullptr;
        auto it = components.find(original);
        return it == components.end() ? original : static_cast<T*>(it->second);
    }
    SceneObject* MapObject(SceneObject* original) const {
        if (!original) return nullptr;
        auto it = objects.find(original);
        return it == objects.end() ? original : it->second;
    }
};

// A behaviour attached to a scene object. The engine calls the life-cycle hooks at fixed
// moments of the frame (see Engine::Frame).
class Component {
public:
    // Where a component is in its life. Every change goes through one function of the engine,
    // which sends the hook that goes with it:
    //   Created -> Awake      Awake()      its object became active in a started scene
    //   Awake -> Enabled      OnEnable()   switched on (enabled, object active)
    //   Enabled -> Awake      OnDisable()  switched off before it started
    //   Enabled -> Started    Start()      the first frame it is on
    //   Started -> Disabled   OnDisable()  switched off after it started
    //   Disabled -> Started   OnEnable()   on again; it does not start twice
    //   Created, Awake or Disabled -> Destroyed   OnDestroy()  (a component that is on is
    //                                             switched off first)
    // Any other change is a programmer error and stops the program.
    enum class Stage : unsigned char { Created, Awake, Enabled, Started, Disabled, Destroyed };

    Component() = default;
    // Copies carry the fields only; a copy belongs to no object until it is attached.
    Component(const Component& other) : enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    SceneObject& gameObject() const { return *owner_; }
    Engine& engine() const;
    bool HasOwner() const { return owner_ != nullptr; }
    Stage stage() const { return stage_; }

    // Life cycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    // A class without an Update of its own gets this one once, and is not called again.
    virtual void Update() { updates_ = false; }
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnDestroy() {}

    // Pointer events, sent to the components of the object whose touch box took the press.
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}

    // Operations reachable by name: delayed calls and animation events. Returns false for a
    // name the component does not have.
    virtual bool Call(std::string_view /*name*/) { return false; }

    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual void RemapReferences(const CloneMap&) {}

    // Timed routines and delayed calls run on this component's object and end with it.
    void StartCoroutine(Routine routine);
    void StopAllCoroutines();
    void Invoke(const std::string& name, float seconds);
    void CancelInvoke();

    // The component's own switch. Switching it off sends OnDisable, on again OnEnable (while
    // its object is active in a started scene).
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);

private:
    friend class SceneObject;
    friend class Engine;
    // Stops the program when the component has been destroyed: `what` is the use.
    void CheckAlive(const char* what) const;
    SceneObject* owner_ = nullptr;
    Stage stage_ = Stage::Created;
    bool enabled_ = true;
    bool updates_ = true;  // false once the empty Update has run: nothing to call per frame
    size_t id_ = 0;        // creation order
};

// Gives a component its copy operation.
template <class T>
class ComponentOf : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
};
