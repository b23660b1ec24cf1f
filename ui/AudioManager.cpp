#include "ui/AudioManager.h"

#include "platform/Engine.h"

AudioManager* AudioManager::I() {
    if (!instance && Engine::Current()) Engine::Current()->log.Error("AudioManager is Null");
    return instance;
}

void AudioManager::Awake() {
    if (instance && instance != this) {
        engine().Destroy(&gameObject());
        return;
    }
    instance = this;
}

void AudioManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// The players, clips and switches come with the sound; until then effects are silent.
void AudioManager::PlaySound(SoundType2) {}
void AudioManager::MyVibrate() {}
void AudioManager::ButtonVibratiion() {}
