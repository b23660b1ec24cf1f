/*
 * Loads a font file into memory and answers questions about its glyphs in pixels, through
 * stb_truetype. Load must succeed before anything else is called, since the other methods use
 * font_ unchecked. Text layout takes its line heights, advances, kerning and ink boxes from here.
 * Measuring and rasterising share one scale, pixels per em, so a bitmap matches its measured box.
 */
#include "platform/ui/Typeface.h"

// Kept inside this file: the rest of the engine measures and draws text through Typeface.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <fstream>
#include <vector>

struct Typeface::Font {
    // Must outlive `info` and never reallocate after stbtt_InitFont, which keeps a pointer into
    // these bytes.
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
    // A 12-byte header, then 16 bytes per table: 10 tables need at least 172 bytes.
    if (tables == 0 || 12 + tables * 16 > d.size()) return false;
    for (size_t i = 0; i < tables; ++i) {
        const unsigned char* entry = d.data() + 12 + i * 16;
        // Held in 64 bits so that the sum of two 32-bit values cannot wrap past the size check.
        uint64_t offset = Be32(entry + 8), length = Be32(entry + 12);
        if (offset + length > d.size()) return false;
    }
    return true;
}
}  // namespace

Typeface::Typeface() = default;
Typeface::~Typeface() = default;

bool Typeface::Load(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the font " + file;
        return false;
    }
    auto f = std::make_unique<Font>();
    // In large blocks: a character at a time, the two fonts cost some 3 ms of every start.
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0) f->data.insert(f->data.end(), block, block + in.gcount());
    if (!PlausibleFont(f->data) || !stbtt_InitFont(&f->info, f->data.data(), 0)) {
        error = "the font " + file + " is not a TrueType font";
        return false;
    }
    // Only a fully loaded font replaces the current one; a failed Load leaves font_ as it was.
    // Moving the pointer leaves the bytes where `info` points.
    font_ = std::move(f);
    return true;
}

// Index 0 is the font's missing-glyph entry.
bool Typeface::HasGlyph(unsigned codepoint) const { return stbtt_FindGlyphIndex(&font_->info, int(codepoint)) != 0; }

Typeface::Metrics Typeface::FontMetrics(float pixelSize) const {
    int a, d, g;
    stbtt_GetFontVMetrics(&font_->info, &a, &d, &g);
    float s = stbtt_ScaleForMappingEmToPixels(&font_->info, pixelSize);
    // Descent is normally negative: with 1000 units per em at 20 pixels, 800 and -200 become 16
    // and -4.
    return {float(a) * s, float(d) * s, float(g) * s};
}

float Typeface::Advance(float pixelSize, unsigned codepoint) const {
    int adv, lsb;
    stbtt_GetCodepointHMetrics(&font_->info, int(codepoint), &adv, &lsb);
    return float(adv) * stbtt_ScaleForMappingEmToPixels(&font_->info, pixelSize);
}

float Typeface::Kerning(float pixelSize, unsigned a, unsigned b) const {
    return float(stbtt_GetCodepointKernAdvance(&font_->info, int(a), int(b))) *
           stbtt_ScaleForMappingEmToPixels(&font_->info, pixelSize);
}

Typeface::Box Typeface::GlyphBox(int pixelSize, unsigned codepoint) const {
    float scale = stbtt_ScaleForMappingEmToPixels(&font_->info, float(pixelSize));
    Box b;
    stbtt_GetCodepointBitmapBox(&font_->info, int(codepoint), scale, scale, &b.x0, &b.y0, &b.x1, &b.y1);
    return b;
}

// `out` needs Height() rows, `stride` bytes apart, of Width() bytes each; a glyph without ink
// leaves it untouched.
void Typeface::Rasterise(int pixelSize, unsigned codepoint, uint8_t* out, int stride) const {
    float scale = stbtt_ScaleForMappingEmToPixels(&font_->info, float(pixelSize));
    Box b = GlyphBox(pixelSize, codepoint);
    if (b.Width() <= 0 || b.Height() <= 0) return;
    stbtt_MakeCodepointBitmap(&font_->info, out, b.Width(), b.Height(), stride, scale, scale, int(codepoint));
}
