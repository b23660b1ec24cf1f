#pragma once

#include <array>

#include "platform/audio/Audio.h"
#include "ui/SoundType2.h"

// The scene's sound design: the eight effects and the music loop, made with the synthesizer.
// Each clip is named after its effect ("ButtonClickSound", ...) and the loop "Music".
// Made once per process on a thread of its own, since making them takes longer than the rest
// of a start together: a window shows its first frame without waiting for them.
class SoundBank {
public:
    // Starts making the clips, unless that has begun already. Never waits.
    static void Prepare();
    // The clips if they are made, otherwise null. Never waits.
    static const SoundBank* Ready();
    // The clips, waiting for them if need be.
    static const SoundBank& Get();
    // The names the clips have, for stand-ins used until they are made.
    static const char* EffectName(SoundType2 type);
    static constexpr const char* kMusicName = "Music";

    AudioClipPtr Effect(SoundType2 type) const { return effects.at(size_t(type)); }

    std::array<AudioClipPtr, kSoundTypeCount> effects;  // in SoundType2 order
    AudioClipPtr music;

private:
    SoundBank();
};
