#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

// A named clip: a motion sampled at a time, and events that call operations of the object's
// components by name when the clip passes their moment.
struct AnimationClip {
    std::string name;
    float length = 1;
    bool loop = false;
    std::function<void(SceneObject&, float time)> sample;
    std::vector<std::pair<float, std::string>> events;  // (time, operation), in time order
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

// Plays one clip at a time on its object. A clip's time starts when it is played: played at
// any step of a frame, a clip of one second ends one second of frames later. It advances only
// while its object is active.
class Animation : public ComponentOf<Animation> {
public:
    std::vector<AnimationClipPtr> clips;

    bool Play(const std::string& name);  // restarts the clip; false for an unknown name
    void Stop(const std::string& name);  // stops the clip if it is the one playing
    void Stop();
    bool IsPlaying(const std::string& name) const;
    bool isPlaying() const { return current_ != nullptr; }
    int TimesPlayed(const std::string& name) const;

private:
    friend class Engine;  // advances the clip each frame
    void Advance(float dt);
    const AnimationClip* Find(const std::string& name) const;
    const AnimationClip* current_ = nullptr;
    float time_ = 0;
    double playedAt_ = 0;  // the game clock when the clip was played
    bool fresh_ = false;   // not advanced since it was played
    size_t nextEvent_ = 0;
    std::map<std::string, int> played_;
};
