#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"

AudioPlayer::AudioPlayer(const AudioPlayer& o)
    : ComponentOf<AudioPlayer>(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      playOnAwake(o.playOnAwake) {}

AudioPlayer::~AudioPlayer() {
    if (mixer_) mixer_->Release(this);
}

void AudioPlayer::OnEnable() {
    mixer_ = &engine().audio;
    if (playOnAwake) Play();
}

void AudioPlayer::OnDisable() {
    if (mixer_) mixer_->Stop(this);
}

void AudioPlayer::OnDestroy() {
    if (mixer_) mixer_->Release(this);
    mixer_ = nullptr;
}

void AudioPlayer::Play() {
    if (!HasOwner()) return;  // a player on no object has nowhere to play
    bool audible = enabled() && gameObject().ActiveInHierarchy() && mixer_;
    if (auto& listen = engine().audio.observer) listen({clip ? clip->name : "", audible});
    if (audible) mixer_->Start(this, {clip, volume, pitch, loop});
}

void AudioPlayer::Stop() {
    if (mixer_) mixer_->Stop(this);
}

bool AudioPlayer::isPlaying() const { return mixer_ && enabled() && mixer_->IsPlaying(this); }

void AudioPlayer::SetVolume(float v) {
    volume = v;
    if (mixer_) mixer_->SetVolume(this, v);
}

void AudioPlayer::SetPitch(float p) {
    pitch = p;
    if (mixer_) mixer_->SetPitch(this, p);
}

namespace {
constexpr int kStopFade = 256;  // about 6 ms
// The owner of the sounds that are fading out after their player started another.
const char kFadingOut = 0;

// Gentle limiter: unity gain up to the knee, then a smooth curve that never passes 1.
float Limit(float x) {
    const float knee = 0.8f;
    float a = std::fabs(x);
    if (a <= knee) return x;
    float y = knee + (1 - knee) * std::tanh((a - knee) / (1 - knee));
    return x < 0 ? -y : y;
}
}  // namespace

Mixer::Voice* Mixer::Find(const void* owner) {
    for (auto& v : voices_)
        if (v.owner == owner) return &v;
    return nullptr;
}

const Mixer::Voice* Mixer::Find(const void* owner) const { return const_cast<Mixer*>(this)->Find(owner); }

void Mixer::Start(const void* owner, Settings settings) {
    bool silent = !settings.clip || settings.clip->samples.empty();
    std::unique_lock lock(mutex_);
    if (Voice* v = Find(owner)) {
        // What the player was playing is cut off for the game at once (an empty clip cuts it off
        // too), but a sound stopped dead in its middle clicks: it fades out over a few
        // milliseconds on a voice of no one's, under the new clip. One not heard yet just goes.
        if (v->position == 0) {
            std::erase_if(voices_, [&](const Voice& x) { return x.owner == owner; });
        } else {
            if (v->fade == 0) v->fade = kStopFade;
            v->owner = &kFadingOut;
        }
    }
    if (!silent) {
        Voice* v = &voices_.emplace_back(Voice{owner, settings});
        v->position = 0;
        v->fade = 0;
    }
    lock.unlock();
    if (remote) remote->Started(owner, settings);
}

void Mixer::Stop(const void* owner) {
    {
        std::lock_guard lock(mutex_);
        if (Voice* v = Find(owner); v && v->fade == 0) v->fade = kStopFade;
    }
    if (remote) remote->Stopped(owner);
}

void Mixer::Release(const void* owner) {
    {
        std::lock_guard lock(mutex_);
        std::erase_if(voices_, [&](const Voice& v) { return v.owner == owner; });
    }
    if (remote) remote->Released(owner);
}

void Mixer::SetVolume(const void* owner, float volume) {
    {
        std::lock_guard lock(mutex_);
        if (Voice* v = Find(owner)) v->settings.volume = volume;
    }
    if (remote) remote->VolumeSet(owner, volume);
}

void Mixer::SetPitch(const void* owner, float pitch) {
    {
        std::lock_guard lock(mutex_);
        if (Voice* v = Find(owner)) v->settings.pitch = pitch;
    }
    if (remote) remote->PitchSet(owner, pitch);
}

std::vector<Mixer::VoiceState> Mixer::Voices() const {
    std::lock_guard lock(mutex_);
    std::vector<VoiceState> out;
    for (const Voice& v : voices_)
        if (v.owner != &kFadingOut) out.push_back({v.owner, v.settings, v.position, v.fade > 0});
    return out;
}

bool Mixer::IsPlaying(const void* owner) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(owner);
    return v && v->fade == 0;
}

void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + frames * 2, 0.f);
    const float master = masterVolume.load(std::memory_order_relaxed);
    for (Voice& voice : voices_) {
        const auto& s = voice.settings.clip->samples;
        const bool loop = voice.settings.loop;
        double step = double(voice.settings.pitch) * voice.settings.clip->sampleRate / sampleRate_;
        float gain = voice.settings.volume * master;
        for (int f = 0; f < frames; ++f) {
            size_t i = size_t(voice.position);
            if (i >= s.size()) {
                if (!loop) {
                    voice.position = -1;
                    break;
                }
                voice.position = std::fmod(voice.position, double(s.size()));
                i = size_t(voice.position);
            }
            float frac = float(voice.position - double(i));
            float a = s[i], b = i + 1 < s.size() ? s[i + 1] : (loop ? s[0] : 0.f);
            float v = (a + (b - a) * frac) * gain;
            if (voice.fade > 0) {
                v *= float(voice.fade) / kStopFade;
                if (--voice.fade == 0) {
                    voice.position = -1;
                    out[f * 2] += v;
                    out[f * 2 + 1] += v;
                    break;
                }
            }
            out[f * 2] += v;
            out[f * 2 + 1] += v;
            voice.position += step;
        }
    }
    // Finished voices go; erasing never allocates, so the audio thread stays free of the heap.
    std::erase_if(voices_, [](const Voice& v) { return v.position < 0; });
    for (int i = 0; i < frames * 2; ++i) out[i] = Limit(out[i]);
}

void Mixer::Render(float* out, int frames) {
    std::lock_guard lock(mutex_);
    Mix(out, frames);
}

void Mixer::Skip(int frames) {
    std::lock_guard lock(mutex_);
    SkipLocked(frames);
}

void Mixer::SkipTime(double seconds) {
    constexpr double kLongestSkip = 86400;  // a day: no sound but a loop lasts that long
    if (!(seconds > 0)) return;
    std::lock_guard lock(mutex_);
    skipDebt_ += std::min(seconds, kLongestSkip) * sampleRate_;
    double whole = std::floor(skipDebt_);
    skipDebt_ -= whole;
    SkipLocked((long long)whole);
}

void Mixer::SkipLocked(long long frames) {
    // Nobody hears it: each voice is moved on to where the mixing would have left it, and those
    // that the mixing would have ended in that time end, with no sample mixed. A voice ends at
    // the first frame that finds it past its clip's end, or when its fade runs out.
    if (frames <= 0) return;
    for (Voice& v : voices_) {
        const double size = double(v.settings.clip->samples.size());
        const double step = double(v.settings.pitch) * v.settings.clip->sampleRate / sampleRate_;
        long long left = frames;  // frames this voice lives through
        if (v.fade > 0) left = std::min<long long>(left, v.fade);
        if (!v.settings.loop && step > 0) {
            // Frames until the one that finds the position at or past the end.
            const long long toEnd = v.position >= size ? 0 : (long long)std::ceil((size - v.position) / step);
            if (toEnd < left) {
                v.position = -1;
                continue;
            }
        }
        if (v.fade > 0) {
            v.fade -= int(left);
            if (v.fade == 0) {
                v.position = -1;
                continue;
            }
        }
        v.position += step * double(left);
        if (v.settings.loop && size > 0) v.position = std::fmod(v.position, size);
    }
    std::erase_if(voices_, [](const Voice& v) { return v.position < 0; });
}
