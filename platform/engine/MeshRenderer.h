#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"

// The shapes the renderer knows. Each is centred on its object's origin with size 1.
enum class Mesh { Cube, RoundedCube, Tile, Quad };

// Draws its object's mesh in its material.
class MeshRenderer : public ComponentOf<MeshRenderer> {
public:
    Mesh mesh = Mesh::Cube;
    MaterialPtr material;
    bool transparent = false;  // drawn blended, after the opaque objects
    // How it is drawn, never what it is: the game reads and sets materials, and these two only
    // change the picture.
    bool castsShadow = false;  // a soft shadow on the ground under it, darker where it rests
    bool dimmed = false;       // drawn darker than its material, as something that cannot go here
    // Drawn this far (world units) from where it is, its ground shadow left where it is: a
    // held piece drawn over the cells it would take, whatever the camera's tilt.
    Vec3 drawOffset;
    // Drawn tinted towards this colour by its alpha (0: its material's own colour): a glow.
    Color glow{0, 0, 0, 0};
};
