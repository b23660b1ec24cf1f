#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"

// A small synthesizer for sounds made in code: oscillators, envelopes, noise and filters,
// mixed into a mono buffer that becomes an AudioClip. Everything is deterministic, so a sound
// is the same on every run and every machine.

enum class Wave { Sine, Triangle, Square, Saw };

// Attack, decay to the sustain level, hold, release. Times in seconds. The decay is
// exponential (`decay` is its time constant), so a sustain of 0 gives a struck, ringing note;
// with a decay of 0 the attack rises to the sustain level itself. Attack and release are
// smooth curves that start and end at exactly 0.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 0.7f;
    float release = 0.05f;
    // The gain `t` seconds into a note that is held for `hold` seconds and then released.
    float At(float t, float hold) const;
};

// A phase-accumulating oscillator. Sine comes from a table; square and saw are smoothed at
// their edges (polyBLEP) so high notes do not alias into harsh noise.
class Oscillator {
public:
    // `phase` in cycles: 0.25 starts a quarter of the way through.
    explicit Oscillator(Wave wave = Wave::Sine, float phase = 0);
    float Next(float frequency, int sampleRate);
    Wave wave;

private:
    uint32_t phase_;  // a 32-bit fraction of a cycle
};

// White noise in [-1, 1] from a fixed seed.
class Noise {
public:
    explicit Noise(uint32_t seed = 0x9e3779b9u) : state_(seed ? seed : 1) {}
    float Next();

private:
    uint32_t state_;
};

enum class FilterMode { LowPass, BandPass, HighPass };

// A state-variable filter in its trapezoidal form: stable for every cutoff below the Nyquist
// frequency, and cheap to sweep. Resonance 0 is gentle; towards 1 it rings.
class Filter {
public:
    Filter(FilterMode mode, float cutoff, float resonance, int sampleRate);
    void SetCutoff(float cutoff);
    float Process(float x);
    FilterMode mode;

private:
    int sampleRate_;
    float k_;
    float a1_ = 0, a2_ = 0, a3_ = 0;
    float ic1_ = 0, ic2_ = 0;
};

// One pitched note of a sound.
struct Note {
    Wave wave = Wave::Sine;
    float start = 0;         // seconds into the buffer
    float hold = 0.1f;       // seconds before the release begins
    float frequency = 440;   // Hz
    float frequencyEnd = 0;  // glides to this (exponentially) over the hold; 0 keeps the pitch
    float gain = 0.5f;
    Envelope envelope;
    float detune = 0;        // cents of a second voice beside the first; 0 for none
    float vibratoRate = 0;   // Hz
    float vibratoDepth = 0;  // cents
    float cutoff = 0;        // a low-pass at this frequency softens the wave; 0 for none
};

// A burst of filtered noise, its cutoff swept from `cutoff` to `cutoffEnd` over its length.
struct NoiseBurst {
    float start = 0;
    float hold = 0.05f;
    float gain = 0.3f;
    Envelope envelope;
    FilterMode mode = FilterMode::BandPass;
    float cutoff = 2000;
    float cutoffEnd = 0;  // 0 keeps the cutoff
    float resonance = 0.3f;
    uint32_t seed = 1;
};

// A sound being made: notes and noise are mixed in, then the whole is shaped and becomes a clip.
class Synth {
public:
    explicit Synth(float seconds, int sampleRate = 44100);

    void Add(const Note& note);
    void Add(const NoiseBurst& burst);
    // Mixes another buffer in, `offset` seconds from the start; what runs past the end is cut.
    void Mix(const Synth& other, float gain = 1, float offset = 0);
    // Repeats of the sound, each `delay` seconds after the last and `feedback` times as loud.
    void Echo(float delay, float feedback);
    // Filters the whole buffer.
    void Apply(FilterMode mode, float cutoff, float resonance = 0);
    // Ramps the first `in` and the last `out` seconds from and to silence, so the clip never
    // clicks where it starts or ends.
    void Fade(float in, float out);
    // Scales the buffer so that its loudest sample is `peak` (nothing happens to silence).
    void Normalize(float peak);
    float Peak() const;
    float Seconds() const { return float(samples.size()) / float(sampleRate); }
    AudioClipPtr Clip(const std::string& name) const&;
    // The clip of a sound that is done with: its samples move into the clip, not copied.
    AudioClipPtr Clip(const std::string& name) &&;

    int sampleRate;
    std::vector<float> samples;
};

// The frequency of a MIDI note number (69 is A4 at 440 Hz); fractions are allowed.
float NoteFrequency(float midiNote);
