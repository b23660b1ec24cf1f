/*
 * Plays clips through a mixer that sums the registered players into interleaved stereo. A player
 * registers when enabled, and from then on its Play and Stop merely set its position and fade
 * under the mixer's mutex; the sound is made later, when Render or Skip runs Mix. A position below
 * zero means silent, and a fade above zero means stopped but still dying away.
 */
#include "platform/Audio.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"

// Copies the settings but not the mixer or the playing state: the copy registers itself when it is
// enabled.
AudioPlayer::AudioPlayer(const AudioPlayer& o)
    : ComponentOf<AudioPlayer>(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      playOnAwake(o.playOnAwake) {}

AudioPlayer::~AudioPlayer() {
    if (mixer_) mixer_->Unregister(this);
}

void AudioPlayer::OnEnable() {
    mixer_ = &engine().audio;
    mixer_->Register(this);
    if (playOnAwake) Play();
}

void AudioPlayer::OnDisable() {
    if (mixer_) mixer_->Stop(this);
}

// Clearing mixer_ keeps the destructor from unregistering a second time.
void AudioPlayer::OnDestroy() {
    if (mixer_) mixer_->Unregister(this);
    mixer_ = nullptr;
}

void AudioPlayer::Play() {
    if (!HasOwner()) return;  // a player on no object has nowhere to play
    bool audible = enabled && HasOwner() && gameObject().ActiveInHierarchy() && mixer_;
    Mixer& m = HasOwner() ? engine().audio : *mixer_;
    // Every call on an owned player is logged, even one that cannot be heard; `audible` tells them
    // apart.
    m.playLog.push_back({clip ? clip->name : "", audible});
    if (audible) mixer_->Start(this);
}

void AudioPlayer::Stop() {
    if (mixer_) mixer_->Stop(this);
}

bool AudioPlayer::isPlaying() const { return mixer_ && enabled && mixer_->IsPlaying(this); }

void Mixer::Register(AudioPlayer* p) {
    std::lock_guard lock(mutex_);
    if (std::find(players_.begin(), players_.end(), p) == players_.end()) players_.push_back(p);
}

void Mixer::Unregister(AudioPlayer* p) {
    std::lock_guard lock(mutex_);
    players_.erase(std::remove(players_.begin(), players_.end(), p), players_.end());
    p->position_ = -1;
}

// Clearing the fade lets a player restarted while fading out begin again at full volume. A missing
// or empty clip leaves it silent.
void Mixer::Start(AudioPlayer* p) {
    std::lock_guard lock(mutex_);
    p->position_ = p->clip && !p->clip->samples.empty() ? 0 : -1;
    p->fade_ = 0;
}

namespace {
constexpr int kStopFade = 256;  // about 6 ms
}

void Mixer::Stop(AudioPlayer* p) {
    // A second Stop during the fade does nothing, so the fade is not stretched.
    std::lock_guard lock(mutex_);
    // Stopped at once for the game; the sound itself fades out over a few milliseconds.
    if (p->position_ >= 0 && p->fade_ == 0) p->fade_ = kStopFade;
}

bool Mixer::IsPlaying(const AudioPlayer* p) const {
    std::lock_guard lock(mutex_);
    return p->position_ >= 0 && p->fade_ == 0;
}

namespace {
// Gentle limiter: unity gain up to the knee, then a smooth curve that never passes 1.
float Limit(float x) {
    const float knee = 0.8f;
    float a = std::fabs(x);
    if (a <= knee) return x;
    float y = knee + (1 - knee) * std::tanh((a - knee) / (1 - knee));
    return x < 0 ? -y : y;
}
}  // namespace

// The caller must hold mutex_, as Render and Skip do, so that no player is unregistered during the
// loop.
void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + frames * 2, 0.f);
    for (AudioPlayer* p : players_) {
        if (p->position_ < 0 || !p->clip) continue;
        // A disabled player is still mixed while it fades, or OnDisable would cut the sound off
        // with a click.
        if (!p->enabled && p->fade_ == 0) continue;
        const auto& s = p->clip->samples;
        // Source samples per output frame: a 22050 Hz clip at pitch 1 on a 44100 Hz output steps
        // by 0.5, and the values in between are interpolated.
        double step = double(p->pitch) * p->clip->sampleRate / sampleRate_;
        float gain = p->volume * masterVolume;
        for (int f = 0; f < frames; ++f) {
            size_t i = size_t(p->position_);
            if (i >= s.size()) {
                if (p->loop) {
                    p->position_ = std::fmod(p->position_, double(s.size()));
                    i = size_t(p->position_);
                } else {
                    p->position_ = -1;
                    break;
                }
            }
            float frac = float(p->position_ - double(i));
            // Past the last sample a loop blends into its first one, which keeps the seam smooth;
            // a clip that ends blends into silence.
            float a = s[i], b = i + 1 < s.size() ? s[i + 1] : (p->loop ? s[0] : 0.f);
            float v = (a + (b - a) * frac) * gain;
            if (p->fade_ > 0) {
                v *= float(p->fade_) / kStopFade;
                if (--p->fade_ == 0) {
                    p->position_ = -1;
                    out[f * 2] += v;
                    out[f * 2 + 1] += v;
                    break;
                }
            }
            out[f * 2] += v;
            out[f * 2 + 1] += v;
            p->position_ += step;
        }
    }
    for (int i = 0; i < frames * 2; ++i) out[i] = Limit(out[i]);
}

void Mixer::Render(float* out, int frames) {
    std::lock_guard lock(mutex_);
    Mix(out, frames);
}

// Mixes into a buffer nobody hears, so that positions, loops and fades move on exactly as Render
// would move them.
void Mixer::Skip(int frames) {
    std::lock_guard lock(mutex_);
    if (int(scratch_.size()) < frames * 2) scratch_.resize(size_t(frames) * 2);
    Mix(scratch_.data(), frames);
}
