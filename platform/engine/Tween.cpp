/*
 * Animates properties of scene objects by recomputing them from the clock at each step. The public
 * creators hand Add one function that reads the start value and one that writes an eased value.
 * Advance then turns elapsed time into progress, bends it through Evaluate and writes the result.
 * Finished or killed tweens are only marked, and stay in the list until Sweep erases them.
 * SetClock has to come before creation and Advance, since both read the stored times.
 */
#include "platform/engine/Tween.h"

#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/ui/Ui.h"

namespace {
constexpr float kPi = 3.14159265358979f;

// Four parabolas of equal steepness, each shifted to its own low point; the comma expression moves
// t first and then uses the moved value. For t = 0.5 the second applies: t becomes about -0.0455,
// giving 0.0156 + 0.75 = 0.7656.
float BounceOut(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) return t -= 1.5f / d, n * t * t + 0.75f;
    if (t < 2.5f / d) return t -= 2.25f / d, n * t * t + 0.9375f;
    return t -= 2.625f / d, n * t * t + 0.984375f;
}
}  // namespace

float Evaluate(Ease e, float t) {
    // The ends are exact for every curve. Without this InExpo would start at 2^-10, about 0.001,
    // and OutExpo would stop as far short of 1.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // c1 sets how far the back curves overshoot, and c3 is one more so that c3 - c1 brings them to
    // 1 at the end. Results may therefore leave 0..1 midway: OutBack at 0.5 gives about 1.088.
    const float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1, c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
        case Ease::InQuart:
            return std::pow(t, 4.f);
        case Ease::OutQuart:
            return 1 - std::pow(1 - t, 4.f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8 * std::pow(t, 4.f) : 1 - std::pow(-2 * t + 2, 4.f) / 2;
        case Ease::InQuint:
            return std::pow(t, 5.f);
        case Ease::OutQuint:
            return 1 - std::pow(1 - t, 5.f);
        case Ease::InOutQuint:
            return t < 0.5f ? 16 * std::pow(t, 5.f) : 1 - std::pow(-2 * t + 2, 5.f) / 2;
        case Ease::InExpo:
            return std::pow(2.f, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2.f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.f)) + 1) / 2;
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InElastic:
            return -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
        case Ease::OutElastic:
            return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        case Ease::InOutElastic:
            return t < 0.5f ? -(std::pow(2.f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                            : (std::pow(2.f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
        case Ease::InBounce:
            return 1 - BounceOut(1 - t);
        case Ease::OutBounce:
            return BounceOut(t);
        case Ease::InOutBounce:
            // Each half is a bounce at double speed and half height, the first one mirrored: t =
            // 0.25 gives (1 - 0.7656) / 2, about 0.117.
            return t < 0.5f ? (1 - BounceOut(1 - 2 * t)) / 2 : (1 + BounceOut(2 * t - 1)) / 2;
    }
    return t;
}

// The returned pointer stays valid while other tweens are added, because list nodes do not move,
// but dangles once Sweep removes the tween.
Tween* TweenManager::Add(SceneObject& target, float duration, std::function<void()> capture,
                         std::function<void(float)> apply) {
    Tween& t = tweens_.emplace_back();
    t.ease = defaultEase;
    t.duration = duration;
    // A weak reference, so a running tween does not keep its target alive.
    t.target = target.Ref();
    t.apply = std::move(apply);
    t.bornGameTime = gameNow_;
    t.bornRealTime = realNow_;
    // The start value is the one the target has now.
    capture();
    t.started = true;
    return &t;
}

Tween* TweenManager::LocalScale(SceneObject& obj, Vec3 to, float duration) {
    // Both lambdas copy the shared pointer, not the vector, so the start value written by the
    // first is the one the second reads.
    auto from = std::make_shared<Vec3>();
    SceneObject* o = &obj;
    return Add(
        obj, duration, [=] { *from = o->localScale; }, [=](float k) { o->localScale = Lerp(*from, to, k); });
}

Tween* TweenManager::LocalMove(SceneObject& obj, Vec3 to, float duration) {
    auto from = std::make_shared<Vec3>();
    SceneObject* o = &obj;
    return Add(
        obj, duration, [=] { *from = o->localPosition; }, [=](float k) { o->localPosition = Lerp(*from, to, k); });
}

Tween* TweenManager::AnchorPos(RectTransform& rect, Vec2 to, float duration) {
    auto from = std::make_shared<Vec2>();
    RectTransform* r = &rect;
    return Add(
        rect.gameObject(), duration, [=] { *from = r->anchoredPosition; },
        [=](float k) { r->anchoredPosition = Lerp(*from, to, k); });
}

Tween* TweenManager::ImageColor(Image& image, Color to, float duration) {
    auto from = std::make_shared<Color>();
    Image* im = &image;
    return Add(
        image.gameObject(), duration, [=] { *from = im->color; }, [=](float k) { im->color = Lerp(*from, to, k); });
}

// Marks without erasing, so a completion callback can call it while Advance walks the list. Tweens
// killed this way keep their current value and never call onComplete.
void TweenManager::KillAll(const SceneObject& target) {
    for (auto& t : tweens_)
        if (t.target.lock().get() == &target) t.killed = true;
}

void TweenManager::Advance() {
    // Tweens made by a completion are not walked until the next step.
    size_t n = tweens_.size();
    // List iterators survive additions at the back, so callbacks may create tweens; one that
    // called Sweep could erase the node being walked.
    auto it = tweens_.begin();
    for (size_t i = 0; i < n; ++i, ++it) {
        Tween& t = *it;
        if (t.killed) continue;
        // Holding the target for the rest of the step keeps it alive through both the write and
        // the completion callback.
        auto target = t.target.lock();
        if (!target || target->IsDestroyed()) {
            t.killed = true;
            continue;
        }
        // Measured from the birth time instead of summed per frame, so rounding errors do not
        // build up.
        t.elapsed = float(t.useRealTime ? realNow_ - t.bornRealTime : gameNow_ - t.bornGameTime);
        // Frame steps are floats: within a hair of the end counts as the end.
        float k = t.duration > 0 && t.elapsed < t.duration - 1e-5f ? t.elapsed / t.duration : 1.f;
        // Halfway through an OutQuad tween k = 0.5 writes progress 0.75. At the end, or with a
        // zero duration, k is exactly 1, so the last write uses full progress.
        t.apply(Evaluate(t.ease, k));
        if (k >= 1) {
            t.killed = true;
            if (t.onComplete) {
                // Moved out first, so whatever the callback captured is released after the call
                // instead of waiting for Sweep.
                auto done = std::move(t.onComplete);
                done();
            }
        }
    }
}

void TweenManager::Sweep() {
    tweens_.remove_if([](const Tween& t) { return t.killed || t.target.expired(); });
}
