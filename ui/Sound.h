#pragma once

#include <memory>

struct AudioClip;
class AudioPlayer;

// One sound effect as the scene holds it: a clip with the volume and pitch it is played at.
class Sound {
public:
    std::shared_ptr<const AudioClip> sound;  // an AudioClipPtr
    float volume = 1;
    float pitch = 1;

    // Gives the player the clip, the volume and the pitch, and starts it from the beginning.
    void Play(AudioPlayer& player) const;
};
