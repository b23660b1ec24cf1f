#pragma once

#include <array>
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/ui/Ui.h"
#include "ui/Sound.h"
#include "ui/SoundType2.h"

class AudioPlayer;
class Button;

// The game's sound and vibration: the music, the effects on two players so that two can sound
// at once, and the three switches of the settings menu, kept in the preferences.
class AudioManager : public ComponentOf<AudioManager> {
public:
    static AudioManager* I();
    // Null without a log line when there is none (see Managers.h for which to use).
    static AudioManager* Find() { return instance; }
    static inline AudioManager* instance = nullptr;

    AudioPlayer* backgroundMusic = nullptr;
    AudioPlayer* sound = nullptr;
    AudioPlayer* sound2 = nullptr;
    std::vector<::Sound> sounds;  // one for each SoundType2, in its order
    // Index 0 is shown while the switch is off, 1 while it is on.
    std::array<Sprite, 2> musicToggleSprite;
    std::array<Sprite, 2> soundToggleSprite;
    std::array<Sprite, 2> vaibrateToggleSprite;
    Button* musicButton = nullptr;
    Button* soundButton = nullptr;
    Button* vaibrateButton = nullptr;
    // Told of every effect asked for, once its player has it (heard or, with the sound off,
    // not): the scene's effects that go with a sound listen here.
    std::function<void(SoundType2)> onPlaySound;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void RemapReferences(const CloneMap& map) override;

    void PlaySound(SoundType2 playSound);
    void GoodJobPanelSound();
    void MyVibrate();
    void ButtonVibratiion();
    // The click and the short buzz of a press that goes ahead, from the audio manager if any.
    static void ClickFeedback();
    void SetMusic();
    void SetSound();
    void SetVaibrate();

    // The switches, read from the preferences on every access: 1 on, 0 off. A stored value
    // the game never writes (a hand-edited file) reads as the default, on.
    int Music() const;
    void Music(int value);
    int Sound() const;
    void Sound(int value);
    int Vaibrate() const;
    void Vaibrate(int value);

private:
    static void ShowToggle(Button* button, const std::array<Sprite, 2>& sprites, int value);
};
