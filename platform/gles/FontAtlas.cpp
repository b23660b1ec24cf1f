#include "platform/gles/FontAtlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

struct FontAtlas::Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info;
};

namespace {
uint32_t Be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// stb_truetype trusts the file: check that it is a single TrueType or OpenType font whose
// table directory lies inside the file before handing it over.
bool PlausibleFont(const std::vector<unsigned char>& d) {
    if (d.size() < 12) return false;
    uint32_t tag = Be32(d.data());
    if (tag != 0x00010000u && tag != 0x74727565u /* true */ && tag != 0x4f54544fu /* OTTO */) return false;
    size_t tables = size_t(d[4]) << 8 | d[5];
    if (tables == 0 || 12 + tables * 16 > d.size()) return false;
    for (size_t i = 0; i < tables; ++i) {
        const unsigned char* entry = d.data() + 12 + i * 16;
        uint64_t offset = Be32(entry + 8), length = Be32(entry + 12);
        if (offset + length > d.size()) return false;
    }
    return true;
}
}  // namespace

FontAtlas::FontAtlas(int size) : pixels_(size_t(size) * size_t(size), 0), size_(size) { dirtyLast_ = size_; }

FontAtlas::~FontAtlas() {
    for (Font* f : fonts_) delete f;
}

int FontAtlas::Load(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the font " + file;
        return -1;
    }
    auto* f = new Font;
    f->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!PlausibleFont(f->data) || !stbtt_InitFont(&f->info, f->data.data(), 0)) {
        delete f;
        error = "the font " + file + " is not a TrueType font";
        return -1;
    }
    fonts_.push_back(f);
    return int(fonts_.size()) - 1;
}

bool FontAtlas::HasGlyph(int font, unsigned codepoint) const {
    return stbtt_FindGlyphIndex(&fonts_[size_t(font)]->info, int(codepoint)) != 0;
}

FontAtlas::Metrics FontAtlas::FontMetrics(int font, float pixelSize) const {
    const stbtt_fontinfo& info = fonts_[size_t(font)]->info;
    int a, d, g;
    stbtt_GetFontVMetrics(&info, &a, &d, &g);
    float s = stbtt_ScaleForMappingEmToPixels(&info, pixelSize);
    return {a * s, d * s, g * s};
}

float FontAtlas::Kerning(int font, float pixelSize, unsigned a, unsigned b) const {
    const stbtt_fontinfo& info = fonts_[size_t(font)]->info;
    return stbtt_GetCodepointKernAdvance(&info, int(a), int(b)) * stbtt_ScaleForMappingEmToPixels(&info, pixelSize);
}

float FontAtlas::Advance(int font, float pixelSize, unsigned codepoint) const {
    const stbtt_fontinfo& info = fonts_[size_t(font)]->info;
    int adv, lsb;
    stbtt_GetCodepointHMetrics(&info, int(codepoint), &adv, &lsb);
    return adv * stbtt_ScaleForMappingEmToPixels(&info, pixelSize);
}

const FontAtlas::Glyph* FontAtlas::Get(int font, int pixelSize, unsigned codepoint) {
    pixelSize = std::clamp(pixelSize, 1, 1024);
    uint64_t key = (uint64_t(font) << 52) | (uint64_t(pixelSize) << 32) | codepoint;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

    const stbtt_fontinfo& info = fonts_[size_t(font)]->info;
    float scale = stbtt_ScaleForMappingEmToPixels(&info, float(pixelSize));
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&info, int(codepoint), scale, scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w + 2 > size_ || h + 2 > size_) return nullptr;
    // Shelf packing with a pixel of clear border so that filtering never bleeds.
    if (shelfX_ + w + 1 > size_) {
        shelfX_ = 1;
        shelfY_ += shelfH_ + 1;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > size_) return nullptr;
    Glyph g;
    g.x = shelfX_;
    g.y = shelfY_;
    g.w = w;
    g.h = h;
    g.xoff = float(x0);
    g.yoff = float(y0);
    g.advance = Advance(font, float(pixelSize), codepoint);
    if (w > 0 && h > 0) {
        stbtt_MakeCodepointBitmap(&info, &pixels_[size_t(g.y) * size_t(size_) + size_t(g.x)], w, h, size_, scale, scale,
                                  int(codepoint));
        dirtyFirst_ = dirtyFirst_ == dirtyLast_ ? g.y : std::min(dirtyFirst_, g.y);
        dirtyLast_ = std::max(dirtyLast_, g.y + h);
    }
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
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
    dirtyLast_ = size_;
    ++generation_;
}
