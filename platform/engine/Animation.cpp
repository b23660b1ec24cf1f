#include "platform/engine/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

const AnimationClip* Animation::Find(const std::string& name) const {
    for (auto& c : clips)
        if (c && c->name == name) return c.get();
    return nullptr;
}

bool Animation::Play(const std::string& name) {
    const AnimationClip* clip = Find(name);
    if (!clip) return false;
    current_ = clip;
    time_ = 0;
    playedAt_ = engine().time;
    fresh_ = true;
    nextEvent_ = 0;
    ++played_[name];
    return true;
}

void Animation::Stop(const std::string& name) {
    if (current_ && current_->name == name) current_ = nullptr;
}

void Animation::Stop() { current_ = nullptr; }

bool Animation::IsPlaying(const std::string& name) const { return current_ && current_->name == name; }

int Animation::TimesPlayed(const std::string& name) const {
    auto it = played_.find(name);
    return it == played_.end() ? 0 : it->second;
}

namespace {
// Frame steps are floats: within a hair of a moment counts as the moment.
constexpr float kSlack = 1e-5f;
}  // namespace

void Animation::Advance(float dt) {
    if (!current_) return;
    const AnimationClip* clip = current_;
    if (fresh_) {
        // Played earlier in this frame it has not moved yet; played between frames it moves
        // by the whole step.
        time_ = std::clamp(float(engine().time - playedAt_), 0.f, dt);
        fresh_ = false;
    } else {
        time_ += dt;
    }
    bool ends = clip->length <= 0 || time_ + kSlack >= clip->length;
    float t = clip->loop || !ends ? time_ : clip->length;
    if (clip->loop && clip->length > 0 && ends) {
        // Events of the ending loop first, then start over.
        while (nextEvent_ < clip->events.size()) {
            gameObject().SendMessage(clip->events[nextEvent_++].second);
            if (current_ != clip) return;
        }
        time_ = std::max(0.f, time_ - clip->length * std::floor((time_ + kSlack) / clip->length));
        t = time_;
        nextEvent_ = 0;
    }
    if (clip->sample) clip->sample(gameObject(), t);
    while (nextEvent_ < clip->events.size() && clip->events[nextEvent_].first <= time_ + kSlack) {
        gameObject().SendMessage(clip->events[nextEvent_++].second);
        if (current_ != clip) return;  // an event started or stopped a clip
    }
    if (!clip->loop && ends) current_ = nullptr;
}
