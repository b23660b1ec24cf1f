#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "tests/TestSession.h"
#include "ui/AudioManager.h"

namespace {

float Peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

float Rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? float(std::sqrt(sum / double(to - from))) : 0;
}

// How alike two clips are, from 0 (nothing in common) to 1 (the same wave), over their overlap.
float Likeness(const std::vector<float>& a, const std::vector<float>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (float v : a) aa += double(v) * v;
    for (float v : b) bb += double(v) * v;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) ab += double(a[i]) * b[i];
    return float(std::fabs(ab) / std::sqrt(aa * bb));
}

class AudioClipsTest : public GameTest {
protected:
    void SetUp() override {
        Boot();
        Frames(1);
    }
    AudioManager& am() { return *AudioManager::I(); }
};

TEST_F(AudioClipsTest, EveryEffectIsShortAudibleAndFreeOfClicks) {
    ASSERT_EQ(am().sounds.size(), size_t(kSoundTypeCount));
    for (int i = 0; i < kSoundTypeCount; ++i) {
        const char* name = SoundName(SoundType2(i));
        SCOPED_TRACE(name);
        const Sound& entry = am().sounds[size_t(i)];
        ASSERT_NE(entry.sound, nullptr);
        const AudioClip& clip = *entry.sound;
        EXPECT_EQ(clip.name, name);  // scripted play reports effects by their clip's name
        EXPECT_EQ(clip.sampleRate, 44100);
        EXPECT_GE(clip.Length(), 0.05f);
        EXPECT_LE(clip.Length(), 0.8f);
        EXPECT_GT(entry.volume, 0);
        EXPECT_LE(entry.volume, 1);
        EXPECT_EQ(entry.pitch, 1);

        const auto& s = clip.samples;
        EXPECT_LE(Peak(s), 0.9f);
        EXPECT_GE(Peak(s), 0.2f);
        EXPECT_LT(std::fabs(s.front()), 1e-3f);
        EXPECT_LT(std::fabs(s.back()), 1e-3f);
        // The last 5 ms are close to silence: the sound has died away, not been cut.
        size_t tail = 44100 / 200;
        EXPECT_LT(Rms(s, s.size() - tail, s.size()), 0.01f);
    }
}

TEST_F(AudioClipsTest, TheEffectsSoundDifferentFromEachOther) {
    for (int i = 0; i < 8; ++i)
        for (int k = i + 1; k < 8; ++k) {
            float like = Likeness(am().sounds[size_t(i)].sound->samples, am().sounds[size_t(k)].sound->samples);
            EXPECT_LT(like, 0.5f) << SoundName(SoundType2(i)) << " and " << SoundName(SoundType2(k));
        }
}

TEST_F(AudioClipsTest, MusicIsACalmLoopOfTheRightLength) {
    const AudioPlayer& player = *am().backgroundMusic;
    ASSERT_NE(player.clip, nullptr);
    const AudioClip& music = *player.clip;
    EXPECT_EQ(music.name, "Music");
    EXPECT_EQ(music.sampleRate, 44100);
    EXPECT_GE(music.Length(), 8);
    EXPECT_LE(music.Length(), 20);
    EXPECT_LE(Peak(music.samples), 0.9f);
    EXPECT_GE(Rms(music.samples, 0, music.samples.size()), 0.05f);
    EXPECT_LT(std::fabs(music.samples.back() - music.samples.front()), 0.01f);
    EXPECT_LT(std::fabs(music.samples.front()), 0.01f);  // its first start does not click
    EXPECT_TRUE(player.loop);
    EXPECT_TRUE(player.playOnAwake);
}

// Through the mixer, the step from the last sample to the first is no bigger than the
// steps within the music.
TEST_F(AudioClipsTest, TheMusicLoopsWithoutAJump) {
    AudioPlayer& player = *am().backgroundMusic;
    const auto& s = player.clip->samples;
    float ordinary = 0;
    for (size_t i = 1; i < s.size(); ++i) ordinary = std::max(ordinary, std::fabs(s[i] - s[i - 1]));

    player.Play();  // from the beginning
    const int before = 64, across = 128;
    engine().audio.Skip(int(s.size()) - before);
    std::vector<float> out(size_t(across) * 2);
    engine().audio.Render(out.data(), across);
    EXPECT_TRUE(player.isPlaying());
    float seam = 0, level = 0;
    for (int f = 1; f < across; ++f) {
        seam = std::max(seam, std::fabs(out[size_t(f) * 2] - out[size_t(f - 1) * 2]));
        level = std::max(level, std::fabs(out[size_t(f) * 2]));
    }
    float gain = player.volume * engine().audio.masterVolume;
    EXPECT_LE(seam, ordinary * gain);
    EXPECT_LT(seam, 0.01f);
    EXPECT_LT(level, 0.05f);
}

// A third effect while two sound takes the second player and cuts off its effect mid-note. The
// game hears the cut at once, the ear must not: heard against the same moments without the third
// effect, what goes missing in the first third of a millisecond is a small part of the sound cut.
// Cases a player meets: the next piece picked up while a clear still rings, a button pressed then,
// a piece pressed, let go back to the queue and pressed again quickly.
TEST_F(AudioClipsTest, AThirdEffectCutsOffTheSecondWithoutAClick) {
    using S = SoundType2;
    struct Case {
        S first, second, third;
        float gap;    // seconds from the first to the second
        float after;  // seconds from the second to the third
    } cases[] = {{S::SetSound, S::DestroySound, S::SelectSound, 0, 0.1f},
                 {S::SetSound, S::DestroySound, S::ButtonClickSound, 0, 0.16f},
                 {S::SelectSound, S::DeselectSound, S::SelectSound, 0.02f, 0.05f},
                 {S::DeselectSound, S::SelectSound, S::DeselectSound, 0.02f, 0.06f}};
    const int window = 512, early = 16;
    // The left channel from the moment the third effect is asked for (or would be).
    auto listen = [this](const Case& c, bool third) {
        Boot();
        Frames(1);
        Mixer& mixer = engine().audio;
        mixer.Skip(mixer.sampleRate() / 5);  // past the click of the first frame's theme press
        am().PlaySound(c.first);
        mixer.Skip(int(c.gap * float(mixer.sampleRate())));
        am().PlaySound(c.second);
        mixer.Skip(int(c.after * float(mixer.sampleRate())));
        EXPECT_TRUE(am().sound->isPlaying() && am().sound2->isPlaying());
        if (third) am().PlaySound(c.third);
        std::vector<float> out(size_t(window) * 2);
        mixer.Render(out.data(), window);
        std::vector<float> left;
        for (size_t f = 0; f < out.size(); f += 2) left.push_back(out[f]);
        return left;
    };
    for (const Case& c : cases) {
        std::string name = std::string(SoundName(c.first)) + ", " + SoundName(c.second) + ", then " +
                           SoundName(c.third) + " " + std::to_string(c.after) + " s later";
        std::vector<float> without = listen(c, false), with = listen(c, true);
        const Sound& third = am().sounds[size_t(c.third)];
        float gain = third.volume * engine().audio.masterVolume;
        // What is missing: the sound without the third effect, less what is heard with it beyond
        // the third effect itself.
        float missingEarly = 0, missing = 0;
        for (int f = 0; f < window; ++f) {
            float gone = std::fabs(without[size_t(f)] - (with[size_t(f)] - third.sound->samples[size_t(f)] * gain));
            missing = std::max(missing, gone);
            if (f < early) missingEarly = std::max(missingEarly, gone);
        }
        ASSERT_GT(missing, 0.05f) << name << ": nothing loud was cut off";
        EXPECT_LT(missingEarly, 0.15f * missing)
            << name << ": " << missingEarly << " of a sound at " << missing << " stops within " << early << " samples";
    }
}

TEST_F(AudioClipsTest, ClipsAreMadeOncePerProcess) {
    std::vector<AudioClipPtr> first;
    for (const Sound& s : am().sounds) first.push_back(s.sound);
    AudioClipPtr music = am().backgroundMusic->clip;
    Boot();
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(am().sounds[i].sound, first[i]) << i;
    EXPECT_EQ(am().backgroundMusic->clip, music);
}

}  // namespace
