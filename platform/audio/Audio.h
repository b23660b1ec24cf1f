#pragma once

// The audio room, audio/: the mixer, its clips and players, and the synthesizer that makes the
// game's sounds. It stands on the engine; only the files that play sounds include it.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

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
//
// The fields belong to the game thread: Play copies them into one of the mixer's voices, and
// the audio thread reads that voice only. Writing a field changes the next Play; SetVolume and
// SetPitch change the sound that is playing as well.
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
    void SetVolume(float v);
    void SetPitch(float p);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Mixer* mixer_ = nullptr;
};

// Mixes every playing voice into a stereo float buffer. The audio device calls Render from its
// own thread; everything else is called from the game thread. Both sides take the same lock,
// and the mix reads nothing but the voices, which the game's calls fill in under that lock.
class Mixer {
public:
    explicit Mixer(int sampleRate = 44100) : sampleRate_(sampleRate) { voices_.reserve(8); }
    int sampleRate() const { return sampleRate_; }
    std::atomic<float> masterVolume{0.8f};

    // What a player asks to play. Starting the owner's voice again cuts off what it was
    // playing and begins the new clip from its start; the sound cut off fades out over a few
    // milliseconds beneath it, as a stopped one does.
    struct Settings {
        AudioClipPtr clip;
        float volume = 1;
        float pitch = 1;
        bool loop = false;
    };
    void Start(const void* owner, Settings settings);
    // Stopped at once for the game; the sound itself fades out over a few milliseconds.
    void Stop(const void* owner);
    // Silent at once, without the fade: the owner is going away.
    void Release(const void* owner);
    void SetVolume(const void* owner, float volume);
    void SetPitch(const void* owner, float pitch);
    bool IsPlaying(const void* owner) const;

    // Interleaved stereo, `frames` frames. Soft-limited so that sums never clip.
    void Render(float* out, int frames);
    // Advances without output: every voice is moved on (and ends) as the mixing would have
    // moved it, with no sample mixed, since nobody hears it.
    void Skip(int frames);
    // Advances without output by `seconds` of real time, carrying the part of a frame left over to
    // the next call: where no device takes the sound, the backends keep time this way so that
    // sounds still end on time. A step of any length costs the same, and nothing is kept for
    // more than a day.
    void SkipTime(double seconds);

    struct Played {
        std::string clip;
        bool audible;
    };
    // Told of every Play asked for, heard or not, on the game thread. Scripted play and the
    // tests listen; nothing is kept when no one does.
    std::function<void(const Played&)> observer;

    // Where the sound is heard somewhere that cannot pull from this mixer (the browser's audio
    // worklet, on its own thread with its own memory): told of every change to the voices on the
    // game thread, after the mixer has made it, so that a mixer of its own plays the same. The
    // mixer itself still keeps time (SkipTime), so that IsPlaying and the game's sounds end on time.
    struct Remote {
        virtual ~Remote() = default;
        virtual void Started(const void* owner, const Settings& settings) = 0;
        virtual void Stopped(const void* owner) = 0;
        virtual void Released(const void* owner) = 0;
        virtual void VolumeSet(const void* owner, float volume) = 0;
        virtual void PitchSet(const void* owner, float pitch) = 0;
    };
    Remote* remote = nullptr;

    // The voices as they stand, for a remote that begins late to start from where they are.
    struct VoiceState {
        const void* owner;
        Settings settings;
        double position;  // in source samples
        bool stopping;
    };
    std::vector<VoiceState> Voices() const;

private:
    struct Voice {
        const void* owner;
        Settings settings;
        double position = 0;  // in source samples
        int fade = 0;         // samples left of the fade that ends a stopped sound without a click
    };
    Voice* Find(const void* owner);
    const Voice* Find(const void* owner) const;
    void Mix(float* out, int frames);
    void SkipLocked(long long frames);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    int sampleRate_;
    double skipDebt_ = 0;  // frames owed to the skip, less than one
};
