// The glyph atlas starts a few rows high and grows as glyphs need room, without moving any.
#ifdef TESSALINE_HAS_DESKTOP
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gles/FontAtlas.h"
#include "platform/sdl/AssetLocator.h"

namespace {

struct Placed {
    FontAtlas::Glyph glyph;
    std::vector<uint8_t> pixels;  // its box as rasterised
};

std::vector<uint8_t> Box(const FontAtlas& atlas, const FontAtlas::Glyph& g) {
    std::vector<uint8_t> out;
    for (int y = g.y; y < g.y + g.h; ++y)
        for (int x = g.x; x < g.x + g.w; ++x)
            out.push_back(atlas.pixels()[size_t(y) * size_t(atlas.width()) + size_t(x)]);
    return out;
}

TEST(FontAtlas, GrowsByDoublingItsRowsKeepingEveryGlyphUntilItIsSquare) {
    FontAtlas atlas(256, 16);
    std::string error;
    int font = atlas.Load(std::string(TESSALINE_ASSET_DIR) + "/" + AssetLocator::kTextFont, error);
    ASSERT_GE(font, 0) << error;
    EXPECT_EQ(atlas.width(), 256);
    EXPECT_EQ(atlas.height(), 16);

    std::vector<Placed> placed;
    std::vector<int> heights{atlas.height()};
    const FontAtlas::Glyph* g = nullptr;
    // Letters at growing sizes until the atlas is full.
    for (int i = 0; (g = atlas.Get(font, 20 + i / 26, 'a' + unsigned(i % 26))) != nullptr; ++i) {
        ASSERT_LT(i, 100000) << "the atlas never filled";
        if (atlas.height() != heights.back()) heights.push_back(atlas.height());
        EXPECT_LE(g->y + g->h, atlas.height()) << "glyph " << i << " lies below the atlas";
        placed.push_back({*g, Box(atlas, *g)});
    }
    // Full only once it is square, having doubled at each step.
    EXPECT_EQ(atlas.height(), 256);
    EXPECT_EQ(heights, (std::vector<int>{16, 32, 64, 128, 256}));
    // Every glyph is where it was placed, with the pixels it was given.
    for (size_t i = 0; i < placed.size(); ++i) {
        const FontAtlas::Glyph& p = placed[i].glyph;
        EXPECT_EQ(Box(atlas, p), placed[i].pixels) << "glyph " << i << " at " << p.x << "," << p.y;
    }
    // A cleared atlas keeps its height, empty.
    atlas.Clear();
    EXPECT_EQ(atlas.height(), 256);
    for (int y = 0; y < atlas.height(); ++y)
        for (int x = 0; x < atlas.width(); ++x)
            ASSERT_EQ(atlas.pixels()[size_t(y) * 256 + size_t(x)], 0) << "at " << x << "," << y;
    EXPECT_NE(atlas.Get(font, 20, 'a'), nullptr);
}

}  // namespace
#endif
