/*
 * Checks the sound synthesis by measuring what it produces: level as a root mean square, pitch by
 * counting rising zero crossings, and smoothness by the largest step between neighbouring samples.
 * The tests go from the parts (envelope, oscillators, noise, filters) to notes and noise bursts
 * placed in a buffer, then to operations on that buffer and its handover as a clip. Times are in
 * seconds and become sample indices through one shared sample rate. Both measuring helpers take a
 * range that includes its first index and excludes its last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/Synth.h"

namespace {

constexpr int kRate = 44100;

// A steady 0.5 gives 0.5, and whole cycles of a sine with peak 1 give about 0.707. An empty range
// gives 0 instead of dividing by zero; the end must not exceed the size of the buffer.
float Rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? float(std::sqrt(sum / double(to - from))) : 0;
}

// One cycle of a plain wave rises through zero once, so the count divided by the seconds covered
// is the frequency. Zero counts as the upper side: -0.1, 0, 0.1 is one crossing. A wave that
// starts at zero has no crossing there, as no negative sample comes before it.
int RisingZeroCrossings(const std::vector<float>& s, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++n;
    return n;
}

const char* WaveName(Wave w) {
    switch (w) {
        case Wave::Sine:
            return "Sine";
        case Wave::Triangle:
            return "Triangle";
        case Wave::Square:
            return "Square";
        case Wave::Saw:
            return "Saw";
    }
    return "?";
}

TEST(Synth, EnvelopeRisesHoldsAndFallsWithoutJumps) {
    struct Case {
        const char* what;
        Envelope env;
        float hold;
    };
    // The envelope fields are attack, decay, sustain and release. The third row is let go at 0.2
    // s, inside its 0.5 s attack, so it never reaches the top and the check of the top is skipped
    // for it.
    const Case cases[] = {
        {"held pad", {0.2f, 0, 0.8f, 0.3f}, 1.0f},
        {"struck bell", {0.002f, 0.1f, 0, 0.04f}, 0.3f},
        {"released during its attack", {0.5f, 0.1f, 0.5f, 0.1f}, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.env.At(0, c.hold), 0);
        EXPECT_EQ(c.env.At(-0.1f, c.hold), 0);
        EXPECT_EQ(c.env.At(c.hold + c.env.release, c.hold), 0);
        EXPECT_EQ(c.env.At(c.hold + c.env.release + 1, c.hold), 0);
        // The top of the attack: full, or the sustain level when there is no decay.
        float top = c.env.decay > 0 ? 1 : c.env.sustain;
        if (c.hold > c.env.attack) {
            EXPECT_NEAR(c.env.At(c.env.attack, c.hold), top, 1e-3);
        }
        // No sample-to-sample step bigger than the fastest ramp allows: nothing to click.
        float fastest = std::min(c.env.attack, c.env.release);
        // The bell's 0.002 s attack is 88.2 samples, so its limit is 1.6 / 88.2 + 0.0001, about
        // 0.018. A straight ramp would step by 0.011; the factor leaves room for a curved one that
        // is steeper in places.
        float limit = 1.6f / (fastest * kRate) + 1e-4f;
        float worst = 0, prev = 0;
        // The previous value starts at 0, the level just checked for time 0. The loop runs 0.01 s
        // past the release, so a jump at the very end would show as well.
        for (int i = 1; i < int((c.hold + c.env.release + 0.01f) * kRate); ++i) {
            float v = c.env.At(float(i) / kRate, c.hold);
            worst = std::max(worst, std::fabs(v - prev));
            prev = v;
        }
        EXPECT_LE(worst, limit);
    }
    Envelope pad{0.2f, 0, 0.8f, 0.3f};
    EXPECT_NEAR(pad.At(0.6f, 1), 0.8f, 1e-6);
    // The decay begins when the attack ends, at 0.002 s, so 0.102 s is 0.1 s into it. With a
    // sustain of 0 the level there is about 0.368.
    Envelope bell{0.002f, 0.1f, 0, 0.04f};
    EXPECT_NEAR(bell.At(0.102f, 1), std::exp(-1.f), 1e-3);  // one time constant into the decay
}

TEST(Synth, OscillatorsKeepTheirFrequencyAndLevel) {
    for (Wave w : {Wave::Sine, Wave::Triangle, Wave::Square, Wave::Saw}) {
        for (float hz : {110.f, 440.f, 1760.f}) {
            SCOPED_TRACE(std::string(WaveName(w)) + " at " + std::to_string(hz) + " Hz");
            Oscillator osc(w);
            // Exactly one second of samples, so the number of crossings is the frequency in hertz.
            std::vector<float> s(kRate);
            for (float& v : s) v = osc.Next(hz, kRate);
            EXPECT_NEAR(RisingZeroCrossings(s, 0, s.size()), hz, 1.5);
            float peak = 0;
            double mean = 0;
            for (float v : s) {
                peak = std::max(peak, std::fabs(v));
                mean += v;
            }
            EXPECT_GT(peak, 0.9f);
            EXPECT_LT(peak, 1.2f);  // the smoothed edges overshoot a little, no more
            EXPECT_NEAR(mean / double(s.size()), 0, 0.01);
        }
    }
}

TEST(Synth, NoiseIsRepeatableAndCentred) {
    // The first two share a seed and must be drawn in step. The third has another seed, and a
    // single differing draw is enough, since two sequences may agree by chance here and there.
    Noise a(42), b(42), c(43);
    bool differs = false;
    double mean = 0;
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        float x = a.Next();
        ASSERT_EQ(x, b.Next());
        if (x != c.Next()) differs = true;
        ASSERT_GE(x, -1);
        ASSERT_LE(x, 1);
        mean += x;
    }
    EXPECT_TRUE(differs);
    EXPECT_NEAR(mean / n, 0, 0.01);
}

TEST(Synth, FiltersPassAndStopTheRightBands) {
    struct Case {
        FilterMode mode;
        float cutoff;
        float input;
        float minGain, maxGain;
    };
    const Case cases[] = {
        {FilterMode::LowPass, 500, 100, 0.9f, 1.05f},    {FilterMode::LowPass, 500, 8000, 0, 0.02f},
        {FilterMode::HighPass, 500, 8000, 0.9f, 1.05f},  {FilterMode::HighPass, 500, 60, 0, 0.03f},
        {FilterMode::BandPass, 1000, 1000, 0.6f, 1.05f}, {FilterMode::BandPass, 1000, 50, 0, 0.1f},
        {FilterMode::BandPass, 1000, 15000, 0, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(int(c.mode)) + ", cutoff " + std::to_string(c.cutoff) + ", input " +
                     std::to_string(c.input));
        Filter f(c.mode, c.cutoff, 0, kRate);
        Oscillator osc(Wave::Sine);
        std::vector<float> in(kRate / 2), out(kRate / 2);
        // The input is kept while it is filtered, so both levels are taken over the same samples:
        // the last quarter of a second of the half second made.
        for (size_t i = 0; i < in.size(); ++i) out[i] = f.Process(in[i] = osc.Next(c.input, kRate));
        // Measured once the filter has settled.
        float gain = Rms(out, in.size() / 2, in.size()) / Rms(in, in.size() / 2, in.size());
        EXPECT_GE(gain, c.minGain);
        EXPECT_LE(gain, c.maxGain);
    }
}

TEST(Synth, NoteSoundsOnlyWhereItIsPlacedAndGlides) {
    Synth s(1.0f, kRate);
    Note n;
    // The note is held from 0.2 to 0.6 s and released by 0.7 s. The windows below keep a small
    // distance from these edges, so rounding a time to a sample cannot change the result.
    n.start = 0.2f;
    n.hold = 0.4f;
    n.frequency = 400;
    n.frequencyEnd = 800;
    n.envelope = {0.01f, 0, 1, 0.1f};
    s.Add(n);
    auto at = [](float t) { return size_t(t * kRate); };
    EXPECT_EQ(Rms(s.samples, 0, at(0.2f)), 0);
    EXPECT_GT(Rms(s.samples, at(0.25f), at(0.55f)), 0.2f);
    EXPECT_EQ(Rms(s.samples, at(0.71f), s.samples.size()), 0);
    // The pitch has doubled by the end of the hold.
    EXPECT_NEAR(RisingZeroCrossings(s.samples, at(0.21f), at(0.26f)), 400 * 0.05 * 1.09, 2);
    // This window lies in the release, where the pitch stays at its end value: 800 * 0.05 = 40
    // crossings.
    EXPECT_NEAR(RisingZeroCrossings(s.samples, at(0.6f), at(0.65f)), 800 * 0.05, 2);

    // A note that runs past the end is cut there; one that starts before the beginning too.
    Synth tiny(0.05f, kRate);
    Note early = n;
    // The hold now runs from -0.1 to 0.3 s around a buffer of 0.05 s, so both ends are cut. The
    // buffer starts 0.1 s into the note, past its attack, and must not grow.
    early.start = -0.1f;
    tiny.Add(early);
    EXPECT_EQ(tiny.samples.size(), size_t(0.05f * kRate + 0.5f));
    EXPECT_GT(Rms(tiny.samples, 0, tiny.samples.size()), 0.2f);
}

TEST(Synth, NoiseBurstSweepsItsBand) {
    Synth s(0.4f, kRate);
    NoiseBurst b;
    b.hold = 0.3f;
    // Hold and release end at 0.39 s, just inside the 0.4 s buffer, so the last sample is silent.
    b.envelope = {0.01f, 0, 1, 0.09f};
    b.mode = FilterMode::LowPass;
    b.cutoff = 200;
    b.cutoffEnd = 8000;
    s.Add(b);
    // More crossings (brighter) late in the sweep than early.
    int early = RisingZeroCrossings(s.samples, size_t(0.02f * kRate), size_t(0.07f * kRate));
    // Both windows last 0.05 s, so their counts compare directly.
    int late = RisingZeroCrossings(s.samples, size_t(0.25f * kRate), size_t(0.30f * kRate));
    EXPECT_GT(late, 3 * early);
    EXPECT_EQ(s.samples.front(), 0);
    EXPECT_NEAR(s.samples.back(), 0, 1e-6);
}

TEST(Synth, ShapingTheBuffer) {
    Synth s(0.5f, kRate);
    s.samples[0] = 1;  // an impulse
    // The echo feeds on itself: the impulse returns as 0.5 after one delay and as 0.25 after two.
    s.Echo(0.1f, 0.5f);
    const size_t d = size_t(0.1f * kRate);
    EXPECT_FLOAT_EQ(s.samples[d], 0.5f);
    EXPECT_FLOAT_EQ(s.samples[2 * d], 0.25f);
    EXPECT_FLOAT_EQ(s.samples[d + 1], 0);

    Synth tone(0.5f, kRate);
    Note n;
    n.hold = 0.5f;
    // This envelope has no ramp at either end, so smoothing the ends is left to Fade.
    n.envelope = {0, 0, 1, 0};
    n.gain = 0.3f;
    tone.Add(n);
    tone.Fade(0.01f, 0.05f);
    EXPECT_EQ(tone.samples.front(), 0);
    EXPECT_EQ(tone.samples.back(), 0);
    tone.Normalize(0.8f);
    EXPECT_FLOAT_EQ(tone.Peak(), 0.8f);

    Synth mix(0.3f, kRate);
    // Half of the peak of 0.8 gives 0.4, placed from 0.1 s on. The tone is longer than the room
    // left, and only its first 0.2 s fit.
    mix.Mix(tone, 0.5f, 0.1f);
    EXPECT_EQ(Rms(mix.samples, 0, size_t(0.1f * kRate)), 0);
    EXPECT_NEAR(mix.Peak(), 0.4f, 0.01f);

    Synth silent(0.1f, kRate);
    // Silence has no peak to scale by: dividing by it would fill the buffer with values that are
    // not numbers.
    silent.Normalize(0.8f);
    EXPECT_EQ(silent.Peak(), 0);

    AudioClipPtr clip = tone.Clip("Tone");
    EXPECT_EQ(clip->name, "Tone");
    EXPECT_EQ(clip->sampleRate, kRate);
    EXPECT_EQ(clip->samples, tone.samples);
    EXPECT_NEAR(clip->Length(), 0.5f, 1e-4);
    // A sound that is done with hands its samples over: the same clip, and no second buffer.
    const float* buffer = tone.samples.data();
    // The same address shows that the buffer was moved, not copied. The samples are compared with
    // the earlier clip, because the tone has given its own away.
    AudioClipPtr moved = std::move(tone).Clip("Tone");
    EXPECT_EQ(moved->samples, clip->samples);
    EXPECT_EQ(moved->sampleRate, kRate);
    EXPECT_EQ(moved->samples.data(), buffer);
}

TEST(Synth, NoteFrequencies) {
    struct Case {
        float midi, hz;
    };
    // Twelve steps make an octave: 81 doubles the 440 Hz of 69, and 57 halves it. 60 lies nine
    // steps below, 440 * 2^(-9/12) = 261.6256, and fractions of a step work the same way.
    for (Case c : {Case{69, 440}, Case{81, 880}, Case{57, 220}, Case{60, 261.6256f}, Case{69.5f, 452.893f}}) {
        SCOPED_TRACE(c.midi);
        EXPECT_NEAR(NoteFrequency(c.midi), c.hz, 0.01f);
    }
}

}  // namespace
