#include "ui/AudioManager.h"

#include <string>

#include "core/Managers.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/storage/Log.h"
#include "ui/UIManager.h"

namespace {
// Only 0 and 1 are ever written; anything else came from outside and counts as absent.
int ReadSwitch(const Preferences& prefs, const char* key) { return prefs.GetInt(key, 1) == 0 ? 0 : 1; }

void ReportDamagedSwitch(Engine& e, const char* key) {
    int stored = e.prefs.GetInt(key, 1);
    if (stored != 0 && stored != 1)
        e.log.Error(std::string("Preferences: ") + key + " is " + std::to_string(stored) +
                    ", not 0 or 1; its default applies");
}
}  // namespace

AudioManager* AudioManager::I() { return Managers::Get(instance, "AudioManager is Null"); }

void AudioManager::Awake() { Managers::KeepFirst(instance, *this); }

void AudioManager::Start() {
    for (const char* key : {"Music", "Sound", "Vaibrate"}) ReportDamagedSwitch(engine(), key);
    if (musicButton) musicButton->AddListener([this] { SetMusic(); });
    if (soundButton) soundButton->AddListener([this] { SetSound(); });
    if (vaibrateButton) vaibrateButton->AddListener([this] { SetVaibrate(); });

    // The music player starts its clip by itself when it is enabled; the second effect player
    // keeps its scene state until the sound switch is first pressed.
    if (backgroundMusic) backgroundMusic->SetEnabled(Music() != 0);
    if (sound) sound->SetEnabled(Sound() != 0);

    ShowToggle(musicButton, musicToggleSprite, Music());
    ShowToggle(soundButton, soundToggleSprite, Sound());
    ShowToggle(vaibrateButton, vaibrateToggleSprite, Vaibrate());
}

void AudioManager::OnDestroy() { Managers::Forget(instance, *this); }

void AudioManager::RemapReferences(const CloneMap& map) {
    backgroundMusic = map.Map(backgroundMusic);
    sound = map.Map(sound);
    sound2 = map.Map(sound2);
    musicButton = map.Map(musicButton);
    soundButton = map.Map(soundButton);
    vaibrateButton = map.Map(vaibrateButton);
}

// A disabled player never counts as playing, so with sound off every effect goes to the first
// player and stays silent.
void AudioManager::PlaySound(SoundType2 playSound) {
    bool firstBusy = sound->isPlaying();
    const ::Sound& entry = sounds.at(size_t(playSound));
    entry.Play(firstBusy ? *sound2 : *sound);
    if (onPlaySound) onPlaySound(playSound);
}

void AudioManager::GoodJobPanelSound() {
    UIManager* ui = UIManager::I();
    if (ui->score >= ui->HighScore())
        PlaySound(SoundType2::HitHighScoreSound);
    else
        PlaySound(SoundType2::GoodJobSound);
}

void AudioManager::MyVibrate() {
    if (Vaibrate() == 1) engine().device.Vibrate(50);
}

void AudioManager::ButtonVibratiion() { engine().device.Vibrate(20); }

void AudioManager::ClickFeedback() {
    if (AudioManager* audio = I()) {
        audio->PlaySound(SoundType2::ButtonClickSound);
        audio->ButtonVibratiion();
    }
}

void AudioManager::SetMusic() {
    Music(Music() == 1 ? 0 : 1);
    backgroundMusic->SetEnabled(Music() != 0);
    ShowToggle(musicButton, musicToggleSprite, Music());
    PlaySound(SoundType2::ButtonClickSound);
    ButtonVibratiion();
}

void AudioManager::SetSound() {
    Sound(Sound() == 1 ? 0 : 1);
    sound->SetEnabled(Sound() != 0);
    sound2->SetEnabled(Sound() != 0);
    ShowToggle(soundButton, soundToggleSprite, Sound());
    // Switching off silences this very click; switching on lets it be heard.
    PlaySound(SoundType2::ButtonClickSound);
    ButtonVibratiion();
}

void AudioManager::SetVaibrate() {
    Vaibrate(Vaibrate() == 1 ? 0 : 1);
    ShowToggle(vaibrateButton, vaibrateToggleSprite, Vaibrate());
    PlaySound(SoundType2::ButtonClickSound);
    // Felt only when vibration has just been switched on.
    MyVibrate();
}

// The picture sits on the image of the button's first child.
void AudioManager::ShowToggle(Button* button, const std::array<Sprite, 2>& sprites, int value) {
    if (!button) return;
    SceneObject* icon = button->gameObject().GetChild(0);
    Image* image = icon ? icon->GetComponent<Image>() : nullptr;
    if (image) image->SetSprite(sprites[size_t(value)]);
}

int AudioManager::Music() const { return ReadSwitch(engine().prefs, "Music"); }
void AudioManager::Music(int value) { engine().prefs.SetInt("Music", value); }
int AudioManager::Sound() const { return ReadSwitch(engine().prefs, "Sound"); }
void AudioManager::Sound(int value) { engine().prefs.SetInt("Sound", value); }
int AudioManager::Vaibrate() const { return ReadSwitch(engine().prefs, "Vaibrate"); }
void AudioManager::Vaibrate(int value) { engine().prefs.SetInt("Vaibrate", value); }
