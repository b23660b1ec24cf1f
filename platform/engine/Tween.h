#pragma once

#include <functional>
#include <list>
#include <memory>

#include "platform/math/Math.h"

class SceneObject;
class Image;
class RectTransform;

// The standard easing curves.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};
float Evaluate(Ease ease, float t);

// One running tween. Set it up right after creating it. Its time starts when it is made: a
// tween of one second made at any step of a frame ends one second of frames later.
class Tween {
public:
    Tween* SetEase(Ease e) {
        ease = e;
        return this;
    }
    Tween* OnComplete(std::function<void()> f) {
        onComplete = std::move(f);
        return this;
    }
    Tween* SetUpdate(bool realTime) {
        useRealTime = realTime;
        return this;
    }

    Ease ease;
    float duration;
    float elapsed = 0;  // as of the last tween step
    bool useRealTime = false;
    bool killed = false;
    std::function<void()> onComplete;

private:
    friend class TweenManager;
    std::weak_ptr<SceneObject> target;
    std::function<void()> capture;     // reads the start value when the tween first runs
    std::function<void(float)> apply;  // writes the value at eased progress 0..1
    bool started = false;
    double bornGameTime = 0, bornRealTime = 0;  // the clocks when it was made
};

// The tween facility: colours of images and materials, anchored positions, local positions
// and local scales.
class TweenManager {
public:
    static inline Ease defaultEase = Ease::OutQuad;

    Tween* LocalScale(SceneObject& obj, Vec3 to, float duration);
    Tween* LocalMove(SceneObject& obj, Vec3 to, float duration);
    Tween* AnchorPos(RectTransform& rect, Vec2 to, float duration);
    Tween* ImageColor(Image& image, Color to, float duration);
    void KillAll(const SceneObject& target);

    // The frame's clocks, set before anything of the frame runs, so that a tween made during
    // the frame starts at the frame's time.
    void SetClock(double gameTime, double realTime) {
        gameNow_ = gameTime;
        realNow_ = realTime;
    }
    void Advance();
    void Sweep();
    size_t Count() const { return tweens_.size(); }

private:
    Tween* Add(SceneObject& target, float duration, std::function<void()> capture, std::function<void(float)> apply);
    std::list<Tween> tweens_;
    double gameNow_ = 0, realNow_ = 0;
};
