#include "scene/AudioScene.h"

#include "platform/audio/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"
#include "scene/Palette.h"
#include "scene/SoundBank.h"
#include "ui/AudioManager.h"

namespace {

// Icon-font code points of the toggle pictures.
constexpr unsigned kMusicNote = 0xe405, kVolumeUp = 0xe050, kVibration = 0xe62d;

// A glyph on its own, in the full colour of the words either way: a switch that is off has a
// stroke across its glyph, the same on all three, rather than a dimmed glyph that no longer
// reads against its button.
Sprite Glyph(const char* name, unsigned icon, bool on) {
    Sprite s;
    s.picture = Picture::Icon;
    s.icon = icon;
    s.color = Color{1, 1, 1, 1};  // with an icon picture this tints the glyph alone
    s.iconColor = Palette::text;
    s.slashed = !on;
    s.name = name;
    return s;
}

AudioPlayer* Player(Engine& e, SceneObject* parent, const char* name) {
    return e.CreateObject(name, parent)->AddComponent<AudioPlayer>();
}

// Until the clips are made the players hold silent stand-ins of the same names; this swaps the
// real ones in as soon as they are ready, and starts the music if it should be playing.
class SoundArrival : public ComponentOf<SoundArrival> {
public:
    AudioManager* manager = nullptr;
    void Update() override {
        const SoundBank* bank = SoundBank::Ready();
        if (!bank) return;
        SetEnabled(false);
        if (!manager) return;
        for (size_t i = 0; i < manager->sounds.size() && i < bank->effects.size(); ++i)
            manager->sounds[i].sound = bank->effects[i];
        AudioPlayer* music = manager->backgroundMusic;
        if (!music) return;
        bool waiting = music->enabled() && music->gameObject().ActiveInHierarchy() && music->playOnAwake &&
                       !music->isPlaying() && music->clip && music->clip->samples.empty();
        music->clip = bank->music;
        if (waiting) engine().audio.Start(music, {music->clip, music->volume, music->pitch, music->loop});
    }
    void RemapReferences(const CloneMap& map) override { manager = map.Map(manager); }
};

AudioClipPtr StandIn(const char* name) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    return clip;
}

}  // namespace

AudioManager* AudioScene::Build(Engine& e, const Panels::Built& panels) {
    const SoundBank* bank = SoundBank::Ready();
    SceneObject* audioObj = e.CreateObject("AudioManager");
    auto* am = audioObj->AddComponent<AudioManager>();
    if (!bank) audioObj->AddComponent<SoundArrival>()->manager = am;

    am->backgroundMusic = Player(e, audioObj, "MusicPlayer");
    am->backgroundMusic->clip = bank ? bank->music : StandIn(SoundBank::kMusicName);
    am->backgroundMusic->loop = true;
    am->backgroundMusic->playOnAwake = true;
    am->backgroundMusic->volume = 0.6f;  // under the effects
    // Held back until the manager has read the music switch, so a player who turned the music
    // off never hears its first moment.
    am->backgroundMusic->SetEnabled(false);
    am->sound = Player(e, audioObj, "SoundPlayer");
    am->sound2 = Player(e, audioObj, "SoundPlayer2");

    for (int i = 0; i < kSoundTypeCount; ++i) {
        Sound entry;
        entry.sound = bank ? bank->Effect(SoundType2(i)) : StandIn(SoundBank::EffectName(SoundType2(i)));
        am->sounds.push_back(entry);
    }
    // The click is heard most often; keep it light.
    am->sounds[size_t(SoundType2::ButtonClickSound)].volume = 0.8f;

    am->musicToggleSprite = {Glyph("music_off", kMusicNote, false), Glyph("music_note", kMusicNote, true)};
    am->soundToggleSprite = {Glyph("volume_off", kVolumeUp, false), Glyph("volume_up", kVolumeUp, true)};
    am->vaibrateToggleSprite = {Glyph("vibration_off", kVibration, false), Glyph("vibration", kVibration, true)};

    am->musicButton = panels.music;
    am->soundButton = panels.sound;
    am->vaibrateButton = panels.vibrate;
    return am;
}
