#pragma once

#include "platform/Component.h"
#include "platform/Material.h"

// The shapes the renderer knows. Each is centred on its object's origin with size 1.
enum class Mesh { Cube, RoundedCube, Tile, Quad };

// Draws its object's mesh in its material.
class MeshRenderer : public ComponentOf<MeshRenderer> {
public:
    Mesh mesh = Mesh::Cube;
    MaterialPtr material;
    bool transparent = false;  // drawn blended, after the opaque objects
};
