// Stopping a sound: at once for the game, without a click for the ear.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/engine/Engine.h"

TEST(MixerStop, AStoppedSoundFadesOutInAFewMillisecondsInsteadOfCutting) {
    Engine e;
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    clip->samples.assign(44100, 0.5f);
    auto* player = e.CreateObject("p")->AddComponent<AudioPlayer>();
    player->clip = clip;
    e.StartScene();
    e.audio.masterVolume = 1;
    player->Play();
    std::vector<float> out(2 * 512);
    e.audio.Render(out.data(), 512);
    ASSERT_NEAR(out[1022], 0.5f, 1e-4);
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    e.audio.Render(out.data(), 512);
    float biggestStep = 0;
    float previous = 0.5f;
    for (int f = 0; f < 512; ++f) {
        biggestStep = std::max(biggestStep, std::fabs(out[size_t(f) * 2] - previous));
        previous = out[size_t(f) * 2];
    }
    EXPECT_LT(biggestStep, 0.01f);
    EXPECT_EQ(out[2 * 300], 0.f);  // silent well within 300 samples
    // A disabled player is silent at once for the game too, and fades likewise.
    player->Play();
    e.audio.Render(out.data(), 64);
    player->SetEnabled(false);
    EXPECT_FALSE(player->isPlaying());
    e.audio.Render(out.data(), 512);
    EXPECT_GT(out[0], 0.4f);
    EXPECT_EQ(out[2 * 300], 0.f);
}

// A player started again while it sounds (the second effect player, when a third effect comes)
// cuts off its sound for the game at once, yet the ear hears the old sound fade, not a click; the
// new clip begins at that moment from its start.
TEST(MixerStop, StartingAPlayerAgainFadesWhatItPlayedInsteadOfCuttingIt) {
    auto clipOf = [](std::vector<float> samples) {
        auto clip = std::make_shared<AudioClip>();
        clip->name = "clip";
        clip->samples = std::move(samples);
        return AudioClipPtr(clip);
    };
    std::vector<float> ramp(4410);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) * 1e-5f;
    struct Case {
        const char* name;
        bool stopFirst;  // restarted while its stop fade runs
        bool emptyClip;  // restarted with nothing to play
    } cases[] = {{"restarted while playing", false, false},
                 {"restarted while fading out", true, false},
                 {"restarted with an empty clip", false, true}};
    for (const Case& c : cases) {
        Engine e;
        auto* player = e.CreateObject("p")->AddComponent<AudioPlayer>();
        player->clip = clipOf(std::vector<float>(44100, 0.5f));
        e.StartScene();
        e.audio.masterVolume = 1;
        player->Play();
        std::vector<float> out(2 * 512);
        e.audio.Render(out.data(), 512);
        if (c.stopFirst) {
            player->Stop();
            e.audio.Render(out.data(), 64);
        }
        float before = out[c.stopFirst ? 63 * 2 : 511 * 2];
        player->clip = c.emptyClip ? clipOf({}) : clipOf(ramp);
        player->Play();
        EXPECT_EQ(player->isPlaying(), !c.emptyClip) << c.name;
        e.audio.Render(out.data(), 512);
        float biggestStep = std::fabs(out[0] - before);
        for (int f = 1; f < 512; ++f)
            biggestStep = std::max(biggestStep, std::fabs(out[size_t(f) * 2] - out[size_t(f - 1) * 2]));
        EXPECT_LT(biggestStep, 0.01f) << c.name << ": from " << before << " the sound jumps by " << biggestStep;
        // Well within 300 samples only the new clip is left, where the restart began it.
        float expected = c.emptyClip ? 0.f : ramp[300];
        EXPECT_FLOAT_EQ(out[2 * 300], expected) << c.name;
    }
}
