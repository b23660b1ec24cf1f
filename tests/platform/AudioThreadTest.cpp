// The audio device renders on a thread of its own while the game plays, stops and retunes
// sounds; neither side may see the other's half-written state.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "tests/TestSession.h"
#include "ui/AudioManager.h"

namespace {

AudioClipPtr Constant(float value, size_t samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "constant";
    clip->samples.assign(samples, value);
    return clip;
}

class AudioThreadTest : public GameTest {
protected:
    void SetUp() override {
        Boot();
        Frames(1);
    }
    AudioManager& am() { return *AudioManager::I(); }
    // The music and effects stopped and faded out, so that a test hears its own speaker alone.
    void Quiet() {
        am().backgroundMusic->SetEnabled(false);
        am().sound->Stop();
        am().sound2->Stop();
        engine().audio.Skip(512);
        engine().audio.masterVolume = 1;
    }
};

// The game thread goes through every way of starting and ending a sound (effects on both
// players, the switches, a player destroyed while it sounds) while another thread renders,
// as the desktop's audio device does. Under ThreadSanitizer a shared field is a failure.
TEST_F(AudioThreadTest, TheGameThreadPlaysWhileTheDeviceRenders) {
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    float peak = 0;
    bool finite = true;
    std::thread device([&] {
        std::vector<float> out(2 * 256);
        while (!stop.load()) {
            engine().audio.Render(out.data(), 256);
            for (float v : out) {
                finite = finite && std::isfinite(v);
                peak = std::max(peak, std::fabs(v));
            }
            ++blocks;
        }
    });
    for (int i = 0; i < 600; ++i) {
        am().PlaySound(SoundType2(i % 8));
        if (i % 97 == 50) am().SetSound();
        if (i % 131 == 70) am().SetMusic();
        if (i % 40 == 0) {
            auto* speaker = engine().CreateObject("Speaker")->AddComponent<AudioPlayer>();
            speaker->clip = Constant(0.2f, 44100);
            speaker->loop = true;
            speaker->Play();
            speaker->SetPitch(1.5f);
            speaker->SetVolume(0.5f);
            engine().Destroy(&speaker->gameObject());
        }
        Frames(1);
        // Give the device a turn now and then, so that the two threads truly interleave.
        if (i % 25 == 0) {
            long seen = blocks.load();
            while (blocks.load() == seen) std::this_thread::yield();
        }
    }
    stop = true;
    device.join();
    EXPECT_TRUE(finite);
    EXPECT_LE(peak, 1.f);
    EXPECT_GT(peak, 0.01f) << "the sounds were heard";
    EXPECT_GT(blocks.load(), 24) << "the device rendered throughout";
}

// A playing sound changes only through the setters; a field written while it plays waits for
// the next Play.
TEST_F(AudioThreadTest, ChangesToAPlayingSound) {
    struct Case {
        const char* name;
        void (*change)(AudioPlayer&);
        float expected;  // the level of a 0.5 clip at volume 1, after the change
    };
    const Case cases[] = {
        {"SetVolume(0.5)", [](AudioPlayer& p) { p.SetVolume(0.5f); }, 0.25f},
        {"volume = 0.5", [](AudioPlayer& p) { p.volume = 0.5f; }, 0.5f},
        {"volume = 0.5, Play()",
         [](AudioPlayer& p) {
             p.volume = 0.5f;
             p.Play();
         },
         0.25f},
        {"clip = silence", [](AudioPlayer& p) { p.clip = Constant(0, 44100); }, 0.5f},
        {"clip = silence, Play()",
         [](AudioPlayer& p) {
             p.clip = Constant(0, 44100);
             p.Play();
         },
         0.f},
    };
    Quiet();
    for (const Case& c : cases) {
        auto* p = engine().CreateObject(std::string("Speaker ") + c.name)->AddComponent<AudioPlayer>();
        p->clip = Constant(0.5f, 44100);
        p->Play();
        c.change(*p);
        std::vector<float> out(2 * 64);
        engine().audio.Render(out.data(), 64);
        EXPECT_NEAR(out[100], c.expected, 1e-5f) << c.name;
        engine().Destroy(&p->gameObject());
        Frames(1);
    }
}

// Twice the pitch runs through a clip in half the time.
TEST_F(AudioThreadTest, SetPitchRetunesThePlayingSound) {
    Quiet();
    auto* p = engine().CreateObject("Speaker")->AddComponent<AudioPlayer>();
    p->clip = Constant(0.5f, 400);
    p->Play();
    p->SetPitch(2);
    std::vector<float> out(2 * 300);
    engine().audio.Render(out.data(), 300);
    EXPECT_NEAR(out[2 * 150], 0.5f, 1e-5f);
    EXPECT_EQ(out[2 * 250], 0.f);
    EXPECT_FALSE(p->isPlaying());
}

}  // namespace
