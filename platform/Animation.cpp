/*
 * Plays one clip at a time on a scene object. Play points current_ at a clip and rewinds the time
 * and the event index; each Advance then moves the time on, samples the pose and sends the events
 * that have come due, in list order. A null current_ means nothing is playing.
 */
#include "platform/Animation.h"

#include <cmath>

#include "platform/SceneObject.h"

const AnimationClip* Animation::Find(const std::string& name) const {
    for (auto& c : clips)
        if (c && c->name == name) return c.get();
    return nullptr;
}

// An unknown name returns false and leaves the running clip alone; a known one restarts from zero
// even if it is already playing.
bool Animation::Play(const std::string& name) {
    const AnimationClip* clip = Find(name);
    if (!clip) return false;
    current_ = clip;
    time_ = 0;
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

void Animation::Advance(float dt) {
    if (!current_) return;
    const AnimationClip* clip = current_;
    time_ += dt;
    float t = clip->loop ? time_ : std::min(time_, clip->length);
    if (clip->loop && clip->length > 0 && time_ >= clip->length) {
        // Events of the ending loop first, then start over.
        while (nextEvent_ < clip->events.size()) {
            gameObject().SendMessage(clip->events[nextEvent_++].second);
            // The message may have called Play or Stop on this animation, and then the time and
            // event index no longer belong to `clip`.
            if (current_ != clip) return;
        }
        // The overshoot is kept so that the loop holds its pace: a clip of length 2 at time 2.5
        // goes on from 0.5. The length test above keeps fmod from dividing by zero.
        time_ = std::fmod(time_, clip->length);
        t = time_;
        nextEvent_ = 0;
    }
    if (clip->sample) clip->sample(gameObject(), t);
    while (nextEvent_ < clip->events.size() && clip->events[nextEvent_].first <= time_ + 1e-6f) {
        gameObject().SendMessage(clip->events[nextEvent_++].second);
        if (current_ != clip) return;  // an event started or stopped a clip
    }
    if (!clip->loop && time_ >= clip->length) current_ = nullptr;
}
