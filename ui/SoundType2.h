/*
 * Numbers the sound effects and turns each number into its name.
 */
#pragma once

enum class SoundType2 {
    ButtonClickSound = 0,
    DestroySound = 1,
    SelectSound = 2,
    SetSound = 3,
    DeselectSound = 4,
    GameOverSound = 5,
    GoodJobSound = 6,
    HitHighScoreSound = 7,
    RefuseSound = 8,  // a drop asked by keys where the piece does not fit
};

inline constexpr int kSoundTypeCount = 9;

inline const char* SoundName(SoundType2 s) {
    // Indexed by the enumerator's value, so the names must keep the enum's order and match
    // kSoundTypeCount; 8 gives "RefuseSound", 9 gives "?".
    static const char* names[] = {"ButtonClickSound", "DestroySound",  "SelectSound",  "SetSound",
                                  "DeselectSound",    "GameOverSound", "GoodJobSound", "HitHighScoreSound",
                                  "RefuseSound"};
    int i = int(s);
    return i >= 0 && i < kSoundTypeCount ? names[i] : "?";
}
