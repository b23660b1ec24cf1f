#pragma once

#include <cstdint>
#include <vector>

#include "platform/MeshRenderer.h"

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
    // A unit box whose edges are rounded with the given radius (0 gives a plain box); `steps`
    // segments per rounded edge.
    static std::vector<MeshVertex> RoundedBox(float radius, int steps);
    // A unit square in the x-z plane facing up.
    static std::vector<MeshVertex> Quad();
};
