// The mixer that the audio device pulls from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/engine/Engine.h"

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

// Where no device takes the sound, time is skipped: a one-shot ends on time, a loop goes on where
// the mixing leaves it, and a step of any length (a stalled or suspended app) is cheap and asks
// for no memory in proportion to its length.
TEST(MixerSkip, ASkipOfAnyLengthEndsOneShotsOnTimeAndMovesLoopsOn) {
    auto ramp = std::make_shared<AudioClip>();
    ramp->name = "ramp";
    ramp->sampleRate = 44100;
    for (int i = 0; i < 1000; ++i) ramp->samples.push_back(float(i) / 4000);
    // The loop's next sample after `frames` frames, mixed one sample at a time from its start.
    auto loopAfter = [&](long long frames) {
        Engine e;
        e.audio.masterVolume = 1;
        auto* p = e.CreateObject("Loop")->AddComponent<AudioPlayer>();
        p->clip = ramp;
        p->loop = true;
        e.StartScene();
        p->Play();
        e.audio.Skip(int(frames % 1000));
        float out[2];
        e.audio.Render(out, 1);
        return out[0];
    };
    struct Case {
        double seconds;
        long long frames;  // what the skip stands for: a day at most
        bool oneShotPlaying;
    } cases[] = {{0.05, 2205, true}, {0.2, 8820, false}, {7011, 7011LL * 44100, false}, {1e30, 86400LL * 44100, false}};
    for (const Case& c : cases) {
        Engine e;
        e.audio.masterVolume = 1;
        auto* loop = e.CreateObject("Loop")->AddComponent<AudioPlayer>();
        loop->clip = ramp;
        loop->loop = true;
        auto* shot = e.CreateObject("Shot")->AddComponent<AudioPlayer>();
        shot->clip = Constant(0, 4410);  // 0.1 s, silent so that only the loop is heard after
        e.StartScene();
        loop->Play();
        shot->Play();
        e.audio.SkipTime(c.seconds);
        EXPECT_EQ(shot->isPlaying(), c.oneShotPlaying) << c.seconds << " s skipped";
        EXPECT_TRUE(loop->isPlaying()) << c.seconds << " s skipped";
        float out[2];
        e.audio.Render(out, 1);
        EXPECT_FLOAT_EQ(out[0], loopAfter(c.frames))
            << c.seconds << " s skipped: the loop is not where " << c.frames << " frames of mixing leave it";
    }
}

TEST(MixerSkip, PartsOfAFrameAddUpAcrossSkips) {
    Engine e;
    auto* shot = e.CreateObject("Shot")->AddComponent<AudioPlayer>();
    shot->clip = Constant(0.1f, 3);
    e.StartScene();
    shot->Play();
    // A clip of three samples ends at the fourth frame mixed, when the mixer finds nothing left.
    for (int i = 0; i < 7; ++i) e.audio.SkipTime(0.5 / 44100);  // three and a half frames
    EXPECT_TRUE(shot->isPlaying());
    e.audio.SkipTime(0.5 / 44100);  // four
    EXPECT_FALSE(shot->isPlaying());
    for (double nothing : {0.0, -1.0, std::nan("")}) e.audio.SkipTime(nothing);
}

// A skip mixes nothing, but leaves every voice where mixing the same frames would: a one-shot
// ends at the same frame, a stopped voice's fade runs out at the same frame, a loop at another
// pitch goes on from the same place. Checked by what the next frames sound like.
TEST(MixerSkip, ASkipLeavesTheVoicesWhereMixingTheSameFramesWould) {
    auto ramp = std::make_shared<AudioClip>();
    ramp->name = "ramp";
    ramp->sampleRate = 44100;
    for (int i = 0; i < 700; ++i) ramp->samples.push_back(float(i % 350) / 2000);
    struct Setup {
        std::unique_ptr<Engine> e = std::make_unique<Engine>();
        AudioPlayer *loop, *shot, *stopped;
    };
    auto make = [&] {
        Setup s;
        s.e->audio.masterVolume = 1;
        s.loop = s.e->CreateObject("Loop")->AddComponent<AudioPlayer>();
        s.loop->clip = ramp;
        s.loop->loop = true;
        s.loop->pitch = 1.37f;
        s.shot = s.e->CreateObject("Shot")->AddComponent<AudioPlayer>();
        s.shot->clip = ramp;
        s.shot->pitch = 0.9f;
        s.stopped = s.e->CreateObject("Stopped")->AddComponent<AudioPlayer>();
        s.stopped->clip = ramp;
        s.e->StartScene();
        s.loop->Play();
        s.shot->Play();
        s.stopped->Play();
        float warm[2 * 40];
        s.e->audio.Render(warm, 40);
        s.stopped->Stop();  // fades out over the next few milliseconds
        return s;
    };
    for (int frames : {1, 100, 255, 256, 257, 700, 737, 738, 778, 779, 780, 5000}) {
        Setup mixed = make(), skipped = make();
        std::vector<float> ignored(size_t(frames) * 2);
        mixed.e->audio.Render(ignored.data(), frames);
        skipped.e->audio.Skip(frames);
        EXPECT_EQ(skipped.shot->isPlaying(), mixed.shot->isPlaying()) << frames << " frames";
        std::vector<float> a(2 * 600), b(2 * 600);
        mixed.e->audio.Render(a.data(), 600);
        skipped.e->audio.Render(b.data(), 600);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(a[i], b[i], 1e-4) << frames << " frames skipped: sample " << i / 2 << " differs";
    }
}
