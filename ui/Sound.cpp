/*
 * Copies the clip, volume and pitch before starting the player.
 */
#include "ui/Sound.h"

#include "platform/audio/Audio.h"

void Sound::Play(AudioPlayer& player) const {
    player.clip = sound;
    player.volume = volume;
    player.pitch = pitch;
    player.Play();
}
