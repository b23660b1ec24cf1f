#pragma once

#include <string>

#include "platform/engine/Engine.h"
#include "platform/storage/Log.h"

// The game's managers are single scene objects reached through a class-wide accessor, in two
// kinds, and nothing outside a manager reads its instance field:
// - `I()` where the manager belongs in the scene: finding none is a fault, and the log says so
//   ("GamePlay is Null", ...) before the caller goes on with null;
// - `Find()` where there may rightly be none (scripted play before the scene is built, a save
//   written while the scene goes, the score set while no game controller is there): null, and nothing logged, so
//   that those paths keep the log as quiet as it always was.
namespace Managers {

// What `I()` does: the registered instance; when there is none, the log says so in `nullLine`.
template <class T>
T* Get(T* instance, const char* nullLine) {
    if (!instance && Engine::Current()) Engine::Current()->log.Error(nullLine);
    return instance;
}

// The first instance stays: a later one removes its own scene object. True when `self` is
// the instance.
template <class T>
bool KeepFirst(T*& instance, T& self) {
    if (instance && instance != &self) {
        self.engine().Destroy(&self.gameObject());
        return false;
    }
    instance = &self;
    return true;
}

// Called as an instance goes, so that the accessor never hands out a destroyed one.
template <class T>
void Forget(T*& instance, T& self) {
    if (instance == &self) instance = nullptr;
}

}  // namespace Managers
