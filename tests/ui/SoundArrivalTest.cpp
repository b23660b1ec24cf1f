// A window's first frame does not wait for the sounds: they are made on a thread of their own
// and swapped in when ready, and the music starts then if its switch is on.
#include <gtest/gtest.h>

#include "platform/audio/Audio.h"
#include "scene/SoundBank.h"
#include "tests/TestSession.h"
#include "ui/AudioManager.h"

namespace {

class SoundArrivalTest : public GameTest {
protected:
    void BootWithoutWaiting(int music) {
        session.reset();
        StorePrefs(dir.path, {{"Tutorial", 1}, {"Music", music}});
        SessionOptions o;
        o.dataDir = dir.path;
        o.seed = 3;
        o.waitForSounds = false;
        session = std::make_unique<Session>(&backend, o);
    }
};

TEST_F(SoundArrivalTest, TheClipsArriveWhileTheGameRunsAndTheMusicStartsIfItsSwitchIsOn) {
    struct Case {
        int music;
        bool playing;
    } cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
        BootWithoutWaiting(c.music);
        Frames(1);
        AudioManager& am = *AudioManager::I();
        ASSERT_NE(am.backgroundMusic, nullptr);
        ASSERT_EQ(am.sounds.size(), size_t(kSoundTypeCount));
        // Made already in this process, or still in the making: stand-ins of the same names that
        // play nothing.
        if (am.backgroundMusic->clip->samples.empty()) {
            EXPECT_FALSE(am.backgroundMusic->isPlaying()) << "music switch " << c.music;
            for (size_t i = 0; i < am.sounds.size(); ++i) {
                EXPECT_EQ(am.sounds[i].sound->name, SoundBank::EffectName(SoundType2(i))) << "stand-in " << i;
                EXPECT_TRUE(am.sounds[i].sound->samples.empty()) << "stand-in " << i;
            }
        }
        const SoundBank& bank = SoundBank::Get();
        Frames(2);
        EXPECT_EQ(am.backgroundMusic->clip, bank.music) << "music switch " << c.music;
        for (size_t i = 0; i < am.sounds.size(); ++i) {
            EXPECT_EQ(am.sounds[i].sound, bank.effects[i]) << "effect " << i << " was not swapped in";
            EXPECT_EQ(bank.effects[i]->name, SoundBank::EffectName(SoundType2(i)))
                << "effect " << i << ": the stand-in's name differs from the clip's";
            EXPECT_FALSE(bank.effects[i]->samples.empty()) << "effect " << i;
        }
        EXPECT_EQ(bank.music->name, SoundBank::kMusicName);
        EXPECT_EQ(am.backgroundMusic->isPlaying(), c.playing)
            << "music switch " << c.music << ": playing expected " << c.playing << ", actual "
            << am.backgroundMusic->isPlaying();
    }
}

}  // namespace
