#pragma once

// The engine's own bookkeeping, private to platform/ (a "...Detail.h" header is included only
// by its own folder; the layering test holds that): the game and the backends see Engine.h.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/engine/Engine.h"

// The components of a kind the engine serves each frame or event (clips and effects, touch
// boxes, hit planes), kept in creation order so that they are served in the order they were
// made, whenever they were switched on. Items come and go while the list is walked (a clip's
// event hides an object, shows another): a walk visits, in creation order, the items made
// before it began that are in the list when it reaches them.
template <class T>
class ServedList {
public:
    struct Item {
        size_t id;  // creation order
        T* what;
        unsigned char kind;  // what the engine needs to tell items of one list apart
    };

    void Add(size_t id, T* what, unsigned char kind = 0) {
        auto at = std::lower_bound(items_.begin(), items_.end(), id, Before);
        if (at != items_.end() && at->id == id) return;
        items_.insert(at, {id, what, kind});
        ++changes_;
    }
    void Remove(size_t id) {
        auto at = std::lower_bound(items_.begin(), items_.end(), id, Before);
        if (at == items_.end() || at->id != id) return;
        items_.erase(at);
        ++changes_;
    }

    // Calls f(item) for the items made before `end` (a creation number), as above.
    template <class F>
    void Walk(size_t end, F&& f) {
        size_t i = 0;
        while (i < items_.size() && items_[i].id < end) {
            const Item item = items_[i];
            const unsigned long seen = changes_;
            f(item);
            if (changes_ == seen)
                ++i;
            else  // the list moved: go on after the item just served
                i = size_t(std::upper_bound(items_.begin(), items_.end(), item.id, After) - items_.begin());
        }
    }

    const std::vector<Item>& items() const { return items_; }

private:
    static bool Before(const Item& a, size_t id) { return a.id < id; }
    static bool After(size_t id, const Item& a) { return id < a.id; }
    std::vector<Item> items_;
    unsigned long changes_ = 0;
};

class TouchBox;
class HitPlane;

// What the frame and the pointer serve, registered while switched on (clips and effects, touch
// boxes) or while in the scene (hit planes), instead of being looked for by type.
struct Engine::Served {
    enum : unsigned char { kClip, kBurst };
    ServedList<Component> moving;  // clips and effects, in one walk
    ServedList<TouchBox> touchBoxes;
    ServedList<HitPlane> hitPlanes;
};
