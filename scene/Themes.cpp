#include "scene/Themes.h"

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/MeshRenderer.h"
#include "scene/Palette.h"

namespace {

constexpr Color kGlyph = Palette::text;  // the glyphs and words on every button face

struct Face {
    Picture picture;
    Color color;
};

struct Design {
    const char* name;
    const char* note;
    Color background;
    Color tiles[2];
    Color accent;
    Face large, semiLarge, medium, small, square;
    std::vector<Color> cubes;
};

// Every background is dark, so the light words of the panels read on it and it reads as the
// colour of the words on the theme panel's light cards. Button faces are mid-tone, light
// glyphs on them; cubes are bright enough to stand out from both tiles.
const std::vector<Design>& Designs() {
    static const std::vector<Design> designs = {
        // Midnight: night blue with warm, candy-bright cubes. The scene's own look.
        {.name = "Midnight",
         .note = "",
         .background = Palette::background,
         .tiles = {Palette::tileLight, Palette::tileDark},
         .accent = Palette::accent,
         .large = {Picture::Pill, Color::Hex(0xc9305f)},
         .semiLarge = {Picture::RoundedRect, Color::Hex(0x5c4d9e)},
         .medium = {Picture::Circle, Color::Hex(0x3d5a80)},
         .small = {Picture::Circle, Color::Hex(0x3d5a80)},
         .square = {Picture::RoundedRect, Color::Hex(0x46699c)},
         .cubes = {Color::Hex(0xf25c80), Color::Hex(0xffd166), Color::Hex(0x06d6a0), Color::Hex(0x4cc9f0),
                   Color::Hex(0xb07cf0), Color::Hex(0xf77f00)}},
        // Evergreen: a forest floor with autumn cubes, a heather one, and an amber accent.
        {.name = "Evergreen",
         .note = "",
         .background = Color::Hex(0x13261e),
         .tiles = {Color::Hex(0x2f4b3f), Color::Hex(0x284236)},
         .accent = Color::Hex(0xf2c14e),
         .large = {Picture::Pill, Color::Hex(0xb5452f)},
         .semiLarge = {Picture::Pill, Color::Hex(0x2a6f4e)},
         .medium = {Picture::RoundedRect, Color::Hex(0x2a6f4e)},
         .small = {Picture::Circle, Color::Hex(0x2a6f4e)},
         .square = {Picture::RoundedRect, Color::Hex(0xb5452f)},
         .cubes = {Color::Hex(0xe76f51), Color::Hex(0xfb8500), Color::Hex(0xf9c74f), Color::Hex(0xa7c957),
                   Color::Hex(0x8ecae6), Color::Hex(0xd4a5ff)}},
        // Plum Dusk: violet evening, neon cubes, an orange accent.
        {.name = "Plum Dusk",
         .note = "",
         .background = Color::Hex(0x2a1733),
         .tiles = {Color::Hex(0x53325f), Color::Hex(0x45294f)},
         .accent = Color::Hex(0xff9f1c),
         .large = {Picture::Pill, Color::Hex(0xc2185b)},
         .semiLarge = {Picture::RoundedRect, Color::Hex(0x8e44ad)},
         .medium = {Picture::Circle, Color::Hex(0x7b4a8f)},
         .small = {Picture::Circle, Color::Hex(0x7b4a8f)},
         .square = {Picture::RoundedRect, Color::Hex(0x8e44ad)},
         .cubes = {Color::Hex(0xff6b6b), Color::Hex(0xffd93d), Color::Hex(0x6bcb77), Color::Hex(0x4d96ff),
                   Color::Hex(0xf9a8d4), Color::Hex(0x5ee7df)}},
        // Clear Sight: the Okabe-Ito colours, told apart with every common kind of colour
        // blindness, on a neutral grey board; their blue, too dark for a dark board, dresses
        // the buttons instead of a cube.
        {.name = "Clear Sight",
         .note = "Colour-blind safe",
         .background = Color::Hex(0x101317),
         .tiles = {Color::Hex(0x34383e), Color::Hex(0x2a2e33)},
         .accent = Color::Hex(0xf0e442),
         .large = {Picture::Pill, Color::Hex(0x0072b2)},
         .semiLarge = {Picture::RoundedRect, Color::Hex(0x007553)},
         .medium = {Picture::RoundedRect, Color::Hex(0x005a8c)},
         .small = {Picture::Circle, Color::Hex(0x005a8c)},
         .square = {Picture::RoundedRect, Color::Hex(0x0072b2)},
         .cubes = {Color::Hex(0xe69f00), Color::Hex(0x56b4e9), Color::Hex(0x009e73), Color::Hex(0xf0e442),
                   Color::Hex(0xcc79a7), Color::Hex(0xd55e00)}},
    };
    return designs;
}

Sprite MakeSprite(const std::string& name, const Face& f) {
    Sprite s;
    s.picture = f.picture;
    s.color = f.color;
    s.iconColor = kGlyph;
    s.name = name;
    return s;
}

}  // namespace

Themes::Catalogue Themes::Build(Engine& e, float cubeScale) {
    Catalogue out;
    for (size_t n = 0; n < Designs().size(); ++n) {
        const Design& d = Designs()[n];
        auto t = std::make_shared<Theme>();
        t->name = d.name;
        t->note = d.note;
        t->backGroundColor = d.background;
        t->boardTileColor = {d.tiles[0], d.tiles[1]};
        t->nameLightColor = d.accent;
        t->largeButtonSprite = MakeSprite(t->name + " large", d.large);
        t->semiLargeButtonSprite = MakeSprite(t->name + " semi-large", d.semiLarge);
        t->mediumButtonSprite = MakeSprite(t->name + " medium", d.medium);
        t->smallButtonSprite = MakeSprite(t->name + " small", d.small);
        t->squareButtonSprite = MakeSprite(t->name + " square", d.square);
        for (size_t i = 0; i < d.cubes.size(); ++i) {
            // Theme 0 keeps the names the scene always had.
            std::string suffix = n == 0 ? std::to_string(i) : std::to_string(n) + "_" + std::to_string(i);
            auto material = MakeMaterial("Block" + suffix, d.cubes[i]);
            auto cube = e.CreateTemplate("PieceCube" + suffix);
            auto* mr = cube->AddComponent<MeshRenderer>();
            mr->mesh = Mesh::RoundedCube;
            mr->material = material;
            cube->localScale = Vec3::One() * cubeScale;
            t->blockPrefab.push_back(cube);
            out.cubeMaterials.push_back(material);
        }
        out.themes.push_back(t);
    }
    return out;
}

size_t Themes::Count() { return Designs().size(); }
