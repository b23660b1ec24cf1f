/*
 * Keeps rasterised glyphs in one byte-per-pixel picture, packed left to right on shelves that
 * stack downwards. Get looks up the cache, and on a miss finds a place, grows the picture if
 * needed, draws the glyph and widens the dirty row range. The user of the atlas takes that range
 * to learn which rows to upload. When Get finds no room, Clear empties everything and raises the
 * generation, after which earlier glyph pointers and positions no longer hold.
 */
#include "platform/gles/FontAtlas.h"

#include <algorithm>
#include <cmath>

FontAtlas::FontAtlas(int size, int rows)
    : pixels_(size_t(size) * size_t(std::clamp(rows, 1, size)), 0), size_(size), rows_(std::clamp(rows, 1, size)) {
    // The whole picture starts dirty, so the first TakeDirty covers the clear rows too.
    dirtyLast_ = rows_;
}

FontAtlas::~FontAtlas() = default;

int FontAtlas::Load(const std::string& file, std::string& error) {
    auto f = std::make_unique<Typeface>();
    if (!f->Load(file, error)) return -1;
    return Add(std::move(f));
}

int FontAtlas::Add(std::unique_ptr<Typeface> face) {
    fonts_.push_back(std::move(face));
    return int(fonts_.size()) - 1;
}

bool FontAtlas::HasGlyph(int font, unsigned codepoint) const { return Face(font).HasGlyph(codepoint); }

FontAtlas::Metrics FontAtlas::FontMetrics(int font, float pixelSize) const {
    Typeface::Metrics m = Face(font).FontMetrics(pixelSize);
    return {m.ascent, m.descent, m.lineGap};
}

float FontAtlas::Kerning(int font, float pixelSize, unsigned a, unsigned b) const {
    return Face(font).Kerning(pixelSize, a, b);
}

float FontAtlas::Advance(int font, float pixelSize, unsigned codepoint) const {
    return Face(font).Advance(pixelSize, codepoint);
}

const FontAtlas::Glyph* FontAtlas::Get(int font, int pixelSize, unsigned codepoint) {
    pixelSize = std::clamp(pixelSize, 1, 1024);
    // The size needs at most 11 bits after the clamp, so it stays clear of the font index at bit
    // 52; the codepoint fills the low 32.
    uint64_t key = (uint64_t(font) << 52) | (uint64_t(pixelSize) << 32) | codepoint;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

    const Typeface& face = Face(font);
    Typeface::Box box = face.GlyphBox(pixelSize, codepoint);
    int w = box.Width(), h = box.Height();
    if (w + 2 > size_ || h + 2 > size_) return nullptr;
    // Shelf packing with a pixel of clear border so that filtering never bleeds.
    if (shelfX_ + w + 1 > size_) {
        shelfX_ = 1;
        shelfY_ += shelfH_ + 1;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > rows_) {
        // Growth doubles the rows up to a square: with 512 rows, a shelf at 500 and a glyph 20
        // high need 521, so the picture becomes 1024 high.
        if (shelfY_ + h + 1 > size_) return nullptr;
        // Room below: the rows are whole lines of the picture, so the glyphs already placed
        // keep their places and only new, clear rows are added.
        while (shelfY_ + h + 1 > rows_) rows_ = std::min(size_, rows_ * 2);
        pixels_.resize(size_t(size_) * size_t(rows_), 0);
    }
    Glyph g;
    g.x = shelfX_;
    g.y = shelfY_;
    g.w = w;
    g.h = h;
    g.xoff = float(box.x0);
    g.yoff = float(box.y0);
    g.advance = face.Advance(float(pixelSize), codepoint);
    // A glyph without ink, such as a space, is cached for its advance but draws nothing and
    // dirties no rows.
    if (w > 0 && h > 0) {
        face.Rasterise(pixelSize, codepoint, &pixels_[size_t(g.y) * size_t(size_) + size_t(g.x)], size_);
        // Equal ends mean nothing is dirty, so the range starts at this glyph instead of reaching
        // back to row 0.
        dirtyFirst_ = dirtyFirst_ == dirtyLast_ ? g.y : std::min(dirtyFirst_, g.y);
        dirtyLast_ = std::max(dirtyLast_, g.y + h);
    }
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    // The map keeps its elements in place when it rehashes, so this pointer lasts until Clear.
    return &glyphs_.emplace(key, g).first->second;
}

void FontAtlas::TakeDirty(int& first, int& last) {
    first = dirtyFirst_;
    last = dirtyLast_;
    dirtyFirst_ = dirtyLast_ = 0;
}

void FontAtlas::Clear() {
    glyphs_.clear();
    std::fill(pixels_.begin(), pixels_.end(), 0);
    shelfX_ = shelfY_ = 1;
    shelfH_ = 0;
    dirtyFirst_ = 0;
    dirtyLast_ = rows_;
    ++generation_;
}
