#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/MeshRenderer.h"

// The vertices of the renderer's shapes, each centred on the origin with size 1: triangles of
// position and normal, wound counter-clockwise seen from outside.
struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
};

// A shape as the renderer draws it: each distinct vertex once, and triangles of indices.
struct IndexedMesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
};

class MeshBuilder {
public:
    static std::vector<MeshVertex> Build(Mesh mesh);
    // The shape with the vertices that faces and their neighbours share merged, so that each
    // is shaded once per drawing.
    static IndexedMesh BuildIndexed(Mesh mesh);
    static IndexedMesh Index(const std::vector<MeshVertex>& triangles);
    // The faces of a box, by the axis they face along. The game's camera looks down on the
    // board along +z and nothing is ever turned over, so the faces below, and those of a box
    // that never turns on the far side, only cost the renderer triangles it throws away.
    enum Face : unsigned {
        kPosX = 1,
        kNegX = 2,
        kPosY = 4,   // the top
        kNegY = 8,   // the bottom
        kPosZ = 16,  // the side away from the camera
        kNegZ = 32,  // the side towards it
        kAllFaces = 63
    };
    // A unit box whose edges are rounded with the given radius (0 gives a plain box); `steps`
    // segments per rounded edge on each of the two faces it joins, so that the middle of the
    // edge is a vertex of its own and catches the light. Only the given faces are built, with
    // the bevels and corners on them; of the faces in `rims` only the band along the top edge,
    // which a flat box turns up to the camera. With `straightBase` the sides go straight down
    // to the bottom, unrounded there.
    static std::vector<MeshVertex> RoundedBox(float radius, int steps, unsigned faces = kAllFaces, unsigned rims = 0,
                                              bool straightBase = false);
    // A unit square in the x-z plane facing up.
    static std::vector<MeshVertex> Quad();
};
