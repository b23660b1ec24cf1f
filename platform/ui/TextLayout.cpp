#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// The next code point of UTF-8 text; malformed bytes come out one by one as themselves.
unsigned NextCodepoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
    if (extra == 0 || i + size_t(extra) >= s.size()) {
        ++i;
        return c;
    }
    unsigned cp = c & (0x3fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((cc & 0xc0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (cc & 0x3f);
    }
    i += size_t(extra) + 1;
    return cp;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

using Line = TextLayout::Line;

// Places the text at one scale, wrapping lines wider than `wrapWidth` at spaces when it is
// positive, and reports whether the ink stays inside the rectangle.
void Place(const Typeface& face, const std::vector<TextRun>& runs, const PixelRect& rect, float pixelsPerUnit,
           TextAlign align, float wrapWidth, TextLayout& out) {
    out.glyphs.clear();
    // Pen positions from x = 0 per line; lines are moved into place after.
    std::vector<Line>& lines = out.lines;
    lines.assign(1, Line{});
    float penX = 0;
    unsigned prev = 0;
    int prevSize = 0;
    size_t lastSpace = 0;  // glyph index after the last space of the line, 0 when none
    auto newLine = [&](size_t from) {
        lines.back().last = from;
        lines.push_back({from, from, 0, 0});
        penX = 0;
        prev = 0;
        lastSpace = 0;
    };
    for (const TextRun& run : runs) {
        if (run.lineBreak) newLine(out.glyphs.size());
        int px = std::max(1, int(std::lround(run.size * pixelsPerUnit)));
        Typeface::Metrics m = face.FontMetrics(float(px));
        for (size_t k = 0; k < run.text.size();) {
            unsigned cp = NextCodepoint(run.text, k);
            Line& line = lines.back();
            line.ascent = std::max(line.ascent, m.ascent);
            line.height = std::max(line.height, m.ascent - m.descent + m.lineGap);
            if (prev && prevSize == px) penX += face.Kerning(float(px), prev, cp);
            float advance = face.Advance(float(px), cp);
            if (wrapWidth > 0 && cp != ' ' && lastSpace > lines.back().first) {
                // Past the width: the words after the last space start the next line.
                PlacedGlyph probe{cp, px, penX, 0, run.color, run.tagColor};
                PixelRect ink = probe.Ink(face);
                if (ink.x + ink.w > wrapWidth) {
                    size_t from = lastSpace;
                    float shift = from < out.glyphs.size() ? out.glyphs[from].penX : penX;
                    float pen = penX;
                    newLine(from);
                    for (size_t g = from; g < out.glyphs.size(); ++g) out.glyphs[g].penX -= shift;
                    lines.back().ascent = m.ascent;
                    lines.back().height = m.ascent - m.descent + m.lineGap;
                    penX = pen - shift;
                }
            }
            out.glyphs.push_back({cp, px, penX, 0, run.color, run.tagColor});
            penX += advance;
            if (cp == ' ') lastSpace = out.glyphs.size();
            prev = cp;
            prevSize = px;
        }
        if (!run.text.empty()) {
            // A run of only a break still gives its line the run's height.
            Line& line = lines.back();
            line.ascent = std::max(line.ascent, m.ascent);
            line.height = std::max(line.height, m.ascent - m.descent + m.lineGap);
        }
    }
    lines.back().last = out.glyphs.size();

    float total = 0;
    for (const Line& l : lines) total += l.height;
    float top = rect.y + (rect.h - total) * 0.5f;
    out.ink = {};
    for (const Line& l : lines) {
        // Spaces at the ends of a wrapped line take no room.
        size_t first = l.first, last = l.last;
        while (first < last && out.glyphs[first].codepoint == ' ') ++first;
        while (last > first && out.glyphs[last - 1].codepoint == ' ') --last;
        float baseline = std::round(top + l.ascent);
        PixelRect lineInk;
        for (size_t g = first; g < last; ++g) {
            out.glyphs[g].baseline = baseline;
            lineInk = Union(lineInk, out.glyphs[g].Ink(face));
        }
        // Aligned by the drawn pixels, so that centred text is centred as it looks.
        float dx = rect.x - lineInk.x;
        if (align == TextAlign::Center) dx += (rect.w - lineInk.w) * 0.5f;
        if (align == TextAlign::Right) dx += rect.w - lineInk.w;
        // On whole pixels, rounded inwards at an edge the text would otherwise cross.
        dx = std::round(dx);
        if (lineInk.x + dx < rect.x) dx = std::ceil(rect.x - lineInk.x);
        if (lineInk.x + lineInk.w + dx > rect.x + rect.w) dx = std::floor(rect.x + rect.w - lineInk.x - lineInk.w);
        for (size_t g = l.first; g < l.last; ++g) {
            out.glyphs[g].penX += dx;
            out.glyphs[g].baseline = baseline;
        }
        if (lineInk.w > 0) out.ink = Union(out.ink, {lineInk.x + dx, lineInk.y, lineInk.w, lineInk.h});
        top += l.height;
    }
    // Spaces draw nothing; dropping the ones at the ends of lines keeps the list to what shows.
    std::erase_if(out.glyphs, [&](const PlacedGlyph& g) { return g.codepoint == ' ' && g.Ink(face).w <= 0; });
    out.fits = out.ink.w <= 0 || rect.Holds(out.ink);
}

}  // namespace

PixelRect PlacedGlyph::Ink(const Typeface& face) const {
    Typeface::Box b = face.GlyphBox(pixelSize, codepoint);
    if (b.Width() <= 0 || b.Height() <= 0) return {std::round(penX), baseline, 0, 0};
    return {std::round(penX + float(b.x0)), std::round(baseline + float(b.y0)), float(b.Width()), float(b.Height())};
}

namespace {

// Letters off the end, one at a time, with "…" after what is left, until the line fits. Only
// text that overflows at its smallest size comes here, which is short by then (a name).
bool CutToFit(const Typeface& face, const std::vector<TextRun>& runs, const PixelRect& rect, float pixelsPerUnit,
              TextAlign align, TextLayout& out) {
    std::vector<TextRun> kept = runs;
    auto dropLast = [&] {
        while (!kept.empty() && kept.back().text.empty()) kept.pop_back();
        if (kept.empty()) return false;
        std::string& t = kept.back().text;
        size_t at = t.size() - 1;
        while (at > 0 && (static_cast<unsigned char>(t[at]) & 0xC0) == 0x80) --at;  // a whole letter
        t.erase(at);
        return true;
    };
    while (dropLast()) {
        std::vector<TextRun> shown = kept;
        while (!shown.empty() && shown.back().text.empty()) shown.pop_back();
        if (shown.empty()) return false;
        std::string& t = shown.back().text;
        while (!t.empty() && t.back() == ' ') t.pop_back();  // no gap before the dots
        t += "\xe2\x80\xa6";
        Place(face, shown, rect, pixelsPerUnit, align, 0, out);
        if (out.fits) return true;
    }
    return false;
}

}  // namespace

void LayOutText(const Typeface& face, const std::vector<TextRun>& runs, const PixelRect& rect, float canvasScale,
                TextAlign align, float minScale, TextLayout& out, bool cut) {
    out.scale = 1;
    out.wrapped = false;
    out.cut = false;
    Place(face, runs, rect, canvasScale, align, 0, out);
    if (out.fits || rect.w <= 0 || rect.h <= 0) return;
    // Shrink in small steps, as far as the smallest size, without wrapping; then wrap at that
    // size and below. The first from the top that fits wins.
    minScale = std::clamp(minScale, 0.05f, 1.f);
    float k = 1;
    if (out.ink.w > 0 && out.ink.h > 0) k = std::min({1.f, rect.w / out.ink.w, rect.h / out.ink.h});
    k = std::max(k, minScale);
    for (int step = 0; step < 200 && k >= 0.05f; ++step) {
        out.scale = k;
        out.wrapped = false;
        Place(face, runs, rect, canvasScale * k, align, 0, out);
        if (out.fits) return;
        if (k <= minScale + 1e-4f && cut) {
            out.cut = true;
            if (CutToFit(face, runs, rect, canvasScale * k, align, out)) return;
            out.cut = false;
        }
        if (k <= minScale + 1e-4f) {
            out.wrapped = true;
            Place(face, runs, rect, canvasScale * k, align, rect.w, out);
            if (out.fits) return;
        }
        float next = k * 0.96f;
        k = k > minScale && next < minScale ? minScale : next;
    }
}

void RecolorText(TextLayout& layout, Color color) {
    for (PlacedGlyph& g : layout.glyphs)
        if (!g.tagColor) g.color = color;
}

PlacedGlyph PlaceIcon(const Typeface& face, unsigned codepoint, const PixelRect& rect, float height, Color color) {
    int px = std::max(1, int(std::lround(height)));
    Typeface::Box b = face.GlyphBox(px, codepoint);
    // Centred on its drawn box, so icons of any shape sit in the middle of their picture.
    float penX = rect.x + rect.w * 0.5f - (float(b.x0) + float(b.Width()) * 0.5f);
    float baseline = rect.y + rect.h * 0.5f - (float(b.y0) + float(b.Height()) * 0.5f);
    return {codepoint, px, penX, baseline, color};
}
