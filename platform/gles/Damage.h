#pragma once

#include <algorithm>
#include <cstddef>

// A box of the drawable in whole pixels, as GL counts them: x from the left, y from the bottom,
// the far edges excluded.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    long Area() const { return Empty() ? 0 : long(x1 - x0) * long(y1 - y0); }
    bool Touches(const PixelBox& b) const {
        return !Empty() && !b.Empty() && x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1;
    }
    void Add(const PixelBox& b) {
        if (b.Empty()) return;
        if (Empty()) {
            *this = b;
            return;
        }
        x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0);
        x1 = std::max(x1, b.x1), y1 = std::max(y1, b.y1);
    }
    // The box around the pixels that a shape spanning [minX, maxX] x [minY, maxY] can touch, a
    // pixel wider on every side, within a drawable of w x h.
    static PixelBox Around(float minX, float minY, float maxX, float maxY, int w, int h) {
        if (!(minX <= maxX && minY <= maxY)) return {0, 0, w, h};  // not a number: anywhere
        auto lo = [](float v, int limit) { return int(std::clamp(v - 1.f, 0.f, float(limit))); };
        auto hi = [](float v, int limit) { return int(std::clamp(v + 2.f, 0.f, float(limit))); };
        return {lo(minX, w), lo(minY, h), hi(maxX, w), hi(maxY, h)};
    }
};

// What of a frame has to be drawn again over the one before it, still on the surface: all of
// it, or the pixels of one box (none when the box is empty).
struct Damage {
    bool whole = false;
    PixelBox box;

    // Where a box would cover most of the drawable anyway, the whole is drawn: it costs no
    // more, and a frame that is all change is then drawn as it always was.
    void Settle(int w, int h) {
        if (!whole && box.Area() * 5 > long(w) * long(h) * 3) whole = true;
    }

    // Adds the boxes of what differs between the things drawn last time and those drawn now,
    // both in drawing order: `same(i, j)` compares thing i of before with thing j of now. Where
    // only some things changed in place, only theirs count, at both their old and new places;
    // where things came or went, everything between the unchanged first and last runs does.
    template <typename Same>
    void AddChanges(size_t before, const PixelBox* boxesBefore, size_t now, const PixelBox* boxesNow, Same same) {
        if (whole) return;
        if (before == now) {
            for (size_t i = 0; i < now; ++i)
                if (!same(i, i)) {
                    box.Add(boxesBefore[i]);
                    box.Add(boxesNow[i]);
                }
            return;
        }
        size_t first = 0, shorter = std::min(before, now);
        while (first < shorter && same(first, first)) ++first;
        size_t last = 0;
        while (last < shorter - first && same(before - 1 - last, now - 1 - last)) ++last;
        for (size_t i = first; i < before - last; ++i) box.Add(boxesBefore[i]);
        for (size_t j = first; j < now - last; ++j) box.Add(boxesNow[j]);
    }
};
