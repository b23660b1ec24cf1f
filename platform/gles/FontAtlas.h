#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/Typeface.h"

// Fonts loaded from TrueType files and their glyphs rasterised on demand, at the exact pixel
// size they are drawn at, into one single-channel atlas. Text stays crisp at any window size;
// when the atlas fills up it starts again empty (the caller redraws the frame).
// The atlas is `size` pixels wide and starts a few rows high: a phone-sized screen uses a few
// hundred rows, so the rest (3 MiB here and as much again in the texture) is added only when a
// larger screen needs it, in steps that double its height up to a square.
class FontAtlas {
public:
    struct Glyph {
        int x = 0, y = 0, w = 0, h = 0;  // in the atlas
        float xoff = 0, yoff = 0;        // from the pen position on the baseline, pixels, y down
        float advance = 0;
    };
    struct Metrics {
        float ascent, descent, lineGap;  // pixels at the asked size; descent is negative
    };

    explicit FontAtlas(int size = 2048, int rows = 512);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Loads a font file; returns its index, or -1 with `error` set.
    int Load(const std::string& file, std::string& error);
    // Takes a font loaded already; returns its index.
    int Add(std::unique_ptr<Typeface> face);
    const Typeface& Face(int font) const { return *fonts_[size_t(font)]; }
    bool HasGlyph(int font, unsigned codepoint) const;
    Metrics FontMetrics(int font, float pixelSize) const;
    float Kerning(int font, float pixelSize, unsigned a, unsigned b) const;
    // The glyph at this size, rasterised now if it is new. Null when the atlas is full.
    const Glyph* Get(int font, int pixelSize, unsigned codepoint);
    // An approximation of the width of a glyph's advance without rasterising it.
    float Advance(int font, float pixelSize, unsigned codepoint) const;

    int width() const { return size_; }
    int height() const { return rows_; }  // grows as glyphs need room, never shrinks
    const uint8_t* pixels() const { return pixels_.data(); }
    // Rows changed since the last TakeDirty, as [first, last); first == last when none.
    void TakeDirty(int& first, int& last);
    // Forgets every glyph; the next Get rasterises again.
    void Clear();
    int generation() const { return generation_; }  // counts Clears

private:
    std::vector<std::unique_ptr<Typeface>> fonts_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::vector<uint8_t> pixels_;
    int size_;
    int rows_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    int dirtyFirst_ = 0, dirtyLast_ = 0;
    int generation_ = 0;
};
