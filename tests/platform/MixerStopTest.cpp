// Stopping a sound: at once for the game, without a click for the ear.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Audio.h"
#include "platform/Engine.h"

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
