// The mixer that the audio device pulls from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/Audio.h"
#include "platform/Engine.h"

namespace {

AudioClipPtr Constant(float value, size_t samples = 4410) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "constant";
    clip->sampleRate = 44100;
    clip->samples.assign(samples, value);
    return clip;
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override { engine.audio.masterVolume = 1; }
    AudioPlayer* Player(float value, float volume) {
        auto* p = engine.CreateObject("Speaker" + std::to_string(++count))->AddComponent<AudioPlayer>();
        p->clip = Constant(value);
        p->volume = volume;
        return p;
    }
    std::vector<float> Render(int frames) {
        std::vector<float> out(size_t(frames) * 2, -7.f);
        engine.audio.Render(out.data(), frames);
        return out;
    }
    Engine engine;
    int count = 0;
};

TEST_F(MixerTest, VolumeScalesAPlayerOnBothChannels) {
    AudioPlayer* p = Player(0.4f, 0.5f);
    engine.StartScene();
    p->Play();
    for (float v : Render(64)) EXPECT_NEAR(v, 0.2f, 1e-5f);
    engine.audio.masterVolume = 0.5f;
    for (float v : Render(64)) EXPECT_NEAR(v, 0.1f, 1e-5f);
}

TEST_F(MixerTest, TwoPlayersAtOnceAdd) {
    AudioPlayer* a = Player(0.25f, 1);
    AudioPlayer* b = Player(0.25f, 0.5f);
    engine.StartScene();
    a->Play();
    b->Play();
    for (float v : Render(64)) EXPECT_NEAR(v, 0.375f, 1e-5f);
}

TEST_F(MixerTest, DisabledPlayerIsSilent) {
    AudioPlayer* on = Player(0.3f, 1);
    AudioPlayer* off = Player(0.3f, 1);
    engine.StartScene();
    off->SetEnabled(false);
    on->Play();
    off->Play();
    EXPECT_FALSE(off->isPlaying());
    for (float v : Render(64)) EXPECT_NEAR(v, 0.3f, 1e-5f);
    on->SetEnabled(false);
    Render(512);  // the few milliseconds in which a stopped sound fades out
    for (float v : Render(64)) EXPECT_EQ(v, 0.f);
}

TEST_F(MixerTest, FinishedClipStopsAndLeavesSilence) {
    AudioPlayer* p = Player(0.5f, 1);
    p->clip = Constant(0.5f, 100);
    engine.StartScene();
    p->Play();
    auto out = Render(200);
    EXPECT_NEAR(out[2 * 50], 0.5f, 1e-5f);
    EXPECT_EQ(out[2 * 150], 0.f);
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(MixerTest, LimiterNeverExceedsOne) {
    std::vector<AudioPlayer*> loud;
    for (int i = 0; i < 10; ++i) loud.push_back(Player(i % 2 ? 0.9f : 0.95f, 1));
    AudioPlayer* negative = Player(-1, 1);
    engine.StartScene();
    for (auto* p : loud) p->Play();
    auto out = Render(128);
    float peak = *std::max_element(out.begin(), out.end());
    EXPECT_LE(peak, 1.f);
    EXPECT_GT(peak, 0.95f) << "a loud sum still sounds loud";
    for (auto* p : loud) p->Stop();
    for (int i = 0; i < 20; ++i) Player(-1, 1)->Play();
    negative->Play();
    for (float v : Render(128)) {
        EXPECT_GE(v, -1.f);
        EXPECT_LT(v, -0.95f);
    }
}

}  // namespace
