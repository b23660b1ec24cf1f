#include "scene/SoundBank.h"

#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/audio/Audio.h"
#include "platform/audio/Synth.h"

namespace {

// MIDI note numbers of the notes used below.
enum : int {
    A2 = 45,
    C3 = 48,
    F2 = 41,
    G2 = 43,
    C4 = 60,
    D4 = 62,
    E4 = 64,
    F4 = 65,
    G4 = 67,
    A4 = 69,
    B4 = 71,
    C5 = 72,
    D5 = 74,
    E5 = 76,
    G5 = 79,
    A5 = 81,
    C6 = 84,
    D6 = 86,
    E6 = 88,
    G6 = 91,
    A6 = 93,
    C7 = 96
};

float Hz(int midi) { return NoteFrequency(float(midi)); }

// A struck bell-like tone: a sine with a few quieter, faster-dying partials above it.
void Bell(Synth& s, float start, float frequency, float ring, float gain) {
    struct Partial {
        float ratio, gain, ring;
    };
    for (Partial p :
         {Partial{1, 1, 1}, Partial{2, 0.35f, 0.5f}, Partial{3.01f, 0.12f, 0.3f}, Partial{4.2f, 0.05f, 0.2f}}) {
        Note n{.start = start,
               .hold = ring * 3,
               .frequency = frequency * p.ratio,
               .gain = gain * p.gain,
               .envelope = {0.002f, ring * p.ring, 0, 0.04f}};
        s.Add(n);
    }
}

// Every effect ends in the same way: its own loudness, and no click at either end.
AudioClipPtr Finish(Synth& s, const char* name, float peak, float fadeOut) {
    s.Fade(0.002f, fadeOut);
    s.Normalize(peak);
    return std::move(s).Clip(name);
}

// A soft, short tick: a high sine that drops at once, with a breath of noise on its edge.
AudioClipPtr ButtonClick() {
    Synth s(0.07f);
    Note tick{
        .hold = 0.04f, .frequency = 1500, .frequencyEnd = 900, .gain = 0.8f, .envelope = {0.001f, 0.012f, 0, 0.015f}};
    s.Add(tick);
    NoiseBurst edge{.hold = 0.008f, .gain = 0.35f, .envelope = {0.0005f, 0.003f, 0, 0.004f}, .cutoff = 3500};
    s.Add(edge);
    return Finish(s, "ButtonClickSound", 0.45f, 0.01f);
}

// Lines cleared: a quick upward run of bells over an airy sweep, with a short echo.
AudioClipPtr Destroy() {
    Synth s(0.62f);
    int run[] = {C6, D6, E6, G6, A6, C7};
    for (int i = 0; i < 6; ++i) Bell(s, 0.045f * float(i), Hz(run[i]), 0.07f, 0.22f);
    NoiseBurst air{.hold = 0.12f,
                   .gain = 0.3f,
                   .envelope = {0.04f, 0.2f, 0.6f, 0.28f},
                   .mode = FilterMode::BandPass,
                   .cutoff = 1500,
                   .cutoffEnd = 7000,
                   .resonance = 0.5f};
    s.Add(air);
    s.Echo(0.09f, 0.25f);
    return Finish(s, "DestroySound", 0.7f, 0.1f);
}

// A gliding blip for picking up or putting back a piece; up for one, down for the other.
Synth Blip(float from, float to, float length) {
    Synth s(length);
    Note body{.wave = Wave::Triangle,
              .hold = length * 0.6f,
              .frequency = from,
              .frequencyEnd = to,
              .gain = 0.7f,
              .envelope = {0.004f, 0.05f, 0.4f, length * 0.35f},
              .cutoff = 3000};
    s.Add(body);
    Note shine = body;
    shine.wave = Wave::Sine;
    shine.frequency = from * 2;
    shine.frequencyEnd = to * 2;
    shine.gain = 0.12f;
    s.Add(shine);
    return s;
}

AudioClipPtr Select() {
    Synth s = Blip(Hz(C5), Hz(G5), 0.12f);
    return Finish(s, "SelectSound", 0.5f, 0.02f);
}

AudioClipPtr Deselect() {
    Synth s = Blip(Hz(E5), Hz(A4), 0.14f);
    return Finish(s, "DeselectSound", 0.42f, 0.02f);
}

// A drop where the piece does not fit: two low, muffled knocks, a step down, kept quiet so
// that a wrong key is told without being scolded.
AudioClipPtr Refuse() {
    Synth s(0.16f);
    for (auto [start, note] : {std::pair{0.f, Hz(E4) / 2}, std::pair{0.07f, Hz(C4) / 2}}) {
        Note knock{.wave = Wave::Triangle,
                   .start = start,
                   .hold = 0.03f,
                   .frequency = note,
                   .frequencyEnd = note * 0.94f,
                   .gain = 0.6f,
                   .envelope = {0.003f, 0.04f, 0, 0.03f},
                   .cutoff = 900};
        s.Add(knock);
    }
    return Finish(s, "RefuseSound", 0.3f, 0.02f);
}

// A piece set down: a soft wooden knock, a low tone that drops and dies quickly.
AudioClipPtr Set() {
    Synth s(0.2f);
    Note knock{
        .hold = 0.12f, .frequency = 260, .frequencyEnd = 150, .gain = 0.8f, .envelope = {0.002f, 0.04f, 0, 0.05f}};
    s.Add(knock);
    Note wood = knock;
    wood.wave = Wave::Triangle;
    wood.frequency = 540;
    wood.frequencyEnd = 320;
    wood.envelope.decay = 0.02f;
    wood.cutoff = 1800;
    wood.gain = 0.3f;
    s.Add(wood);
    NoiseBurst tap{.hold = 0.015f,
                   .gain = 0.5f,
                   .envelope = {0.001f, 0.006f, 0, 0.008f},
                   .mode = FilterMode::LowPass,
                   .cutoff = 1200};
    s.Add(tap);
    return Finish(s, "SetSound", 0.65f, 0.03f);
}

// The end of a game: three soft falling notes, the last one left to ring and waver.
AudioClipPtr GameOver() {
    Synth s(0.8f);
    struct Step {
        float start;
        int note;
        float hold;
    };
    for (Step st : {Step{0, G4, 0.14f}, Step{0.18f, E4, 0.14f}, Step{0.36f, C4, 0.26f}}) {
        Note n{.wave = Wave::Triangle,
               .start = st.start,
               .hold = st.hold,
               .frequency = Hz(st.note),
               .gain = 0.5f,
               .envelope = {0.01f, 0.2f, 0.55f, st.note == C4 ? 0.17f : 0.08f},
               .cutoff = 1400};
        if (st.note == C4) {
            n.vibratoRate = 5;
            n.vibratoDepth = 12;
        }
        s.Add(n);
        Note under = n;
        under.wave = Wave::Sine;
        under.frequency = Hz(st.note - 12);
        under.cutoff = 0;
        under.gain = 0.3f;
        s.Add(under);
    }
    return Finish(s, "GameOverSound", 0.6f, 0.12f);
}

// A friendly two-note chime upwards.
AudioClipPtr GoodJob() {
    Synth s(0.6f);
    Bell(s, 0, Hz(G5), 0.12f, 0.5f);
    Bell(s, 0.13f, Hz(C6), 0.16f, 0.6f);
    return Finish(s, "GoodJobSound", 0.6f, 0.1f);
}

// A new best: a bright rising arpeggio that lands on a held, shimmering chord.
AudioClipPtr HitHighScore() {
    Synth s(0.8f);
    int run[] = {C5, E5, G5, C6};
    for (int i = 0; i < 4; ++i) Bell(s, 0.08f * float(i), Hz(run[i]), 0.1f, 0.4f);
    for (int note : {C6, E6, G6}) {
        Note lead{.wave = Wave::Square,
                  .start = 0.32f,
                  .hold = 0.25f,
                  .frequency = Hz(note),
                  .gain = 0.12f,
                  .envelope = {0.02f, 0.15f, 0.5f, 0.2f},
                  .detune = 9,
                  .vibratoRate = 6,
                  .vibratoDepth = 8,
                  .cutoff = 2500};
        s.Add(lead);
    }
    NoiseBurst sparkle{.start = 0.3f,
                       .hold = 0.15f,
                       .gain = 0.08f,
                       .envelope = {0.02f, 0.1f, 0.3f, 0.3f},
                       .mode = FilterMode::HighPass,
                       .cutoff = 6000};
    s.Add(sparkle);
    return Finish(s, "HitHighScoreSound", 0.7f, 0.12f);
}

// A calm 16-second loop: four soft pad chords over a sine bass, with a slow pentatonic
// arpeggio that echoes. The last chord dies away just as the first one swells in again, so the
// loop point is a short quiet breath rather than a jump, and the first start does not click.
AudioClipPtr Music() {
    constexpr float kLoop = 16, kChord = 4, kStep = 0.5f;
    struct Chord {
        int bass;
        std::initializer_list<int> pad;
        std::initializer_list<int> arp;
    };
    const Chord chords[] = {
        {C3, {C4, E4, G4, D5}, {C5, E5, G5, A5, G5, E5, D5, E5}},
        {A2, {C4, E4, G4, A4}, {A4, C5, E5, G5, E5, C5, A4, C5}},
        {F2, {C4, F4, A4, E5}, {A4, C5, E5, G5, A5, G5, E5, C5}},
        {G2, {D4, G4, B4, D5}, {G4, A4, D5, E5, G5}},
    };
    // Each layer is a 16-second buffer of its own (2.8 MiB); the pads are mixed in and gone before
    // the arpeggio is made, so that no more than two are ever held at once.
    Synth s(kLoop);
    {
        Synth pads(kLoop);  // softened together afterwards: one filter instead of one a note
        for (int k = 0; k < 4; ++k) {
            const Chord& c = chords[k];
            const float start = kChord * float(k);
            const bool last = k == 3;
            for (int note : c.pad) {
                // Each chord rings on into the next. Round the loop point the last one fades quickly
                // and the first swells quickly, so the breath between them is short.
                Note pad{.wave = Wave::Triangle,
                         .start = start,
                         .hold = last ? 3.3f : kChord,
                         .frequency = Hz(note),
                         .gain = 0.07f,
                         .envelope = {k == 0 ? 0.35f : 1.2f, 0, 1, last ? 0.7f : 1.5f},
                         .detune = 8};
                pads.Add(pad);
            }
            Note bass{.start = start,
                      .hold = last ? 3.2f : 3.3f,
                      .frequency = Hz(c.bass),
                      .gain = 0.2f,
                      .envelope = {0.08f, 0, 1, last ? 0.75f : 0.6f}};
            s.Add(bass);
        }
        pads.Apply(FilterMode::LowPass, 1100);
        s.Mix(pads);
    }
    Synth arp(kLoop);
    for (int k = 0; k < 4; ++k) {
        float t = kChord * float(k);
        for (int note : chords[k].arp) {
            Note tone{
                .start = t, .hold = 0.45f, .frequency = Hz(note), .gain = 0.13f, .envelope = {0.006f, 0.25f, 0, 0.05f}};
            arp.Add(tone);
            Note overtone = tone;
            overtone.frequency *= 2;
            overtone.envelope.decay = 0.08f;
            overtone.gain = 0.03f;
            arp.Add(overtone);
            t += kStep;
        }
    }
    arp.Echo(0.75f, 0.3f);
    s.Mix(arp);
    s.Fade(0.02f, 0.05f);
    s.Normalize(0.5f);
    return std::move(s).Clip("Music");
}

}  // namespace

namespace {
// Shared by the thread that makes the clips and the game's thread. The thread is not waited
// for: a run that ends before the clips are made simply leaves, and the thread touches
// nothing but this state, which is never freed for that reason.
struct Making {
    std::mutex mutex;
    std::condition_variable done;
    const SoundBank* bank = nullptr;
};
Making& State() {
    static Making* making = new Making;
    return *making;
}
std::once_flag started;
}  // namespace

void SoundBank::Prepare() {
    std::call_once(started, [] {
        auto make = [] {
            const SoundBank* bank = new SoundBank;  // kept for the whole process
            Making& m = State();
            std::lock_guard lock(m.mutex);
            m.bank = bank;
            m.done.notify_all();
        };
        try {
            std::thread(make).detach();
        } catch (const std::system_error&) {
            make();  // no threads here (a browser build without them): made now, at once
        }
    });
}

const SoundBank* SoundBank::Ready() {
    Prepare();
    Making& m = State();
    std::lock_guard lock(m.mutex);
    return m.bank;
}

const SoundBank& SoundBank::Get() {
    Prepare();
    Making& m = State();
    std::unique_lock lock(m.mutex);
    m.done.wait(lock, [&] { return m.bank != nullptr; });
    return *m.bank;
}

const char* SoundBank::EffectName(SoundType2 type) {
    static constexpr const char* kNames[] = {"ButtonClickSound", "DestroySound",      "SelectSound",
                                             "SetSound",         "DeselectSound",     "GameOverSound",
                                             "GoodJobSound",     "HitHighScoreSound", "RefuseSound"};
    return kNames[size_t(type)];
}

SoundBank::SoundBank() {
    effects[size_t(SoundType2::ButtonClickSound)] = ButtonClick();
    effects[size_t(SoundType2::DestroySound)] = Destroy();
    effects[size_t(SoundType2::SelectSound)] = Select();
    effects[size_t(SoundType2::SetSound)] = Set();
    effects[size_t(SoundType2::DeselectSound)] = Deselect();
    effects[size_t(SoundType2::GameOverSound)] = GameOver();
    effects[size_t(SoundType2::GoodJobSound)] = GoodJob();
    effects[size_t(SoundType2::HitHighScoreSound)] = HitHighScore();
    effects[size_t(SoundType2::RefuseSound)] = Refuse();
    music = Music();
}
