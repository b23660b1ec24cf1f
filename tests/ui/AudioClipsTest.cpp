#include <cmath>
#include <string>
#include <vector>

#include "platform/Audio.h"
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
    ASSERT_EQ(am().sounds.size(), 8u);
    for (int i = 0; i < 8; ++i) {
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

// A third effect while two sound takes the second player, cutting off its effect mid-note: what
// is heard must not jump there. The case a player meets: a piece pressed, let go back to the
// queue and pressed again quickly, each press and release with its blip.
TEST_F(AudioClipsTest, AThirdEffectCutsOffTheSecondWithoutAClick) {
    using S = SoundType2;
    struct Case {
        S first, second, third;
        float after;  // seconds from the second to the third
    } cases[] = {{S::SelectSound, S::DeselectSound, S::SelectSound, 0.03f},
                 {S::SelectSound, S::DeselectSound, S::SelectSound, 0.05f},
                 {S::DeselectSound, S::SelectSound, S::DeselectSound, 0.06f}};
    Mixer& mixer = engine().audio;
    const int window = 256;
    // The largest step from one frame to the next of the left channel, from `previous` on.
    auto biggestStep = [](const std::vector<float>& out, float previous) {
        float step = 0;
        for (size_t f = 0; f < out.size(); f += 2) {
            step = std::max(step, std::fabs(out[f] - previous));
            previous = out[f];
        }
        return step;
    };
    for (const Case& c : cases) {
        std::string name = std::string(SoundName(c.first)) + ", " + SoundName(c.second) + ", then " +
                           SoundName(c.third) + " " + std::to_string(c.after) + " s later";
        am().PlaySound(c.first);
        mixer.Skip(mixer.sampleRate() / 50);  // the second 20 ms after the first
        am().PlaySound(c.second);
        mixer.Skip(int(c.after * float(mixer.sampleRate())) - window);
        std::vector<float> before(size_t(window) * 2), after(size_t(window) * 2);
        mixer.Render(before.data(), window);
        ASSERT_TRUE(am().sound->isPlaying() && am().sound2->isPlaying()) << name;
        am().PlaySound(c.third);
        mixer.Render(after.data(), window);

        const Sound& third = am().sounds[size_t(c.third)];
        std::vector<float> own;
        for (int i = 0; i < window; ++i) own.insert(own.end(), 2, third.sound->samples[size_t(i)]);
        float ordinary = biggestStep(before, before[0]);
        float ownStart = biggestStep(own, 0) * third.volume * mixer.masterVolume;
        float heard = biggestStep(after, before[before.size() - 2]);
        EXPECT_LE(heard, 1.5f * ordinary + ownStart)
            << name << ": a step of " << heard << " where the sound had steps up to " << ordinary
            << " and the new effect starts with steps up to " << ownStart;
        mixer.Skip(mixer.sampleRate());  // all quiet again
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
