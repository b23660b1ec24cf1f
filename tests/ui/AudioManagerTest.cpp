/*
 * Checks the music, sound and vibration switches and the way effects share two players, by
 * pressing the scene's own toggle buttons or calling the audio manager. Each test boots a scene
 * with chosen stored preferences, and BootAudio then removes the click and buzz of the startup
 * theme press from the records. Two cursors mark how much of the played and felt records has been
 * read, so Played and Felt return only what is new since their last call. A test therefore clears
 * them with Forget before the action it wants to measure. Boot makes a new engine, so the cursors
 * have to go back to zero with it.
 */
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/storage/Log.h"
#include "platform/ui/Ui.h"
#include "tests/TestSession.h"
#include "ui/AudioManager.h"
#include "ui/UIManager.h"

namespace {

// The names of the toggle objects, not of the stored preferences: the third one's value is kept
// under "Vaibrate".
const char* kToggles[] = {"Music", "Sound", "Vibrate"};

class AudioTest : public GameTest {
protected:
    // Boots the scene with the settings menu's three toggles and runs the first frame.
    void BootAudio(std::initializer_list<std::pair<const char*, int>> prefs = {{"Tutorial", 1}}) {
        Boot(prefs);
        played_ = felt_ = 0;  // a new engine, with records of its own
        // The wiring is checked before the first frame, so a scene with a missing toggle is
        // reported here first.
        ExpectToggles();
        Frames(1);
        SkipStartupPress();
    }

    // The stored theme is applied before the first frame by pressing its theme button, with
    // that press's click and buzz. These tests begin once that click has sounded.
    void SkipStartupPress() {
        // A little time has to pass for the click to be in the record.
        Seconds(0.1f);
        auto& log = played;
        auto click = std::find_if(log.begin(), log.end(), [](auto& p) { return p.clip == "ButtonClickSound"; });
        ASSERT_NE(click, log.end());
        // Only the first click is erased, so the music's own entry stays for the tests to see.
        // Erasing shifts the later entries down, which is harmless only while the cursors still
        // stand at zero.
        log.erase(click);
        auto& buzzes = felt;
        // 20 is the length of a button's buzz; as with the click, just the first one is taken out.
        auto buzz = std::find(buzzes.begin(), buzzes.end(), 20);
        ASSERT_NE(buzz, buzzes.end());
        buzzes.erase(buzz);
    }

    // The toggles live in the home panel's settings menu, and the manager drives those very
    // buttons: a button whose first child shows the switch's picture.
    void ExpectToggles() {
        SceneObject* home = engine().Find("HomePanel");
        ASSERT_NE(home, nullptr);
        const std::pair<const char*, Button*> wired[] = {
            {"Music", am().musicButton}, {"Sound", am().soundButton}, {"Vibrate", am().vaibrateButton}};
        for (auto [name, button] : wired) {
            SceneObject* obj = home->FindDescendant(name);
            ASSERT_NE(obj, nullptr) << name;
            // Compares pointers: a different button with the same name would not do, since the
            // manager changes the picture of the one it holds.
            EXPECT_EQ(button, obj->GetComponent<Button>()) << name;
            ASSERT_NE(obj->GetChild(0), nullptr) << name;
            EXPECT_NE(obj->GetChild(0)->GetComponent<Image>(), nullptr) << name;
        }
    }

    // Looked up at each call, because a test that boots again gets another manager and a kept
    // reference would be left dangling.
    AudioManager& am() { return *AudioManager::I(); }
    Button& Toggle(const std::string& name) {
        return *engine().Find("HomePanel")->FindDescendant(name)->GetComponent<Button>();
    }
    // Clicks the button directly and runs no frame, so the checks right after a press see what the
    // click itself did.
    void Press(const std::string& name) { Toggle(name).Click(); }
    // The name of the picture the toggle shows.
    std::string Shown(const std::string& name) {
        return Toggle(name).gameObject().GetChild(0)->GetComponent<Image>()->sprite;
    }

    // What was played and felt since the last call: "Name" when heard, "Name (muted)" when not.
    std::vector<std::string> Played() {
        std::vector<std::string> out;
        const auto& log = played;
        // Moves the cursor along as it reads, so an entry is returned once. Muted entries are kept
        // and marked, which lets a test tell an unheard effect from one that was never asked for.
        for (; played_ < log.size(); ++played_)
            out.push_back(log[played_].audible ? log[played_].clip : log[played_].clip + " (muted)");
        return out;
    }
    std::vector<int> Felt() {
        const auto& v = felt;
        // Copies from the cursor to the end; with nothing new the two ends meet and the result is
        // empty.
        std::vector<int> out(v.begin() + long(felt_), v.end());
        felt_ = v.size();
        return out;
    }
    // Drops what is unread by moving both cursors to the end; the records themselves stay whole.
    void Forget() {
        Played();
        Felt();
    }

    using Names = std::vector<std::string>;
    using Millis = std::vector<int>;

    // Index of the first unread entry in the played record; the next one does the same for the
    // felt record.
    size_t played_ = 0;
    size_t felt_ = 0;
};

TEST_F(AudioTest, FirstRunPlaysMusicAndShowsEverySwitchOn) {
    BootAudio({});
    // The switches read as on because of their default; reading them must not store a value.
    EXPECT_FALSE(engine().prefs.HasKey("Music"));
    EXPECT_EQ(am().Music(), 1);
    EXPECT_EQ(am().Sound(), 1);
    EXPECT_EQ(am().Vaibrate(), 1);
    for (const auto& line : engine().log.entries()) EXPECT_NE(line.level, Log::Level::Error) << line.text;

    ASSERT_NE(am().backgroundMusic, nullptr);
    EXPECT_TRUE(am().backgroundMusic->enabled());
    EXPECT_TRUE(am().backgroundMusic->isPlaying());
    EXPECT_TRUE(am().backgroundMusic->loop);
    EXPECT_EQ(am().backgroundMusic->clip->name, "Music");
    EXPECT_TRUE(am().sound->enabled());
    EXPECT_TRUE(am().sound2->enabled());
    // Music alone is left, since the startup click has been taken out of the record.
    EXPECT_EQ(Played(), Names{"Music"});

    // In each pair of pictures, index 0 is shown for off and index 1 for on.
    EXPECT_EQ(Shown("Music"), am().musicToggleSprite[1].name);
    EXPECT_EQ(Shown("Sound"), am().soundToggleSprite[1].name);
    EXPECT_EQ(Shown("Vibrate"), am().vaibrateToggleSprite[1].name);
    // Off and on must be told apart at a glance.
    for (auto* pair : {&am().musicToggleSprite, &am().soundToggleSprite, &am().vaibrateToggleSprite}) {
        EXPECT_NE((*pair)[0], (*pair)[1]);
        EXPECT_NE((*pair)[0].name, (*pair)[1].name);
    }

    // Still playing a few seconds on.
    Seconds(3);
    EXPECT_TRUE(am().backgroundMusic->isPlaying());
}

TEST_F(AudioTest, MusicTogglePressedTwiceStopsAndRestartsTheMusic) {
    BootAudio();
    Forget();

    Press("Music");
    // The fallback of -9 is neither switch value, so a key that was never stored fails the check
    // and cannot pass as off.
    EXPECT_EQ(engine().prefs.GetInt("Music", -9), 0);
    EXPECT_FALSE(am().backgroundMusic->enabled());
    EXPECT_FALSE(am().backgroundMusic->isPlaying());
    EXPECT_EQ(Shown("Music"), am().musicToggleSprite[0].name);
    // Switching the music off still clicks, because effects follow the sound switch and have
    // players of their own.
    EXPECT_EQ(Played(), Names{"ButtonClickSound"});
    EXPECT_EQ(Felt(), Millis{20});
    // A second later the music must still be silent: nothing may start it again from frame to
    // frame.
    Seconds(1);
    EXPECT_FALSE(am().backgroundMusic->isPlaying());

    Press("Music");
    EXPECT_EQ(engine().prefs.GetInt("Music", -9), 1);
    EXPECT_TRUE(am().backgroundMusic->enabled());
    EXPECT_TRUE(am().backgroundMusic->isPlaying());
    EXPECT_EQ(Shown("Music"), am().musicToggleSprite[1].name);
    // The player starts the music by itself as it is enabled, before the click.
    EXPECT_EQ(Played(), (Names{"Music", "ButtonClickSound"}));
    EXPECT_EQ(Felt(), Millis{20});
}

TEST_F(AudioTest, MusicOffAtStartNeverStartsTheMusic) {
    BootAudio({{"Tutorial", 1}, {"Music", 0}});
    EXPECT_FALSE(am().backgroundMusic->enabled());
    EXPECT_FALSE(am().backgroundMusic->isPlaying());
    // An empty record, not one with a muted entry: a player disabled at start does not even try to
    // play.
    EXPECT_EQ(Played(), Names{});
    EXPECT_EQ(Shown("Music"), am().musicToggleSprite[0].name);
}

TEST_F(AudioTest, SoundOffSilencesItsOwnClickAndEveryLaterEffectButStillVibrates) {
    BootAudio();
    Forget();

    Press("Sound");
    EXPECT_EQ(engine().prefs.GetInt("Sound", -9), 0);
    EXPECT_FALSE(am().sound->enabled());
    EXPECT_FALSE(am().sound2->enabled());
    EXPECT_EQ(Shown("Sound"), am().soundToggleSprite[0].name);
    // The players are disabled before the click is asked for, so the press that turns sound off is
    // already unheard. The buzz is independent of it.
    EXPECT_EQ(Played(), Names{"ButtonClickSound (muted)"});
    EXPECT_EQ(Felt(), Millis{20});

    // Nothing counts as playing, so every effect goes to the first player, unheard.
    am().PlaySound(SoundType2::SelectSound);
    am().PlaySound(SoundType2::DestroySound);
    EXPECT_EQ(Played(), (Names{"SelectSound (muted)", "DestroySound (muted)"}));
    // A disabled player is still given the clip, so the last effect asked for is the one it holds.
    EXPECT_EQ(am().sound->clip->name, "DestroySound");
    EXPECT_FALSE(am().sound->isPlaying());
    EXPECT_TRUE(am().backgroundMusic->isPlaying());  // the music has its own switch

    Press("Sound");
    EXPECT_TRUE(am().sound->enabled());
    EXPECT_TRUE(am().sound2->enabled());
    EXPECT_EQ(Shown("Sound"), am().soundToggleSprite[1].name);
    // Switching on works in the same order, players first and click second, so this click is
    // heard.
    EXPECT_EQ(Played(), Names{"ButtonClickSound"});
    EXPECT_TRUE(am().sound->isPlaying());
    EXPECT_EQ(Felt(), Millis{20});
}

TEST_F(AudioTest, SoundOffAtStartKeepsTheSecondPlayerAsTheSceneHasIt) {
    BootAudio({{"Tutorial", 1}, {"Sound", 0}});
    EXPECT_FALSE(am().sound->enabled());
    // At start only the first player is disabled, whereas a press of the toggle disables both, as
    // the test above shows.
    EXPECT_TRUE(am().sound2->enabled());
    EXPECT_EQ(Shown("Sound"), am().soundToggleSprite[0].name);
    am().PlaySound(SoundType2::SetSound);
    // The second effect could be heard if it reached the enabled second player. It does not,
    // because the first player never counts as playing and so is chosen again.
    am().PlaySound(SoundType2::SetSound);
    // Music leads the list because nothing was forgotten after the boot.
    EXPECT_EQ(Played(), (Names{"Music", "SetSound (muted)", "SetSound (muted)"}));
    EXPECT_FALSE(am().sound2->isPlaying());
}

TEST_F(AudioTest, VibrationToggleClicksAndVibratesOnlyWhenSwitchedOn) {
    BootAudio();
    Forget();

    Press("Vibrate");
    EXPECT_EQ(engine().prefs.GetInt("Vaibrate", -9), 0);
    EXPECT_EQ(Shown("Vibrate"), am().vaibrateToggleSprite[0].name);
    EXPECT_EQ(Played(), Names{"ButtonClickSound"});
    // Switching vibration off gives no buzz at all, not even the 20 of an ordinary button.
    EXPECT_EQ(Felt(), Millis{});

    // Other buttons still give their short buzz with vibration off.
    Press("Music");
    EXPECT_EQ(Felt(), Millis{20});

    Press("Vibrate");
    EXPECT_EQ(engine().prefs.GetInt("Vaibrate", -9), 1);
    EXPECT_EQ(Shown("Vibrate"), am().vaibrateToggleSprite[1].name);
    // One click comes from the music toggle and one from this one. The music was switched off by
    // its press, so it adds no entry.
    EXPECT_EQ(Played(), (Names{"ButtonClickSound", "ButtonClickSound"}));
    // Switching on gives the longer 50 in place of the usual 20, not both.
    EXPECT_EQ(Felt(), Millis{50});
}

TEST_F(AudioTest, MyVibrateFollowsTheSwitchButtonVibrationDoesNot) {
    struct Case {
        int stored;
        Millis fromMyVibrate;
    };
    // Each case boots anew with its stored value, so no press of the toggle takes part in the
    // result.
    for (Case c : {Case{0, {}}, Case{1, {50}}}) {
        SCOPED_TRACE("Vaibrate " + std::to_string(c.stored));
        BootAudio({{"Tutorial", 1}, {"Vaibrate", c.stored}});
        Forget();
        am().MyVibrate();
        EXPECT_EQ(Felt(), c.fromMyVibrate);
        am().ButtonVibratiion();
        EXPECT_EQ(Felt(), Millis{20});
    }
}

TEST_F(AudioTest, SecondEffectUsesTheSecondPlayerAndAThirdCutsItOff) {
    BootAudio();
    Forget();

    am().PlaySound(SoundType2::DestroySound);
    EXPECT_TRUE(am().sound->isPlaying());
    EXPECT_FALSE(am().sound2->isPlaying());
    Frames(1);
    // The first effect is one frame old and still sounding, so this one has to go to the second
    // player.
    am().PlaySound(SoundType2::SetSound);
    EXPECT_EQ(am().sound->clip->name, "DestroySound");
    EXPECT_EQ(am().sound2->clip->name, "SetSound");
    EXPECT_TRUE(am().sound->isPlaying());
    EXPECT_TRUE(am().sound2->isPlaying());

    am().PlaySound(SoundType2::SelectSound);
    // The first player keeps its effect; a third effect replaces only what the second one was
    // playing.
    EXPECT_EQ(am().sound->clip->name, "DestroySound");
    EXPECT_EQ(am().sound2->clip->name, "SelectSound");
    EXPECT_TRUE(am().sound2->isPlaying());
    // The record holds what was started, so the effect that was cut off is listed as well.
    EXPECT_EQ(Played(), (Names{"DestroySound", "SetSound", "SelectSound"}));

    // Once the first has finished, the next effect has it again.
    Seconds(1);
    EXPECT_FALSE(am().sound->isPlaying());
    am().PlaySound(SoundType2::DeselectSound);
    EXPECT_EQ(am().sound->clip->name, "DeselectSound");
    EXPECT_TRUE(am().sound->isPlaying());
}

TEST_F(AudioTest, EachEffectGivesItsOwnClipVolumeAndPitch) {
    BootAudio();
    Forget();
    ASSERT_EQ(am().sounds.size(), size_t(kSoundTypeCount));
    // Values unlike the usual ones, so that a player left at its earlier volume or at pitch 1
    // would be noticed.
    am().sounds[size_t(SoundType2::GameOverSound)].volume = 0.25f;
    am().sounds[size_t(SoundType2::GameOverSound)].pitch = 1.5f;
    am().PlaySound(SoundType2::GameOverSound);
    EXPECT_EQ(am().sound->clip, am().sounds[size_t(SoundType2::GameOverSound)].sound);
    EXPECT_FLOAT_EQ(am().sound->volume, 0.25f);
    EXPECT_FLOAT_EQ(am().sound->pitch, 1.5f);
    EXPECT_EQ(Played(), Names{"GameOverSound"});
}

TEST_F(AudioTest, GoodJobPanelSoundDependsOnReachingTheHighScore) {
    struct Case {
        int score;
        const char* expected;
    };
    for (Case c : {Case{40, "HitHighScoreSound"}, Case{39, "GoodJobSound"}, Case{41, "HitHighScoreSound"},
                   Case{0, "GoodJobSound"}}) {
        SCOPED_TRACE("score " + std::to_string(c.score) + " against a high score of 40");
        BootAudio({{"Tutorial", 1}, {"HighScore", 40}});
        Forget();
        // The fresh boot for each case keeps an earlier score from adding to this one. Equal
        // counts as reached: 40 against 40 gives the high score sound, 39 does not.
        UIManager::I()->Score(c.score);
        am().GoodJobPanelSound();
        EXPECT_EQ(Played(), Names{c.expected});
    }
}

// Preferences are outside input: a hand-edited switch reads as its default, on.
TEST_F(AudioTest, DamagedSwitchValuesCountAsOn) {
    // One value below the valid range and two above it, so both sides are covered.
    for (int stored : {7, -1, 2}) {
        SCOPED_TRACE("stored " + std::to_string(stored));
        BootAudio({{"Tutorial", 1}, {"Music", stored}, {"Sound", stored}, {"Vaibrate", stored}});
        EXPECT_EQ(am().Music(), 1);
        EXPECT_EQ(Shown("Music"), am().musicToggleSprite[1].name);
        EXPECT_EQ(Shown("Sound"), am().soundToggleSprite[1].name);
        EXPECT_EQ(Shown("Vibrate"), am().vaibrateToggleSprite[1].name);
        EXPECT_TRUE(am().backgroundMusic->isPlaying());
        EXPECT_TRUE(am().sound->enabled());
        Forget();
        am().MyVibrate();
        EXPECT_EQ(Felt(), Millis{50});
        // One line each, however often the switches are read.
        for (const char* key : {"Music", "Sound", "Vaibrate"})
            EXPECT_EQ(engine().log.Count(std::string("Preferences: ") + key + " is " + std::to_string(stored) +
                                         ", not 0 or 1; its default applies"),
                      1)
                << key;

        // The first press turns each one off, as it would from a proper 1.
        for (const char* name : kToggles) Press(name);
        // The press starts from the value as read, not as stored: 7 reads as 1 and turns to 0,
        // where arithmetic on the 7 itself would store something else.
        EXPECT_EQ(engine().prefs.GetInt("Music", -9), 0);
        EXPECT_EQ(engine().prefs.GetInt("Sound", -9), 0);
        EXPECT_EQ(engine().prefs.GetInt("Vaibrate", -9), 0);
        EXPECT_EQ(Shown("Music"), am().musicToggleSprite[0].name);
        EXPECT_EQ(Shown("Sound"), am().soundToggleSprite[0].name);
        EXPECT_EQ(Shown("Vibrate"), am().vaibrateToggleSprite[0].name);
    }
}

TEST_F(AudioTest, SwitchesWorkWithoutTheirToggleButtons) {
    // Plain Boot is used because the buttons have to be taken away before the first frame, which
    // BootAudio would already have run. The cursors are therefore reset by hand.
    Boot();
    played_ = felt_ = 0;
    am().musicButton = am().soundButton = am().vaibrateButton = nullptr;
    Frames(1);
    // The startup click and buzz were not taken out here, so they are dropped together with the
    // music's entry.
    Forget();
    am().SetMusic();
    am().SetSound();
    am().SetVaibrate();
    EXPECT_EQ(am().Music(), 0);
    EXPECT_EQ(am().Sound(), 0);
    EXPECT_EQ(am().Vaibrate(), 0);
    EXPECT_FALSE(am().backgroundMusic->isPlaying());
    // The first click is heard while sound is still on. The second is muted by its own switch, and
    // the third comes after that, so it is muted too.
    EXPECT_EQ(Played(), (Names{"ButtonClickSound", "ButtonClickSound (muted)", "ButtonClickSound (muted)"}));
    // Two buzzes for three calls: music and sound give 20 each, while switching vibration off
    // gives none.
    EXPECT_EQ(Felt(), (Millis{20, 20}));
}

TEST_F(AudioTest, ALaterAudioManagerRemovesItselfAndTheFirstStays) {
    BootAudio();
    // Kept to compare afterwards: the instance must be this same object, not merely some manager.
    AudioManager* first = AudioManager::Find();
    SceneObject* other = engine().CreateObject("AnotherAudioManager");
    other->AddComponent<AudioManager>();
    // The frame gives the newcomer time to find the first manager and to be removed.
    Frames(1);
    EXPECT_EQ(AudioManager::I(), first);
    EXPECT_EQ(engine().Find("AnotherAudioManager"), nullptr);
    EXPECT_NE(engine().Find("AudioManager"), nullptr);
}

TEST_F(AudioTest, NoAudioManagerIsReported) {
    BootAudio();
    engine().Destroy(engine().Find("AudioManager"));
    Frames(1);
    // Asking for the missing manager returns null and writes the line counted below, so another
    // call before the count could change it.
    EXPECT_EQ(AudioManager::I(), nullptr);
    EXPECT_EQ(engine().log.Count("AudioManager is Null"), 1);
}

}  // namespace
