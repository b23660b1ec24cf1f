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
void AudioManager::GoodJobPanelSound() {}
void AudioManager::MyVibrate() {}
void AudioManager::ButtonVibratiion() {}
void AudioManager::SetMusic() {}
void AudioManager::SetSound() {}
void AudioManager::SetVaibrate() {}
int AudioManager::Music() const { return engine().prefs.GetInt("Music", 1); }
void AudioManager::Music(int value) { engine().prefs.SetInt("Music", value); }
int AudioManager::Sound() const { return engine().prefs.GetInt("Sound", 1); }
void AudioManager::Sound(int value) { engine().prefs.SetInt("Sound", value); }
int AudioManager::Vaibrate() const { return engine().prefs.GetInt("Vaibrate", 1); }
void AudioManager::Vaibrate(int value) { engine().prefs.SetInt("Vaibrate", value); }
