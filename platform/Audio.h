#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Component.h"

// Mono samples in [-1, 1] at the mixer's rate.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;
    float Length() const { return sampleRate ? float(samples.size()) / float(sampleRate) : 0; }
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class Mixer;

// A source of sound on an object: a clip with its volume and pitch. A disabled player makes no
// sound. With playOnAwake it starts by itself when it becomes enabled (music).
class AudioPlayer : public ComponentOf<AudioPlayer> {
public:
    AudioPlayer() = default;
    AudioPlayer(const AudioPlayer& o);
    ~AudioPlayer() override;

    AudioClipPtr clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool isPlaying() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Mixer;
    Mixer* mixer_ = nullptr;
    // Play position in source samples; < 0 when stopped. Guarded by the mixer's lock.
    double position_ = -1;
    int fade_ = 0;  // samples left of the short fade that ends a stopped sound without a click
};

// Mixes every playing player into a stereo float buffer. The audio device calls Render from
// its own thread; the game's calls lock the same mutex.
class Mixer {
public:
    explicit Mixer(int sampleRate = 44100) : sampleRate_(sampleRate) {}
    int sampleRate() const { return sampleRate_; }
    float masterVolume = 0.8f;

    void Register(AudioPlayer* p);
    void Unregister(AudioPlayer* p);
    void Start(AudioPlayer* p);
    void Stop(AudioPlayer* p);
    bool IsPlaying(const AudioPlayer* p) const;

    // Interleaved stereo, `frames` frames. Soft-limited so that sums never clip.
    void Render(float* out, int frames);
    // Advances without output (the headless backend keeps time this way).
    void Skip(int frames);

    struct Played {
        std::string clip;
        bool audible;
    };
    std::vector<Played> playLog;  // every Play asked for, in order

private:
    void Mix(float* out, int frames);
    mutable std::mutex mutex_;
    std::vector<AudioPlayer*> players_;
    int sampleRate_;
    std::vector<float> scratch_;
};
