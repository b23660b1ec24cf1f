#include "platform/input/Clipboard.h"
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>

#include "platform/audio/Audio.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Camera.h"
#include "platform/engine/EngineDetail.h"
#include "platform/engine/ParticleEffect.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/TouchBox.h"
#include "platform/engine/Tween.h"
#include "platform/math/Check.h"
#include "platform/services/OfflineGameServices.h"
#include "platform/services/OfflineNotifications.h"
#include "platform/services/OfflineRemoteSettings.h"
#include "platform/services/OfflineShareSheet.h"
#include "platform/services/OnlineBoard.h"
#include "platform/storage/Log.h"
#include "platform/ui/Ui.h"

namespace {
const char* StageName(Component::Stage s) {
    switch (s) {
        case Component::Stage::Created:
            return "Created";
        case Component::Stage::Awake:
            return "Awake";
        case Component::Stage::Enabled:
            return "Enabled";
        case Component::Stage::Started:
            return "Started";
        case Component::Stage::Disabled:
            return "Disabled";
        case Component::Stage::Destroyed:
            return "Destroyed";
    }
    return "?";
}
}  // namespace

Engine::Engine(Backend* backend_)
    : backend(backend_),
      schedulerHeld_(std::make_unique<Scheduler>(*this)),
      tweensHeld_(std::make_unique<TweenManager>()),
      logHeld_(std::make_unique<Log>()),
      scheduler(*schedulerHeld_),
      tweens(*tweensHeld_),
      log(*logHeld_),
      audioHeld_(std::make_unique<Mixer>()),
      audio(*audioHeld_),
      served_(std::make_unique<Served>()) {
    services.gameServices = std::make_unique<OfflineGameServices>(mainThread);
    services.remoteSettings = std::make_unique<OfflineRemoteSettings>();
    services.notifications = std::make_unique<OfflineNotifications>();
    services.shareSheet = std::make_unique<OfflineShareSheet>();
    services.clipboard = std::make_unique<MemoryClipboard>();
    live_.push_back(this);
    current_ = this;
}

Engine::~Engine() {
    // The scene ends: every component gets its last calls, then the objects go before the
    // services they use.
    for (auto& root : roots_) Destroy(root.get());
    FlushDestroyed();
    roots_.clear();
    prefs.Flush();
    // A short-lived engine hands the role back to the newest one still alive.
    std::erase(live_, this);
    current_ = live_.empty() ? nullptr : live_.back();
}

SceneObject* Engine::CreateObject(const std::string& name, SceneObject* parent) {
    auto obj = std::make_shared<SceneObject>(*this, name);
    obj->parent_ = parent;
    obj->inScene_ = parent ? parent->inScene_ : true;
    SceneObject::HierarchyChanged();
    (parent ? parent->children_ : roots_).push_back(obj);
    redrawRequested_ = true;
    return obj.get();
}

std::shared_ptr<SceneObject> Engine::CreateTemplate(const std::string& name) {
    auto obj = std::make_shared<SceneObject>(*this, name);
    obj->inScene_ = false;
    SceneObject::HierarchyChanged();
    return obj;
}

namespace {
std::shared_ptr<SceneObject> CloneTree(Engine& engine, const SceneObject& src, CloneMap& map,
                                       std::vector<SceneObject*>& made) {
    auto o = std::make_shared<SceneObject>(engine, src.name);
    o->localPosition = src.localPosition;
    o->localRotation = src.localRotation;
    o->localScale = src.localScale;
    map.objects[&src] = o.get();
    made.push_back(o.get());
    return o;
}
}  // namespace

SceneObject* Engine::Instantiate(const SceneObject& original, SceneObject* parent) {
    CloneMap map;
    std::vector<SceneObject*> made;
    // Copy the tree without attaching it, so that no life-cycle call sees half a copy.
    std::function<std::shared_ptr<SceneObject>(const SceneObject&, SceneObject*)> copy = [&](const SceneObject& src,
                                                                                             SceneObject* into) {
        auto o = CloneTree(*this, src, map, made);
        o->activeSelf_ = src.activeSelf_;
        o->parent_ = into;
        o->inScene_ = false;
        SceneObject::HierarchyChanged();
        for (auto& c : src.components_) {
            auto cc = c->Clone();
            cc->owner_ = o.get();
            map.components[c.get()] = cc.get();
            o->components_.push_back(std::move(cc));
        }
        for (auto& ch : src.children_) o->children_.push_back(copy(*ch, o.get()));
        return o;
    };
    auto root = copy(original, parent);
    for (auto* o : made)
        for (auto& c : o->components_) c->RemapReferences(map);
    (parent ? parent->children_ : roots_).push_back(root);
    redrawRequested_ = true;
    bool inScene = parent ? parent->inScene_ : true;
    for (auto* o : made) o->inScene_ = inScene;
    SceneObject::HierarchyChanged();
    if (!inScene) return root.get();
    for (auto* o : made)
        for (auto& c : o->components_) RegisterComponent(c.get());
    if (sceneStarted_) {
        for (auto* o : made)
            if (o->ActiveInHierarchy())
                for (auto& c : o->components_) Wake(*c);
        for (auto* o : made)
            if (o->ActiveInHierarchy())
                for (auto& c : o->components_) SwitchOn(*c);
    }
    return root.get();
}

void Engine::Destroy(SceneObject* obj) {
    if (!obj || obj->destroyed_) return;
    obj->MarkDestroyed();
    redrawRequested_ = true;
    toDestroy_.push_back(obj->Ref());
}

SceneObject* Engine::Find(const std::string& name) const {
    for (auto& r : roots_) {
        if (r->name == name) return r.get();
        if (auto* f = r->FindDescendant(name)) return f;
    }
    return nullptr;
}

void Engine::RegisterComponent(Component* c) {
    c->id_ = nextComponentId_++;
    redrawRequested_ = true;
    components_.push_back(c);
    if (auto* plane = dynamic_cast<HitPlane*>(c)) served_->hitPlanes.Add(c->id_, plane);
}

void Engine::UnregisterComponent(Component* c) {
    // Leave a hole: the lists may be walked right now. Holes are removed at the end of frame.
    for (auto& slot : components_)
        if (slot == c) slot = nullptr;
    Serve(*c, false);
    served_->hitPlanes.Remove(c->id_);
}

void Engine::Serve(Component& c, bool on) {
    if (auto* box = dynamic_cast<TouchBox*>(&c)) {
        if (on)
            served_->touchBoxes.Add(c.id_, box);
        else
            served_->touchBoxes.Remove(c.id_);
        return;
    }
    const bool clip = dynamic_cast<Animation*>(&c) != nullptr;
    if (!clip && !dynamic_cast<ParticleEffect*>(&c)) return;
    if (on)
        served_->moving.Add(c.id_, &c, clip ? Served::kClip : Served::kBurst);
    else
        served_->moving.Remove(c.id_);
}

void Engine::Transition(Component& c, Component::Stage to) {
    using S = Component::Stage;
    enum class Hook { None, Awake, OnEnable, Start, OnDisable, OnDestroy };
    const S from = c.stage_;
    // The legal changes, each with the hook it sends; anything else is a programmer error.
    Hook hook = Hook::None;
    switch (to) {
        case S::Awake:
            hook = from == S::Created ? Hook::Awake : from == S::Enabled ? Hook::OnDisable : Hook::None;
            break;
        case S::Enabled:
            hook = from == S::Awake ? Hook::OnEnable : Hook::None;
            break;
        case S::Started:
            hook = from == S::Enabled ? Hook::Start : from == S::Disabled ? Hook::OnEnable : Hook::None;
            break;
        case S::Disabled:
            hook = from == S::Started ? Hook::OnDisable : Hook::None;
            break;
        case S::Destroyed:
            hook = from == S::Created || from == S::Awake || from == S::Disabled ? Hook::OnDestroy : Hook::None;
            break;
        case S::Created:
            break;
    }
    ENGINE_CHECK(hook != Hook::None, std::string("a component cannot go from stage ") + StageName(from) + " to " +
                                         StageName(to) + " (" + typeid(c).name() + " of \"" +
                                         (c.owner_ ? c.owner_->name : std::string()) + "\")");
    c.stage_ = to;
    const bool on = to == S::Enabled || to == S::Started, wasOn = from == S::Enabled || from == S::Started;
    if (on != wasOn) Serve(c, on);
    switch (hook) {
        case Hook::Awake:
            c.Awake();
            break;
        case Hook::OnEnable:
            c.OnEnable();
            break;
        case Hook::Start:
            c.Start();
            break;
        case Hook::OnDisable:
            c.OnDisable();
            break;
        case Hook::OnDestroy:
            c.OnDestroy();
            break;
        case Hook::None:
            break;
    }
}

void Engine::Wake(Component& c) {
    if (c.stage_ == Component::Stage::Created) Transition(c, Component::Stage::Awake);
}

void Engine::SwitchOn(Component& c) {
    if (!c.enabled_) return;
    if (c.stage_ == Component::Stage::Awake)
        Transition(c, Component::Stage::Enabled);
    else if (c.stage_ == Component::Stage::Disabled)
        Transition(c, Component::Stage::Started);
}

void Engine::SwitchOff(Component& c) {
    if (c.stage_ == Component::Stage::Enabled)
        Transition(c, Component::Stage::Awake);
    else if (c.stage_ == Component::Stage::Started)
        Transition(c, Component::Stage::Disabled);
}

template <class F>
void Engine::ForEachComponent(F&& f) {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (components_[i]) f(*components_[i]);
}

void Engine::StartScene() {
    if (sceneStarted_) return;
    sceneStarted_ = true;
    // Every component is created first, then the active ones become active, so that
    // managers are registered before anyone uses them.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->owner_->ActiveInHierarchy()) Wake(*c);
    }
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->owner_->ActiveInHierarchy()) SwitchOn(*c);
    }
}

Vec2 Engine::ScreenSize() const { return backend ? backend->ScreenSize() : headlessScreen; }

static bool Live(const Component* c) {
    return c && c->enabled() && !c->gameObject().IsDestroyed() && c->gameObject().ActiveInHierarchy();
}

void Engine::Frame(float realDt) {
    // A frame run from inside a frame (a handler that steps the game) would walk the lists the
    // outer frame is walking.
    ENGINE_CHECK(!inFrame_, "Frame called while a frame is running");
    inFrame_ = true;

    // 1. Clock: real time advances as it passed; game time (scaled) is capped, so that a stall
    // never jumps the game far ahead while real-time waits still end on time.
    unscaledDeltaTime = std::max(realDt, 0.f);
    deltaTime = std::min(unscaledDeltaTime, maxDeltaTime) * timeScale;
    realtime += unscaledDeltaTime;
    time += deltaTime;
    tweens.SetClock(time, realtime);
    ++frameCount;

    // 2. Input: the backend's events, in the order they came, and the services' answers.
    input.BeginFrame();
    if (backend) backend->PollEvents(pending_);
    if (inputTap) inputTap->Frame(unscaledDeltaTime, pending_);
    bool changed = !pending_.empty();
    HandleInput();
    if (mainThread.Run()) changed = true;

    // 3. Start: components that are active and have not started yet.
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->stage_ == Component::Stage::Enabled && Live(c)) {
            changed = true;
            Transition(*c, Component::Stage::Started);
        }
    }

    // 4. Update: every active, started component, in creation order.
    n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->updates_ && c->stage_ == Component::Stage::Started && Live(c)) c->Update();
    }

    // 5. Timed routines and delayed calls whose time has come.
    auto runs = scheduler.runs();
    scheduler.RunTimed(time, realtime);

    // 6. Tweens, animation clips and effects advance; their completions and events run.
    changed = changed || tweens.Count() > 0;
    tweens.Advance();
    animating_ = AdvanceAnimations(deltaTime);
    changed = changed || animating_ || scheduler.runs() != runs;

    // 7. Render.
    frameChanged_ = changed || redrawRequested_;
    redrawRequested_ = false;
    if (backend) backend->Render(*this);

    // 8. End of frame: routines waiting for it resume. What they change shows next frame.
    runs = scheduler.runs();
    scheduler.RunEndOfFrame();
    if (scheduler.runs() != runs) redrawRequested_ = true;

    // 9. Destruction: marked objects go, with their children, routines and tweens.
    FlushDestroyed();
    prefs.Tick(realtime);
    inFrame_ = false;
}

bool Engine::AtRest() const {
    return !frameChanged_ && !redrawRequested_ && !animating_ && pending_.empty() && tweens.Count() == 0 &&
           scheduler.PendingCount() == 0;
}

double Engine::SecondsToNextChange() const {
    if (frameChanged_ || redrawRequested_ || animating_ || !pending_.empty() || tweens.Count() > 0) return 0;
    const Scheduler::NextWake next = scheduler.Next(time, realtime);
    double wait = std::min(next.realTime, prefs.writeDue()) - realtime;
    if (next.gameTime < std::numeric_limits<double>::infinity() && timeScale > 0)
        wait = std::min(wait, std::min((next.gameTime - time) / timeScale, double(maxDeltaTime)));
    return std::max(wait, 0.0);
}

bool Engine::AdvanceAnimations(float dt) {
    // Clips and effects in creation order, those made during this walk from the next frame.
    bool moving = false;
    served_->moving.Walk(nextComponentId_, [&](const ServedList<Component>::Item& item) {
        if (!Live(item.what)) return;
        if (item.kind == Served::kClip) {
            auto* a = static_cast<Animation*>(item.what);
            moving = moving || a->isPlaying();
            a->Advance(dt);
        } else {
            auto* p = static_cast<ParticleEffect*>(item.what);
            moving = moving || p->isPlaying();
            p->Advance(dt);
        }
    });
    return moving;
}

void Engine::FlushDestroyed() {
    while (!toDestroy_.empty()) {
        auto batch = std::move(toDestroy_);
        toDestroy_.clear();
        for (auto& ref : batch) {
            auto obj = ref.lock();
            if (!obj) continue;
            // Last calls, children first.
            std::function<void(SceneObject&)> farewell = [&](SceneObject& o) {
                for (auto& ch : o.children_) farewell(*ch);
                for (auto& c : o.components_) SwitchOff(*c);
                for (auto& c : o.components_) Transition(*c, Component::Stage::Destroyed);
                tweens.KillAll(o);
            };
            farewell(*obj);
            if (pointerTarget_.lock() == obj) pointerTarget_.reset();
            auto& from = obj->parent_ ? obj->parent_->children_ : roots_;
            from.erase(std::remove(from.begin(), from.end(), obj), from.end());
            obj->parent_ = nullptr;
            SceneObject::HierarchyChanged();
        }
    }
    scheduler.Sweep();
    tweens.Sweep();
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
}

void Engine::Dispatch(const InputEvent& e) {
    redrawRequested_ = true;
    if (inputTap) inputTap->Immediate(e);
    HandleEvent(e);
}

void Engine::HandleInput() {
    // Events that handlers push meanwhile wait in pending_ for the next frame.
    handling_.clear();
    std::swap(handling_, pending_);
    for (size_t i = 0; i < handling_.size(); ++i) HandleEvent(handling_[i]);
    handling_.clear();
}

void Engine::HandleEvent(const InputEvent& e) {
    switch (e.type) {
        case InputEvent::Type::PointerDown:
        case InputEvent::Type::PointerMove:
        case InputEvent::Type::PointerUp:
            HandlePointer(e);
            break;
        case InputEvent::Type::KeyDown:
            input.SetDown(e.key);
            break;
        case InputEvent::Type::Text:
            input.AddText(e.text);
            break;
        case InputEvent::Type::Pause:
        case InputEvent::Type::Resume: {
            paused = e.type == InputEvent::Type::Pause;
            ForEachComponent([&](Component& c) {
                if (Live(&c)) c.OnApplicationPause(paused);
            });
            // The app may not come back from the background: its preferences go to disk.
            if (paused) prefs.Flush();
            break;
        }
        case InputEvent::Type::FocusGained:
        case InputEvent::Type::FocusLost: {
            focused = e.type == InputEvent::Type::FocusGained;
            ForEachComponent([&](Component& c) {
                if (Live(&c)) c.OnApplicationFocus(focused);
            });
            if (!focused) prefs.Flush();
            break;
        }
        case InputEvent::Type::Quit:
            device.Quit();
            prefs.Flush();
            break;
    }
}

Vec3 Engine::HitPoint(Vec2 pixel) const {
    if (!mainCamera) return {};
    Ray ray = mainCamera->ScreenPointToRay(pixel, ScreenSize());
    float planeY = 0;
    for (auto& plane : served_->hitPlanes.items())
        if (plane.what->gameObject().ActiveInHierarchy()) {
            planeY = plane.what->gameObject().WorldPosition().y;
            break;
        }
    if (std::fabs(ray.direction.y) < 1e-6f) return ray.origin;
    float t = (planeY - ray.origin.y) / ray.direction.y;
    return ray.origin + ray.direction * t;
}

SceneObject* Engine::RaycastTouchBoxes(Vec2 pixel) const {
    if (!mainCamera) return nullptr;
    Ray ray = mainCamera->ScreenPointToRay(pixel, ScreenSize());
    // Where the ray enters and leaves a box (world distances along the ray), and how far it
    // passes from the box's middle; false when it misses the box.
    struct Hit {
        float enter, leave, offCentre;
    };
    auto probe = [&ray](const TouchBox& box, Hit& hit) {
        const SceneObject& o = box.gameObject();
        // A box shrunk to nothing along an axis (a piece at the first moment of its grow) has
        // no inside to press; its inverse transform would put every ray in it.
        for (const SceneObject* p = &o; p; p = p->parent())
            if (p->localScale.x == 0 || p->localScale.y == 0 || p->localScale.z == 0) return false;
        // The ray in the box's own units; t stays the world distance along the ray.
        Vec3 lo = o.InverseTransformPoint(ray.origin);
        Vec3 ld = o.InverseTransformPoint(ray.origin + ray.direction) - lo;
        Vec3 mn = box.center - box.size * 0.5f, mx = box.center + box.size * 0.5f;
        float t0 = -std::numeric_limits<float>::max(), t1 = std::numeric_limits<float>::max();
        bool miss = false;
        auto slab = [&](float o_, float d, float a, float b) {
            if (std::fabs(d) < 1e-9f) {
                if (o_ < a || o_ > b) miss = true;
                return;
            }
            float ta = (a - o_) / d, tb = (b - o_) / d;
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
        };
        slab(lo.x, ld.x, mn.x, mx.x);
        slab(lo.y, ld.y, mn.y, mx.y);
        slab(lo.z, ld.z, mn.z, mx.z);
        if (miss || t0 > t1 || t1 < 0) return false;
        Vec3 middle = o.TransformPoint(box.center) - ray.origin;
        float along = Dot(middle, ray.direction) / Dot(ray.direction, ray.direction);
        hit = {std::max(t0, 0.f), t1, (middle - ray.direction * along).Length()};
        return true;
    };
    // The box the ray meets first wins...
    const TouchBox* best = nullptr;
    Hit front{}, hit{};
    for (auto& item : served_->touchBoxes.items())
        if (Live(item.what) && probe(*item.what, hit) && (!best || hit.enter < front.enter)) {
            best = item.what;
            front = hit;
        }
    if (!best) return nullptr;
    // ...but boxes that overlap it where the ray passes (the touch areas of neighbouring pieces
    // share their margins) are no farther from the eye: of those, the one whose middle the ray
    // passes closest to is the one aimed at. Ties go to the box made first.
    float bestOff = front.offCentre;
    for (auto& item : served_->touchBoxes.items())
        if (Live(item.what) && probe(*item.what, hit) && hit.enter <= front.leave && hit.offCentre < bestOff) {
            best = item.what;
            bestOff = hit.offCentre;
        }
    return &best->gameObject();
}

void Engine::SendPointer(SceneObject& target, InputEvent::Type type, const PointerEvent& pe) {
    if (target.IsDestroyed()) return;
    // A handler may add components: the ones there now are told.
    pointerReceivers_.clear();
    for (auto& c : target.components_) pointerReceivers_.push_back(c.get());
    for (size_t i = 0; i < pointerReceivers_.size(); ++i) {
        Component* c = pointerReceivers_[i];
        if (!c->enabled()) continue;
        if (type == InputEvent::Type::PointerDown)
            c->OnPointerDown(pe);
        else if (type == InputEvent::Type::PointerMove)
            c->OnDrag(pe);
        else
            c->OnPointerUp(pe);
    }
}

void Engine::HandlePointer(const InputEvent& e) {
    using T = InputEvent::Type;
    input.SetPointerActive();
    if (e.type == T::PointerDown) {
        if (activePointer_ != -1 && !input.multiTouchEnabled) return;  // one finger at a time
        activePointer_ = e.pointerId;
    } else if (e.pointerId != activePointer_) {
        return;
    }
    PointerEvent pe{e.position, HitPoint(e.position)};

    if (e.type == T::PointerDown) {
        // The interface catches presses before the 3D scene.
        UiHit hit = UiRaycast(*this, e.position);
        pointerOnUi_ = hit.element != nullptr;
        pressedButton_ = nullptr;
        pointerTarget_.reset();
        if (pointerOnUi_) {
            if (hit.button) {
                pressedButton_ = hit.button;
                pressedButtonObject_ = hit.button->gameObject().Ref();
                hit.button->pressed = true;
            }
            return;
        }
        SceneObject* target = RaycastTouchBoxes(e.position);
        if (!target) return;
        pointerTarget_ = target->Ref();
        SendPointer(*target, T::PointerDown, pe);
        return;
    }

    bool buttonAlive = pressedButton_ && !pressedButtonObject_.expired();
    if (pointerOnUi_) {
        bool over = buttonAlive && UiRaycast(*this, e.position).button == pressedButton_;
        if (e.type == T::PointerMove) {
            if (buttonAlive) pressedButton_->pressed = over;
        } else {
            if (buttonAlive) {
                pressedButton_->pressed = false;
                if (over && pressedButton_->interactable && pressedButton_->gameObject().ActiveInHierarchy())
                    pressedButton_->Click();
            }
            pressedButton_ = nullptr;
            activePointer_ = -1;
        }
        return;
    }
    auto target = pointerTarget_.lock();
    if (target) SendPointer(*target, e.type, pe);
    if (e.type == T::PointerUp) {
        pointerTarget_.reset();
        activePointer_ = -1;
    }
}
