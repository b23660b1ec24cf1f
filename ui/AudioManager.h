#pragma once

#include "platform/Component.h"
#include "ui/SoundType2.h"

// The game's sound and vibration.
class AudioManager : public ComponentOf<AudioManager> {
public:
    static AudioManager* I();
    static inline AudioManager* instance = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void PlaySound(SoundType2 playSound);
    void GoodJobPanelSound();
    void MyVibrate();
    void ButtonVibratiion();
    void SetMusic();
    void SetSound();
    void SetVaibrate();
    int Music() const;
    void Music(int value);
    int Sound() const;
    void Sound(int value);
    int Vaibrate() const;
    void Vaibrate(int value);
};
