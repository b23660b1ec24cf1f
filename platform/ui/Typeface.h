#pragma once

#include <cstdint>
#include <memory>
#include <string>

// One TrueType font as the interface measures and draws it: metrics, advances, kerning and the
// box of every glyph at a pixel size, and the glyph's coverage bitmap. The same measurements
// serve the renderer and the tests that check what fits where.
class Typeface {
public:
    struct Metrics {
        float ascent, descent, lineGap;  // pixels at the asked size; descent is negative
    };
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // from the pen on the baseline, pixels, y down
        int Width() const { return x1 - x0; }
        int Height() const { return y1 - y0; }
    };

    Typeface();
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    // Reads a font file; false with `error` naming the file when it is missing or not a font.
    bool Load(const std::string& file, std::string& error);
    bool loaded() const { return bool(font_); }

    bool HasGlyph(unsigned codepoint) const;
    Metrics FontMetrics(float pixelSize) const;
    float Advance(float pixelSize, unsigned codepoint) const;
    float Kerning(float pixelSize, unsigned a, unsigned b) const;
    // The glyph's drawn pixels at a whole pixel size.
    Box GlyphBox(int pixelSize, unsigned codepoint) const;
    // Writes the glyph's coverage into `out`, `box` sized, rows `stride` bytes apart.
    void Rasterise(int pixelSize, unsigned codepoint, uint8_t* out, int stride) const;

private:
    struct Font;
    std::unique_ptr<Font> font_;
};
