// The themes' colours keep the board, the pieces and the words readable, and one theme keeps
// its cubes apart with the common kinds of colour blindness.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "persistence/SaveData.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"
#include "scene/Palette.h"
#include "tests/TestSession.h"
#include "ui/AudioManager.h"
#include "ui/ThemeManager.h"

namespace {

using Rgb = std::array<double, 3>;

// Undoes the sRGB encoding of one channel in the range 0 to 1. Light adds up only in linear
// values, so every weight and matrix below is applied after this step: a stored 0.5 is only about
// 0.214 of full light.
double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
// Alpha is dropped here, so a translucent colour must be blended over its ground with Over before
// its contrast means anything.
Rgb LinearRgb(Color c) { return {Linear(c.r), Linear(c.g), Linear(c.b)}; }
// The weights add up to 1, so white gives 1 and black 0. The input must already be linear.
double Luminance(const Rgb& v) { return 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2]; }
// The contrast ratio of the web's accessibility guidelines: 1 (none) to 21 (black on white).
double Contrast(Color a, Color b) {
    double la = Luminance(LinearRgb(a)), lb = Luminance(LinearRgb(b));
    // Dividing the lighter by the darker makes the order of the arguments irrelevant. Stored grey
    // 0.5 on black gives (0.214 + 0.05) / 0.05, about 5.3.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How a colour looks with a dichromacy (Machado, Oliveira and Fernandes 2009, full severity).
using Matrix = std::array<Rgb, 3>;
// Each row gives one output channel from linear red, green and blue, and adds up to 1 within
// rounding, so greys stay grey. The identity must stay first: EveryThemeKeepsItsCubesApart takes
// entry 0 as normal sight.
const struct {
    const char* name;
    Matrix m;
} kVisions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};
double Dot3(const Rgb& a, const Rgb& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Rgb Seen(Color c, const Matrix& m) {
    Rgb v = LinearRgb(c), out{};
    // The rows have negative terms and terms above 1, so a result can leave the range: under
    // protanopia pure blue gives red -0.205, which becomes 0, and pure green gives red 1.053,
    // which becomes 1.
    for (int i = 0; i < 3; ++i) out[size_t(i)] = std::clamp(Dot3(m[size_t(i)], v), 0.0, 1.0);
    return out;
}
// CIE 1976 colour difference; about 2 is just noticeable, above 10 plainly different.
Rgb Lab(const Rgb& v) {
    // Linear RGB becomes XYZ, each part divided by that of the white point. White then gives about
    // 1 in all three, hence lightness 100 and no hue; y needs no division because its weights
    // already add up to 1.
    double x = (0.4124 * v[0] + 0.3576 * v[1] + 0.1805 * v[2]) / 0.95047;
    double y = 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2];
    double z = (0.0193 * v[0] + 0.1192 * v[1] + 0.9505 * v[2]) / 1.08883;
    // The cube root grows too steeply near zero, so dark values use a straight line that meets it
    // at 0.008856, where both give about 0.207. At 0 the line gives 16/116, which makes the
    // lightness of black exactly 0.
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}
// Plain distance in Lab. Both arguments are linear RGB, as Seen returns them, not stored colours;
// black against white gives 100.
double DeltaE(const Rgb& a, const Rgb& b) {
    Rgb la = Lab(a), lb = Lab(b);
    return std::sqrt((la[0] - lb[0]) * (la[0] - lb[0]) + (la[1] - lb[1]) * (la[1] - lb[1]) +
                     (la[2] - lb[2]) * (la[2] - lb[2]));
}

// The cube must carry a MeshRenderer with a material, since neither is checked here.
Color CubeColor(const std::shared_ptr<SceneObject>& cube) {
    return cube->GetComponent<MeshRenderer>()->material->color;
}

class ThemePaletteTest : public GameTest {
protected:
    void SetUp() override { Boot(); }
    const std::vector<ThemePtr>& themes() { return ThemeManager::I()->theme; }
};

TEST_F(ThemePaletteTest, EveryCubeColourIsAMaterialOfItsOwnThatTheSavedGameKnows) {
    // One set serves all themes, so a material used twice fails whether the two cubes belong to
    // one theme or to different ones.
    std::set<Material*> seen;
    const auto& saved = SaveData::I()->blockMaterial;
    for (auto& t : themes()) {
        SCOPED_TRACE(t->name);
        EXPECT_GE(t->blockPrefab.size(), 5u);
        EXPECT_GE(t->boardTileColor.size(), 2u);
        for (auto& cube : t->blockPrefab) {
            MaterialPtr m = cube->GetComponent<MeshRenderer>()->material;
            ASSERT_TRUE(m);
            EXPECT_TRUE(seen.insert(m.get()).second) << m->name << " is shared";
            // Exactly one entry is wanted: a count of 0 means the saved list lacks the material, 2
            // that it is listed twice.
            EXPECT_EQ(std::count(saved.begin(), saved.end(), m), 1) << m->name;
        }
    }
    // Each cube's material was found once in the saved list, so equal sizes also prove that the
    // list holds nothing besides them.
    EXPECT_EQ(saved.size(), seen.size());
    EXPECT_EQ(GamePlay::I()->blockPrefab, themes()[0]->blockPrefab);  // before any theme is applied
}

TEST_F(ThemePaletteTest, TheBoardThePiecesAndTheWordsStayReadable) {
    // Read once, before the loop: this one card colour is held against the background of every
    // theme.
    Color card = engine().Find("Theme0")->GetComponent<Image>()->color;
    for (auto& t : themes()) {
        SCOPED_TRACE(t->name);
        const Color bg = t->backGroundColor, tile0 = t->boardTileColor[0], tile1 = t->boardTileColor[1];
        // The words of the panels on the background, and the theme panel's words (in the
        // background colour) on its cards.
        EXPECT_GE(Contrast(Palette::text, bg), 7.0);
        EXPECT_GE(Contrast(bg, card), 7.0);
        EXPECT_GE(Contrast(t->nameLightColor, bg), 4.5) << "accent";
        // The board stands out from the background and its two tiles apart from each other.
        EXPECT_GE(Contrast(tile0, bg), 1.3);
        EXPECT_GE(Contrast(tile1, bg), 1.3);
        EXPECT_GE(Contrast(tile0, tile1), 1.1);
        // A cube has to stand out from both tile colours, so the worse of the two decides.
        for (auto& cube : t->blockPrefab) {
            EXPECT_GE(Contrast(CubeColor(cube), tile0), 3.0) << cube->name;
            EXPECT_GE(Contrast(CubeColor(cube), tile1), 3.0) << cube->name;
        }
        for (const Sprite* s : {&t->largeButtonSprite, &t->semiLargeButtonSprite, &t->mediumButtonSprite,
                                &t->smallButtonSprite, &t->squareButtonSprite}) {
            EXPECT_GE(Contrast(s->color, bg), 2.0) << s->name << " face on the background";
            EXPECT_GE(Contrast(s->iconColor, s->color), 4.5) << s->name << " glyph on the face";
            EXPECT_GE(Contrast(Palette::text, s->color), 4.5) << s->name << " words on the face";
            EXPECT_EQ(s->icon, 0u) << s->name << " is a face, not a glyph";
        }
    }
}

TEST_F(ThemePaletteTest, ClearSightKeepsItsCubesApartWithTheCommonColourBlindnesses) {
    auto it = std::find_if(themes().begin(), themes().end(), [](auto& t) { return t->name == "Clear Sight"; });
    // This must stop the test, because the iterator is dereferenced on the next line. Renaming the
    // theme fails here.
    ASSERT_NE(it, themes().end());
    const Theme& t = **it;
    Color notPlaced = GamePlay::I()->notPlacedMaterial->color;
    for (auto& v : kVisions) {
        SCOPED_TRACE(v.name);
        for (size_t a = 0; a < t.blockPrefab.size(); ++a) {
            // Both colours of a pair go through the same matrix before they are measured, so the
            // distance is the one seen with that kind of sight.
            Rgb ca = Seen(CubeColor(t.blockPrefab[a]), v.m);
            // A piece that fits nowhere turns grey: that must show with every kind of sight.
            EXPECT_GE(DeltaE(ca, Seen(notPlaced, v.m)), 12.0) << t.blockPrefab[a]->name;
            // Starting at a + 1 takes each pair once and never a cube with itself, whose distance
            // would be 0; five cubes make ten pairs.
            for (size_t b = a + 1; b < t.blockPrefab.size(); ++b)
                EXPECT_GE(DeltaE(ca, Seen(CubeColor(t.blockPrefab[b]), v.m)), 15.0)
                    << t.blockPrefab[a]->name << " and " << t.blockPrefab[b]->name;
        }
    }
}

// Every theme's cubes are told apart from each other and from a piece that fits nowhere.
TEST_F(ThemePaletteTest, EveryThemeKeepsItsCubesApart) {
    Color notPlaced = GamePlay::I()->notPlacedMaterial->color;
    const Matrix& normal = kVisions[0].m;
    for (auto& t : themes()) {
        for (size_t a = 0; a < t->blockPrefab.size(); ++a) {
            Rgb ca = Seen(CubeColor(t->blockPrefab[a]), normal);
            EXPECT_GE(DeltaE(ca, Seen(notPlaced, normal)), 12.0) << t->name << ": " << t->blockPrefab[a]->name;
            for (size_t b = a + 1; b < t->blockPrefab.size(); ++b) {
                double d = DeltaE(ca, Seen(CubeColor(t->blockPrefab[b]), normal));
                // Stricter than the 15 asked of Clear Sight under each vision, so that theme has
                // to meet 25 as well for normal sight.
                EXPECT_GE(d, 25.0) << t->name << ": " << t->blockPrefab[a]->name << " and " << t->blockPrefab[b]->name;
            }
        }
    }
}

// A colour drawn over another, by its alpha.
Color Over(Color top, Color under) {
    // Blends the stored channel values, not linear light, and takes the lower colour as opaque, so
    // the result is opaque too. White with alpha 0.25 over black gives 0.25 in each channel.
    return {top.r * top.a + under.r * (1 - top.a), top.g * top.a + under.g * (1 - top.a),
            top.b * top.a + under.b * (1 - top.a), 1};
}

// Tells whether an image covers its rectangle as ground for what is drawn later. A glyph picture
// does not count, as it leaves the ground around its strokes visible. Null is allowed, since an
// item may have no image.
bool IsFace(const Image* img) {
    return img && img->enabled() && img->picture != Picture::None && img->picture != Picture::Icon;
}

// The glyph colour an image draws its icon in: a glyph picture's colour tints it.
Color IconInk(const Image& img) {
    if (img.picture == Picture::Icon)
        return {img.iconColor.r * img.color.r, img.iconColor.g * img.color.g, img.iconColor.b * img.color.b,
                img.iconColor.a * img.color.a};
    // For other pictures the image's colour is that of the shape behind the glyph, so only its
    // alpha carries over: an icon alpha of 1 on an image at 0.5 is drawn at 0.5.
    return img.iconColor.WithAlpha(img.iconColor.a * img.color.a);
}

// Every word and glyph as the layout draws them, against what is drawn under its middle: the
// pictures before it in drawing order, over the camera's background.
std::string CheckInks(Engine& engine, const UiFonts& fonts, Color background, const std::string& where) {
    std::string failures;
    UiLayout layout;
    const std::vector<UiItem>& items = layout.Build(engine, {1080, 1920}, fonts);
    // Walks the first upTo items from back to front and blends each face that contains the point
    // over the result so far, so a later opaque face hides the earlier ones. Only rectangles are
    // compared, edges included.
    auto under = [&](size_t upTo, Vec2 p) {
        Color c = background;
        for (size_t i = 0; i < upTo; ++i) {
            const UiItem& it = items[i];
            const PixelRect& r = it.rect;
            if (IsFace(it.image) && p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h)
                c = Over(it.image->color, c);
        }
        return c;
    };
    auto check = [&](Color ink, Color face, const UiItem& item, const std::string& what) {
        // Fully transparent ink would blend into the face and score 1 to 1, a failure for
        // something that does not show.
        if (ink.a <= 0) return;
        // The ink is blended first because Contrast ignores alpha. White on black passes with
        // alpha 0.5, at about 5.3, but fails with 0.4, at about 3.7.
        double ratio = Contrast(Over(ink, face), face);
        if (ratio >= 4.5) return;
        std::ostringstream s;
        s << where << " " << what << " of " << item.object->name << " (on " << item.object->parent()->name
          << "): " << ratio << " : 1, ink " << ink.r << " " << ink.g << " " << ink.b << " " << ink.a << " on " << face.r
          << " " << face.g << " " << face.b << "\n";
        failures += s.str();
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const UiItem& item = items[i];
        if (item.hasIcon) {
            PixelRect ink = item.icon.Ink(*fonts.icon);
            // Its own shape lies under it too.
            check(IconInk(*item.image), under(i + 1, {ink.x + ink.w * 0.5f, ink.y + ink.h * 0.5f}), item, "icon");
        }
        // A text without visible ink has no middle to sample.
        if (item.text && item.text->ink.w > 0) {
            const PixelRect& ink = item.text->ink;
            Color face = under(i + 1, {ink.x + ink.w * 0.5f, ink.y + ink.h * 0.5f});
            // The ground is sampled once for the whole text, but each glyph is checked, since
            // tagged words can have colours of their own.
            for (const PlacedGlyph& g : item.text->glyphs)
                check(g.color, face, item, "text \"" + item.label->text + "\"");
        }
    }
    return failures;
}

// Shows one panel with every part of it switched on (the settings menu unfolded).
void ShowOnly(UIManager& ui, SceneObject* panel) {
    // Everything is hidden first and the wanted panel shown last, because it is itself one of
    // those hidden. The update panel is switched off separately.
    for (SceneObject* p : ui.allPanels) p->SetActive(false);
    ui.updatePanel->SetActive(false);
    // A std::function rather than auto, because the lambda calls itself for the children.
    std::function<void(SceneObject*)> all = [&](SceneObject* o) {
        o->SetActive(true);
        for (auto& ch : o->children()) all(ch.get());
    };
    all(panel);
}

TEST_F(ThemePaletteTest, EveryCaptionAndIconReadsOnItsFaceInEveryTheme) {
    Typeface text, icon;
    std::string error;
    const std::string dir = TESSALINE_ASSET_DIR;
    ASSERT_TRUE(text.Load(dir + "/" + UiFonts::kTextFile, error) && icon.Load(dir + "/" + UiFonts::kIconFile, error))
        << error;
    UIManager& ui = *UIManager::I();
    ui.Score(123456789);
    AudioManager& am = *AudioManager::I();
    // Entry k here belongs to entry k of buttons below, so both lists must keep the same order.
    const std::array<Sprite, 2>* toggles[] = {&am.musicToggleSprite, &am.soundToggleSprite, &am.vaibrateToggleSprite};
    const Button* buttons[] = {am.musicButton, am.soundButton, am.vaibrateButton};
    // A copy, so that adding the update panel leaves the interface's own list as it is.
    std::vector<SceneObject*> panels = ui.allPanels;
    panels.push_back(ui.updatePanel);
    std::string failures;
    for (size_t n = 0; n < themes().size(); ++n) {
        ThemeManager::I()->SetTheme(int(n));
        for (SceneObject* panel : panels) {
            ShowOnly(ui, panel);
            // The value doubles as the index into each sprite pair: 0 is the off sprite, 1 the on
            // sprite.
            for (int on = 0; on < 2; ++on) {
                for (size_t k = 0; k < 3; ++k) {
                    ASSERT_NE(buttons[k], nullptr);
                    buttons[k]->gameObject().GetChild(0)->GetComponent<Image>()->SetSprite((*toggles[k])[size_t(on)]);
                }
                failures +=
                    CheckInks(engine(), {&text, &icon}, themes()[n]->backGroundColor,
                              themes()[n]->name + ", " + panel->name + (on ? ", switches on," : ", switches off,"));
            }
        }
    }
    // Failures are collected as text over all themes, panels and switch states, so one run lists
    // every unreadable caption instead of stopping at the first.
    EXPECT_EQ(failures, "");
}

// The three switches say "off" alike: their own glyph, struck through, in the same colour.
TEST_F(ThemePaletteTest, TheThreeSwitchesShowOffTheSameWay) {
    AudioManager& am = *AudioManager::I();
    for (const auto* sprites : {&am.musicToggleSprite, &am.soundToggleSprite, &am.vaibrateToggleSprite}) {
        const Sprite &off = (*sprites)[0], &on = (*sprites)[1];
        EXPECT_TRUE(off.slashed) << off.name;
        EXPECT_FALSE(on.slashed) << on.name;
        // With icon and both colours equal, the stroke checked above is what tells the two states
        // apart.
        EXPECT_EQ(off.icon, on.icon) << off.name << " and " << on.name;
        EXPECT_EQ(off.iconColor, on.iconColor) << off.name << " and " << on.name;
        EXPECT_EQ(off.color, on.color) << off.name << " and " << on.name;
    }
}

}  // namespace
