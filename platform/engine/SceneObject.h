#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/math/Math.h"

class Engine;

// A node of the scene: a name, its own activation, a transform relative to its parent,
// children and components. Objects are owned by their parent (roots by the engine).
class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    SceneObject(Engine& engine, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;

    Engine& engine() const { return *engine_; }

    // Activation.
    bool activeSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeVersion_ == hierarchyVersion_ ? activeKept_ : WalkActive(); }
    void SetActive(bool active);

    // Hierarchy.
    SceneObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    SceneObject* GetChild(size_t index) const;
    void SetParent(SceneObject* newParent, bool worldPositionStays = false);
    const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
    SceneObject* FindDescendant(const std::string& childName);  // depth first
    bool IsDestroyed() const { return destroyed_; }
    std::weak_ptr<SceneObject> Ref() { return weak_from_this(); }

    // Transform.
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale = Vec3::One();
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 world);
    Quat WorldRotation() const;
    Vec3 LossyScale() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Calls the named operation on every component that has it; true when one had it.
    bool SendMessage(std::string_view method);

private:
    friend class Engine;
    void Attach(std::unique_ptr<Component> c);
    void PropagateActivation(bool nowActive);
    bool WalkActive() const;
    void MarkDestroyed();
    // Every frame asks many objects whether they are active in the hierarchy, each answer a walk
    // up to the root: the answer is kept until any object's activation, parent or place in the
    // scene changes, which moves this count on.
    static inline unsigned long long hierarchyVersion_ = 0;
    static void HierarchyChanged() { ++hierarchyVersion_; }
    mutable unsigned long long activeVersion_ = ~0ULL;
    mutable bool activeKept_ = false;

    Engine* engine_;
    SceneObject* parent_ = nullptr;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool inScene_ = true;  // false for templates and their children
    std::vector<std::shared_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

using ObjRef = std::weak_ptr<SceneObject>;
