/*
 * Scene nodes keep their tree, their transform and whether they are active, and tell the engine
 * when a change reaches their components. A change of switch or parent compares activation before
 * and after, and walks the subtree only when it differs. Each such change moves one count shared
 * by all objects, which makes every kept activation answer stale. Points pass between local and
 * world space by recursion through the parents.
 */
#include "platform/engine/SceneObject.h"

#include <algorithm>

#include "platform/engine/Engine.h"

SceneObject::SceneObject(Engine& engine, std::string name_) : name(std::move(name_)), engine_(&engine) {}

SceneObject::~SceneObject() {
    // Children go first; components after, so a component never outlives its object's data.
    children_.clear();
    // The engine keeps raw pointers to components, so each is unregistered before it is freed.
    for (auto& c : components_) engine_->UnregisterComponent(c.get());
    components_.clear();
}

bool SceneObject::WalkActive() const {
    // Starting from inScene_ makes a template inactive whatever its switches say; the walk stops
    // at the first ancestor that is off.
    bool active = inScene_;
    for (const SceneObject* o = this; o && active; o = o->parent_) active = o->activeSelf_;
    activeVersion_ = hierarchyVersion_;
    activeKept_ = active;
    return active;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    engine_->RequestRedraw();
    // Asked before the switch moves: under an inactive parent both answers are false, and no
    // component is told.
    bool was = ActiveInHierarchy();
    activeSelf_ = active;
    HierarchyChanged();
    bool now = ActiveInHierarchy();
    if (was != now) PropagateActivation(now);
}

void SceneObject::PropagateActivation(bool nowActive) {
    if (!engine_->sceneStarted() || !inScene_) return;
    // A handler may add components or children: those there now are told. Components are
    // never taken off an object, so the first n stay in place; the children may move, so they
    // are walked from a copy, kept by the engine per depth so that it is made only once.
    const size_t n = components_.size();
    if (nowActive) {
        // All go through Wake before any is switched on, so a component switched on finds its
        // siblings already woken.
        for (size_t i = 0; i < n; ++i) engine_->Wake(*components_[i]);
        for (size_t i = 0; i < n; ++i) engine_->SwitchOn(*components_[i]);
    } else {
        for (size_t i = 0; i < n; ++i) engine_->SwitchOff(*components_[i]);
    }
    if (children_.empty()) return;
    auto& scratch = engine_->activationScratch_;
    size_t depth = engine_->activationDepth_++;
    if (scratch.size() <= depth) scratch.resize(depth + 1);
    scratch[depth].assign(children_.begin(), children_.end());
    // Indexed afresh each time, since a deeper walk may resize the outer list and move the inner
    // ones.
    for (size_t i = 0; i < scratch[depth].size(); ++i) {
        SceneObject* ch = scratch[depth][i].get();
        // A handler may have switched this child off or moved it away since the copy was made.
        if (ch->activeSelf_ && ch->parent_ == this) ch->PropagateActivation(nowActive);
    }
    scratch[depth].clear();
    --engine_->activationDepth_;
}

SceneObject* SceneObject::GetChild(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    Vec3 world = WorldPosition();
    bool was = ActiveInHierarchy();
    // Keeps the object alive while neither the old list nor the new one holds it.
    std::shared_ptr<SceneObject> self = shared_from_this();
    auto& from = parent_ ? parent_->children_ : engine_->roots_;
    from.erase(std::remove(from.begin(), from.end(), self), from.end());
    parent_ = newParent;
    HierarchyChanged();
    (newParent ? newParent->children_ : engine_->roots_).push_back(self);
    if (worldPositionStays) SetWorldPosition(world);
    bool now = ActiveInHierarchy();
    if (was != now) PropagateActivation(now);
}

SceneObject* SceneObject::FindDescendant(const std::string& childName) {
    for (auto& ch : children_) {
        if (ch->name == childName) return ch.get();
        if (auto* found = ch->FindDescendant(childName)) return found;
    }
    return nullptr;
}

Quat SceneObject::WorldRotation() const { return parent_ ? parent_->WorldRotation() * localRotation : localRotation; }

Vec3 SceneObject::LossyScale() const { return parent_ ? parent_->LossyScale().Scaled(localScale) : localScale; }

// Scale, then rotation, then position, then the same in each parent: unrotated at x 5 with scale
// 2, local x 1 gives 7.
Vec3 SceneObject::TransformPoint(Vec3 local) const {
    Vec3 own = localRotation.Rotate(local.Scaled(localScale)) + localPosition;
    return parent_ ? parent_->TransformPoint(own) : own;
}

static float SafeDiv(float a, float b) { return b != 0 ? a / b : 0; }

// Undoes the parents first, from the root down, then this object's steps in reverse: 7 less 5 is
// 2, divided by 2 is 1. An axis scaled to zero gives 0.
Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vec3 r = localRotation.Inverse().Rotate(inParent - localPosition);
    return {SafeDiv(r.x, localScale.x), SafeDiv(r.y, localScale.y), SafeDiv(r.z, localScale.z)};
}

Vec3 SceneObject::WorldPosition() const { return parent_ ? parent_->TransformPoint(localPosition) : localPosition; }

void SceneObject::SetWorldPosition(Vec3 world) {
    localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

bool SceneObject::SendMessage(std::string_view method) {
    // The components there now are asked; they are never taken off, so the first n stay.
    bool any = false;
    const size_t n = components_.size();
    // Call stands before the or, so a component is asked even when an earlier one has answered.
    for (size_t i = 0; i < n; ++i) any = components_[i]->Call(method) || any;
    return any;
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    if (!inScene_) return;
    engine_->RegisterComponent(raw);
    if (engine_->sceneStarted() && ActiveInHierarchy()) {
        engine_->Wake(*raw);
        engine_->SwitchOn(*raw);
    }
}

void SceneObject::MarkDestroyed() {
    destroyed_ = true;
    for (auto& ch : children_) ch->MarkDestroyed();
}
