#pragma once

#include <memory>
#include <unordered_map>

#include "platform/audio/Audio.h"

// The game's sound in the browser: mixed in an AudioWorklet (audio-worklet.js), on the audio
// thread, so that a long frame on the page's thread never leaves a gap. The worklet has a mixer
// of its own that plays what the engine's mixer is told: each change to a voice goes to it as a
// message, and each clip's samples go once, as it is first played. Nothing is shared between the
// two threads (no SharedArrayBuffer, which needs cross-origin isolation of the whole site).
class WebAudioOutput : public Mixer::Remote {
public:
    explicit WebAudioOutput(Mixer& mixer);
    ~WebAudioOutput() override;
    WebAudioOutput(const WebAudioOutput&) = delete;
    WebAudioOutput& operator=(const WebAudioOutput&) = delete;

    void Started(const void* owner, const Mixer::Settings& settings) override;
    void Stopped(const void* owner) override;
    void Released(const void* owner) override;
    void VolumeSet(const void* owner, float volume) override;
    void PitchSet(const void* owner, float pitch) override;

    // Once a frame: the master volume, when it changed.
    void Frame();
    // The worklet has just begun (the player's first press): it starts every voice from where
    // the engine's mixer has it.
    void Begun();

private:
    int ClipId(const AudioClipPtr& clip);

    struct Sent {
        std::weak_ptr<const AudioClip> clip;
        int id;
    };
    Mixer& mixer_;
    std::unordered_map<const AudioClip*, Sent> clips_;
    int nextId_ = 1;
    float master_ = -1;
};
