/*
 * Polls the stored best score and writes it to the label, grouped in thousands.
 */
#include "scene/PlayBest.h"

#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"

void PlayBest::Caption(int best, std::string& out) {
    out.assign("BEST ");
    char digits[16];
    int n = 0;
    long long v = best < 0 ? -(long long)best : best;
    do {
        // Digits are stored lowest first: 1204 becomes 4, 0, 2, comma, 1, then is read backwards.
        if (n > 0 && n % 4 == 3) digits[n++] = ',';
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 15);
    if (best < 0) out.push_back('-');
    while (n > 0) out.push_back(digits[--n]);
}

void PlayBest::OnEnable() {
    bestAtStart = engine().prefs.GetInt("HighScore", 0);
    // Differs from every best of 0 or more, so Update writes even a 0.
    shown_ = -1;
    Update();
}

void PlayBest::Update() {
    if (!label) return;
    const int best = engine().prefs.GetInt("HighScore", 0);
    if (best == shown_) return;  // only a new best changes the text
    shown_ = best;
    Caption(best, text_);
    label->text = text_;
}
