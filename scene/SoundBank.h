#pragma once

#include <array>

#include "platform/Audio.h"
#include "ui/SoundType2.h"

// The scene's sound design: the eight effects and the music loop, made with the synthesizer.
// Each clip is named after its effect ("ButtonClickSound", ...) and the loop "Music".
class SoundBank {
public:
    // Made once per process: the clips never change, and every scene built shares them.
    static const SoundBank& Get();

    AudioClipPtr Effect(SoundType2 type) const { return effects.at(size_t(type)); }

    std::array<AudioClipPtr, 8> effects;  // in SoundType2 order
    AudioClipPtr music;

private:
    SoundBank();
};
