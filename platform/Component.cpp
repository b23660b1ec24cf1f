/*
 * Forwards a component's coroutine and timed-call requests to the engine's scheduler, reached
 * through the owning object, and turns a real change of the enabled flag into the engine's enable
 * and disable messages.
 */
#include "platform/Component.h"

#include "platform/Engine.h"
#include "platform/Routine.h"
#include "platform/SceneObject.h"

Engine& Component::engine() const { return owner_->engine(); }

void Component::StartCoroutine(Routine routine) { engine().scheduler.Start(*this, std::move(routine)); }

void Component::StopAllCoroutines() { engine().scheduler.StopAll(*this); }

void Component::Invoke(const std::string& name, float seconds) { engine().scheduler.Invoke(*this, name, seconds); }

void Component::CancelInvoke() { engine().scheduler.CancelInvoke(*this); }

void Component::SetEnabled(bool on) {
    if (enabled == on) return;
    enabled = on;
    // The flag is already stored, so without an active object in a started scene it changes
    // silently.
    if (!owner_ || !owner_->ActiveInHierarchy() || !engine().sceneStarted()) return;
    if (on) {
        engine().SendAwake(this);
        engine().SendEnable(this);
    } else {
        engine().SendDisable(this);
    }
}
