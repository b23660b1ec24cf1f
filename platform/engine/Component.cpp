/*
 * Hands a component's timed work to the engine's scheduler, keyed by the component itself, and
 * turns its enabled switch into stage changes that the engine carries out.
 */
#include "platform/engine/Component.h"

#include <string>
#include <typeinfo>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scheduler.h"
#include "platform/math/Check.h"

// The component must already be attached: owner_ is null until then.
Engine& Component::engine() const { return owner_->engine(); }

void Component::CheckAlive(const char* what) const {
    ENGINE_CHECK(stage_ != Stage::Destroyed, std::string(what) + " on a destroyed component (" + typeid(*this).name() +
                                                 " of \"" + (owner_ ? owner_->name : std::string()) + "\")");
}

void Component::StartCoroutine(Routine routine) {
    CheckAlive("StartCoroutine");
    engine().scheduler.Start(*this, std::move(routine));
}

void Component::StopAllCoroutines() { engine().scheduler.StopAll(*this); }

void Component::Invoke(const std::string& name, float seconds) {
    CheckAlive("Invoke");
    engine().scheduler.Invoke(*this, name, seconds);
}

void Component::CancelInvoke() { engine().scheduler.CancelInvoke(*this); }

void Component::SetEnabled(bool on) {
    CheckAlive("SetEnabled");
    if (enabled_ == on) return;
    enabled_ = on;
    // Here only the flag changes; StartScene, for one, reads it later through SwitchOn.
    if (!owner_ || !owner_->ActiveInHierarchy() || !engine().sceneStarted()) return;
    if (on) {
        // Wake comes first because SwitchOn acts only on Awake or Disabled: a component still in
        // Created would stay off.
        engine().Wake(*this);
        engine().SwitchOn(*this);
    } else {
        engine().SwitchOff(*this);
    }
}
