/*
 * Builds sounds sample by sample: each note or noise burst is summed into the synth's mono buffer,
 * the whole buffer can then be echoed, filtered, faded or scaled, and a clip is made from the
 * result. Notes go through wave shapes specialised at compile time, driven by a 32-bit phase and
 * an envelope; bursts run random samples through a swept filter. Buffer operations work in place,
 * so their order matters: an echo added after a fade puts sound back into the faded end. Additions
 * sum without a limit, and normalizing is what brings the peak to a chosen level.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr double kTau = 6.283185307179586;

// 0 to 1 with zero slope at both ends: fades shaped this way have no corner to hear.
float Smooth(float x) {
    x = std::clamp(x, 0.f, 1.f);
    return x * x * (3 - 2 * x);
}

// One cycle of a sine, with one extra entry so interpolation never wraps.
constexpr int kTableSize = 4096;
// Built on first use and shared from then on; the initialisation of a local static is thread-safe.
const std::array<float, kTableSize + 1>& SineTable() {
    static const std::array<float, kTableSize + 1> table = [] {
        std::array<float, kTableSize + 1> t{};
        for (int i = 0; i <= kTableSize; ++i) t[size_t(i)] = float(std::sin(kTau * i / kTableSize));
        return t;
    }();
    return table;
}

// The phase is a 32-bit fraction of a cycle: it wraps round by itself and its top bits index
// the table directly.
using Phase = uint32_t;
constexpr double kPhaseUnit = 4294967296.0;  // one whole cycle
constexpr int kTableBits = 12;
static_assert(1 << kTableBits == kTableSize);

// The top 12 bits pick the entry and the low 20 bits blend towards the next one. Phase 0x40000000,
// a quarter cycle, gives entry 1024 with no blend, which is 1. The highest index is 4095, so i + 1
// stays inside the table thanks to its extra entry.
float TableSine(Phase phase) {
    const auto& t = SineTable();
    uint32_t i = phase >> (32 - kTableBits);
    float frac = float(phase & ((1u << (32 - kTableBits)) - 1)) * (1.f / float(1u << (32 - kTableBits)));
    return t[i] + (t[i + 1] - t[i]) * frac;
}

Phase PhaseStep(double cyclesPerSample) { return Phase(std::clamp(cyclesPerSample, 0.0, 0.5) * kPhaseUnit); }

// The correction that rounds off a step of a naive wave at phase t (in cycles), dt the phase step.
float PolyBlep(double t, double dt) {
    // Just after the jump the correction runs from -1 up to 0, and just before it from 0 up to 1.
    // Subtracted from a saw, it brings both sides of the jump to meet at 0. With dt = 0 neither
    // branch is taken for a phase in [0, 1), so nothing is divided by zero.
    if (t < dt) {
        t /= dt;
        return float(t + t - t * t - 1);
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return float(t * t + t + t + 1);
    }
    return 0;
}

// The wave at a phase, for a phase step of dt cycles.
template <Wave W>
float Shape(Phase phase, double dt) {
    if constexpr (W == Wave::Sine) {
        return TableSine(phase);
    } else if constexpr (W == Wave::Triangle) {
        // Starts at 0 and rises, like the sine.
        double q = double(Phase(phase + 0xC0000000u)) / kPhaseUnit;  // a quarter cycle back
        // Phase 0 gives q = 0.75 and the value 0; a quarter cycle in, q = 0 gives 1. A triangle
        // has corners but no jumps, so it takes no step correction.
        return float(4 * std::fabs(q - 0.5) - 1);
    } else if constexpr (W == Wave::Saw) {
        double p = double(phase) / kPhaseUnit;
        return float(2 * p - 1) - PolyBlep(p, dt);
    } else {
        // A square jumps twice a cycle: up at p = 0 and down at p = 0.5. q is the phase half a
        // cycle on, so it passes 0 at the fall, and that correction has the opposite sign.
        double p = double(phase) / kPhaseUnit, q = double(Phase(phase + 0x80000000u)) / kPhaseUnit;
        return (p < 0.5 ? 1.f : -1.f) + PolyBlep(p, dt) - PolyBlep(q, dt);
    }
}

float ShapeOf(Wave wave, Phase phase, double dt) {
    switch (wave) {
        case Wave::Sine:
            return Shape<Wave::Sine>(phase, dt);
        case Wave::Triangle:
            return Shape<Wave::Triangle>(phase, dt);
        case Wave::Saw:
            return Shape<Wave::Saw>(phase, dt);
        case Wave::Square:
            return Shape<Wave::Square>(phase, dt);
    }
    return 0;
}

}  // namespace

// The release scales the level reached at the end of the hold, so a note let go during its attack
// falls from there without a jump. With the default envelope and a hold of 0.1, the level at the
// release is about 0.816; at t = 0.125 half the release is over and the gain is about 0.408.
float Envelope::At(float t, float hold) const {
    if (t < 0) return 0;
    auto held = [this](float u) {
        // With no decay the attack rises straight to the sustain level, so there is no step.
        if (decay <= 0) return u < attack ? sustain * Smooth(u / attack) : sustain;
        if (u < attack) return Smooth(u / attack);
        return sustain + (1 - sustain) * std::exp(-(u - attack) / decay);
    };
    if (t < hold) return held(t);
    if (release <= 0) return 0;
    float r = (t - hold) / release;
    if (r >= 1) return 0;
    return held(hold) * (1 - Smooth(r));
}

// Taking off the floor keeps just the part within a cycle, so 1.25 and -0.75 both start at 0.25.
Oscillator::Oscillator(Wave wave, float phase) : wave(wave), phase_(Phase((phase - std::floor(phase)) * kPhaseUnit)) {}

// Returns the value at the current phase before moving on, so the first sample is the one at the
// starting phase. The phase accumulates, so a new frequency on the next call bends the pitch
// without a jump in the wave.
float Oscillator::Next(float frequency, int sampleRate) {
    Phase step = PhaseStep(double(frequency) / sampleRate);
    float v = ShapeOf(wave, phase_, double(step) / kPhaseUnit);
    phase_ += step;
    return v;
}

// A xorshift generator: a state of 0 would stay 0 for good, which is why the constructor turns
// seed 0 into 1. The top 24 bits are used because a float holds them exactly; they map to -1 up to
// just under 1.
float Noise::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return float(state_ >> 8) * (2.f / 16777216.f) - 1.f;
}

// k_ is the damping: about 1.414 at resonance 0 and about 0.042 at 1, never 0, so the ringing
// always dies away. It must be set before SetCutoff, which uses it.
Filter::Filter(FilterMode mode, float cutoff, float resonance, int sampleRate)
    : mode(mode), sampleRate_(sampleRate), k_(1.4142136f * (1 - 0.97f * std::clamp(resonance, 0.f, 1.f))) {
    SetCutoff(cutoff);
}

// Changes the coefficients but leaves the filter's memory, so a sweep carries on without a
// restart. The upper limit keeps the tangent away from half the sample rate, where it grows
// without bound.
void Filter::SetCutoff(float cutoff) {
    float fc = std::clamp(cutoff, 10.f, 0.49f * float(sampleRate_));
    float g = float(std::tan(kTau * 0.5 * fc / sampleRate_));
    a1_ = 1 / (1 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

// v1 is the band-pass and v2 the low-pass output of the same step; the high-pass is what remains
// of the input. ic1_ and ic2_ carry the state to the next sample, so samples must come in order,
// one signal to a filter.
float Filter::Process(float x) {
    float v3 = x - ic2_;
    float v1 = a1_ * ic1_ + a2_ * v3;
    float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    switch (mode) {
        case FilterMode::LowPass:
            return v2;
        case FilterMode::BandPass:
            return v1;
        case FilterMode::HighPass:
            return x - k_ * v1 - v2;
    }
    return v2;
}

Synth::Synth(float seconds, int sampleRate)
    : sampleRate(sampleRate), samples(size_t(std::max(0.f, seconds) * float(sampleRate) + 0.5f), 0.f) {}

// Envelopes and pitch changes are slow next to the wave, so they are worked out once a block of
// samples and followed in straight lines within it.
constexpr int kBlock = 16;

namespace {

// One note's samples [begin, end) added to `out`, with the wave fixed at compile time so the
// inner loop stays tight.
template <Wave W>
void RenderNote(const Note& note, int sampleRate, float* out, long begin, long end) {
    const float sr = float(sampleRate);
    Filter soften(FilterMode::LowPass, note.cutoff, 0, sampleRate);
    const bool detuned = note.detune != 0, soft = note.cutoff > 0;
    // 1200 cents make an octave: a detune of 12 puts the second voice of a 440 Hz note at about
    // 443.06 Hz.
    const double detuneRatio = std::exp2(note.detune / 1200.0);
    // The logarithm makes the glide even in pitch rather than in Hz: from 440 to 880, halfway
    // through the hold gives about 622 Hz.
    const float glide = note.frequencyEnd > 0 ? std::log(note.frequencyEnd / note.frequency) : 0;
    Phase pa = 0, pb = 0x40000000u;  // the second voice a quarter cycle apart, so the two never start as one
    float nextGain = note.envelope.At(float(begin) / sr, note.hold) * note.gain;
    for (long i0 = begin; i0 < end; i0 += kBlock) {
        const long i1 = std::min(end, i0 + kBlock);
        const float t0 = float(i0) / sr;
        float gain = nextGain;
        // Sampled a full block ahead even when the last block is short, so the slope matches the
        // division by kBlock, and each block starts at the gain the one before was heading for.
        nextGain = note.envelope.At(float(i0 + kBlock) / sr, note.hold) * note.gain;
        const float gainStep = (nextGain - gain) / kBlock;
        float f = note.frequency;
        // Capped at 1, so the note stays at its end frequency through the release.
        if (glide != 0) f *= std::exp(glide * std::min(1.f, note.hold > 0 ? t0 / note.hold : 1.f));
        if (note.vibratoDepth > 0)
            f *= std::exp2(note.vibratoDepth / 1200.f * float(std::sin(kTau * note.vibratoRate * t0)));
        const Phase sa = PhaseStep(double(f) / sampleRate), sb = PhaseStep(double(f) * detuneRatio / sampleRate);
        const double da = double(sa) / kPhaseUnit, db = double(sb) / kPhaseUnit;
        for (long i = i0; i < i1; ++i, gain += gainStep) {
            float v = Shape<W>(pa, da);
            pa += sa;
            if (detuned) {
                // Averaging keeps two voices within the range of one.
                v = 0.5f * (v + Shape<W>(pb, db));
                pb += sb;
            }
            if (soft) v = soften.Process(v);
            out[i] += v * gain;
        }
    }
}

}  // namespace

void Synth::Add(const Note& note) {
    const float sr = float(sampleRate);
    const long first = std::lround(note.start * sr);
    const long count = std::lround((note.hold + note.envelope.release) * sr);
    // Sample i of the note lands at first + i. A start of -0.1 s at 44100 gives first = -4410, so
    // begin = 4410 skips what falls before the buffer; end drops what runs past it.
    const long begin = std::max(0L, -first), end = std::min(count, long(samples.size()) - first);
    if (end <= begin) return;
    float* out = samples.data() + first;
    switch (note.wave) {
        case Wave::Sine:
            return RenderNote<Wave::Sine>(note, sampleRate, out, begin, end);
        case Wave::Triangle:
            return RenderNote<Wave::Triangle>(note, sampleRate, out, begin, end);
        case Wave::Saw:
            return RenderNote<Wave::Saw>(note, sampleRate, out, begin, end);
        case Wave::Square:
            return RenderNote<Wave::Square>(note, sampleRate, out, begin, end);
    }
}

void Synth::Add(const NoiseBurst& burst) {
    const float sr = float(sampleRate);
    long first = std::lround(burst.start * sr);
    long count = std::lround((burst.hold + burst.envelope.release) * sr);
    Noise noise(burst.seed);
    Filter filter(burst.mode, burst.cutoff, burst.resonance, sampleRate);
    const float sweep = burst.cutoffEnd > 0 ? std::log(burst.cutoffEnd / burst.cutoff) : 0;
    for (long i = 0; i < count; ++i) {
        long at = first + i;
        if (at >= long(samples.size())) break;
        float t = float(i) / sr;
        // Retuning every few samples is smooth enough for a sweep and much cheaper.
        if (sweep != 0 && i % 16 == 0) filter.SetCutoff(burst.cutoff * std::exp(sweep * std::min(1.f, t / burst.hold)));
        // The noise and filter also run for samples before the buffer, so a burst with a negative
        // start enters it in the state it would have reached by then.
        float v = filter.Process(noise.Next());
        if (at >= 0) samples[size_t(at)] += v * burst.envelope.At(t, burst.hold) * burst.gain;
    }
}

// Samples are matched one to one with no resampling, so both buffers need the same rate to keep
// the pitch.
void Synth::Mix(const Synth& other, float gain, float offset) {
    long first = std::lround(offset * float(sampleRate));
    for (size_t i = 0; i < other.samples.size(); ++i) {
        long at = first + long(i);
        if (at < 0) continue;
        if (at >= long(samples.size())) break;
        samples[size_t(at)] += other.samples[i] * gain;
    }
}

// Working forwards in place makes each repeat feed the next: a single 1 with feedback 0.5 returns
// as 0.5, then 0.25. The delay is at least one sample, so that no sample feeds on itself. The
// buffer does not grow, so repeats past its end are lost.
void Synth::Echo(float delay, float feedback) {
    size_t d = size_t(std::max(1L, std::lround(delay * float(sampleRate))));
    for (size_t i = d; i < samples.size(); ++i) samples[i] += feedback * samples[i - d];
}

void Synth::Apply(FilterMode mode, float cutoff, float resonance) {
    Filter f(mode, cutoff, resonance, sampleRate);
    for (float& s : samples) s = f.Process(s);
}

// The first and last samples of a ramp become exactly 0. Each length is cut to the buffer's, and
// where the two ramps overlap both apply.
void Synth::Fade(float in, float out) {
    size_t n = samples.size();
    size_t a = std::min(n, size_t(std::max(0.f, in) * float(sampleRate)));
    size_t b = std::min(n, size_t(std::max(0.f, out) * float(sampleRate)));
    for (size_t i = 0; i < a; ++i) samples[i] *= Smooth(float(i) / float(a));
    for (size_t i = 0; i < b; ++i) samples[n - 1 - i] *= Smooth(float(i) / float(b));
}

float Synth::Peak() const {
    float p = 0;
    for (float s : samples) p = std::max(p, std::fabs(s));
    return p;
}

void Synth::Normalize(float peak) {
    float p = Peak();
    if (p <= 0) return;
    float k = peak / p;
    for (float& s : samples) s *= k;
}

AudioClipPtr Synth::Clip(const std::string& name) const& {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = sampleRate;
    clip->samples = samples;
    return clip;
}

AudioClipPtr Synth::Clip(const std::string& name) && {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = sampleRate;
    clip->samples = std::move(samples);
    // A moved-from vector has unspecified contents; clearing it leaves the synth definitely empty.
    samples.clear();
    return clip;
}

float NoteFrequency(float midiNote) { return 440.f * std::exp2((midiNote - 69.f) / 12.f); }
