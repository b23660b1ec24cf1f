#pragma once

#include <cstddef>
#include <vector>

#include "platform/engine/Material.h"
#include "ui/Theme.h"

class Engine;

// The game's colour themes, as the editor would hold them: their colours, button faces and
// cube templates, each cube colour with a material of its own.
namespace Themes {

struct Catalogue {
    std::vector<ThemePtr> themes;            // by theme number
    std::vector<MaterialPtr> cubeMaterials;  // every theme's cubes, theme after theme
};

// cubeScale: the size of a piece's cube.
Catalogue Build(Engine& engine, float cubeScale);

// How many themes Build makes: the stored theme number must be below it.
size_t Count();

}  // namespace Themes
