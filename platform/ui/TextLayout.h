#pragma once

#include <vector>

#include "platform/math/Math.h"
#include "platform/ui/Typeface.h"
#include "platform/ui/Ui.h"

// A rectangle in pixels of the screen, y down.
struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Holds(const PixelRect& o) const { return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h; }
};

// One glyph where it is drawn: rasterised at `pixelSize`, its pen on the baseline.
struct PlacedGlyph {
    unsigned codepoint = 0;
    int pixelSize = 0;
    float penX = 0, baseline = 0;
    Color color;
    bool tagColor = false;  // its colour is a tag's, not the label's
    // The pixels it covers: whole pixels, as the renderer puts glyphs on the pixel grid.
    PixelRect Ink(const Typeface& face) const;
};

// A label's text laid out in its rectangle: shrunk to fit down to its smallest size, then
// wrapped at spaces, and when even that overflows, shrunk further, so that what is drawn stays
// inside the rectangle whenever any size could.
// A layout laid out again into the same object reuses its lists, so that a label that moves
// every frame takes no heap memory.
struct TextLayout {
    struct Line {
        size_t first = 0, last = 0;  // glyphs [first, last)
        float ascent = 0, height = 0;
    };
    std::vector<PlacedGlyph> glyphs;
    float scale = 1;  // what the label's sizes were multiplied by
    bool wrapped = false;
    bool cut = false;         // letters were left off the end for "…"
    bool fits = true;         // the ink lies inside the rectangle
    PixelRect ink;            // the union of the glyphs' pixels
    std::vector<Line> lines;  // the last placement's lines, before the glyph list drops spaces
};

// `canvasScale`: pixels per canvas unit; run sizes are in canvas units. `minScale`: how far
// the text may shrink before it wraps. `cut`: instead of wrapping, text still too wide at its
// smallest size is cut at a letter and ends in "…" (one line of a column, such as a name).
void LayOutText(const Typeface& face, const std::vector<TextRun>& runs, const PixelRect& rect, float canvasScale,
                TextAlign align, float minScale, TextLayout& out, bool cut = false);

// Gives the glyphs that take the label's colour a new one; where they stand does not change.
void RecolorText(TextLayout& layout, Color color);

// An icon glyph `height` pixels tall, its drawn box centred in the rectangle.
PlacedGlyph PlaceIcon(const Typeface& face, unsigned codepoint, const PixelRect& rect, float height, Color color);
