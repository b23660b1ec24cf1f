#include "platform/gles/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

std::vector<MeshVertex> MeshBuilder::Build(Mesh mesh) {
    switch (mesh) {
        // The particles: they tumble, so every face can be seen.
        case Mesh::Cube:
            return RoundedBox(0, 1);
        // A game block: edges bevelled enough to catch the light. Two steps a face keep the
        // outline round at the size of a cube on a phone's screen, where a third is lost in
        // the pixels. A block turns about its upright axis (as it clears) and rocks a little,
        // but never shows its bottom.
        case Mesh::RoundedCube:
            return RoundedBox(0.12f, 2, kAllFaces & ~kNegY);
        // A slab: its small height is scaled from the unit box, so the rounding stays slight,
        // and one step of bevel reads as round at that size. Every tile of the board is one, so
        // few triangles matter to a software renderer: a tile never turns, and the camera sees
        // its top, its near side and the bevel along its far top edge (flattened, it faces up),
        // never its bottom nor the rest of its far side; its lower edges are too thin on screen
        // to show their rounding.
        case Mesh::Tile:
            return RoundedBox(0.08f, 1, kAllFaces & ~kNegY, kPosZ, true);
        case Mesh::Quad:
            return Quad();
    }
    return {};
}

std::vector<MeshVertex> MeshBuilder::RoundedBox(float radius, int steps, unsigned faces, unsigned rims,
                                                bool straightBase) {
    const float h = 0.5f;
    radius = std::clamp(radius, 0.f, h);
    steps = std::max(steps, 1);
    // Grid coordinates along each axis: the bevel bands at both ends, one flat span between.
    // Along y a straight base has no lower band: the sides' flat span reaches the bottom.
    const bool straight = radius > 0 && straightBase;
    std::vector<float> coords[3];
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<float>& c = coords[axis];
        if (radius <= 0) {
            c = {-h, h};
            continue;
        }
        if (axis == 1 && straight)
            c.push_back(-h);
        else
            for (int k = 0; k <= steps; ++k) c.push_back(-h + radius * float(k) / float(steps));
        for (int k = 0; k <= steps; ++k) c.push_back(h - radius + radius * float(k) / float(steps));
    }
    const float inner = h - radius;
    const float innerBottom = straight ? -h : -inner;
    auto shape = [&](float x, float y, float z) {
        // The surface point: the nearest point of the inner box pushed out by the radius.
        float ix = std::clamp(x, -inner, inner), iy = std::clamp(y, innerBottom, inner),
              iz = std::clamp(z, -inner, inner);
        float dx = x - ix, dy = y - iy, dz = z - iz;
        float len = std::sqrt(dx * dx + dy * dy + dz * dz);
        MeshVertex v{};
        if (radius > 0 && len > 1e-6f) {
            v = {ix + dx / len * radius, iy + dy / len * radius, iz + dz / len * radius, dx / len, dy / len, dz / len};
        } else {
            v = {x, y, z, 0, 0, 0};
        }
        return v;
    };
    std::vector<MeshVertex> out;
    // Each face: a fixed axis and sign, and two in-plane axes ordered so that u x v points out.
    struct Side {
        unsigned face;
        int axis;
        float sign;
        int u, v;
    };
    const Side sides[] = {{kPosX, 0, 1, 1, 2},  {kNegX, 0, -1, 2, 1}, {kPosY, 1, 1, 2, 0},
                          {kNegY, 1, -1, 0, 2}, {kPosZ, 2, 1, 0, 1},  {kNegZ, 2, -1, 1, 0}};
    for (const Side& f : sides) {
        if (!(faces & f.face)) continue;
        const std::vector<float>& cu = coords[f.u];
        const std::vector<float>& cv = coords[f.v];
        // A rim: only the cells above the top bevel's start.
        const bool rim = (rims & f.face) && f.axis != 1;
        const float rimFrom = h - radius - 1e-6f;
        auto at = [&](size_t i, size_t j) {
            float p[3];
            p[f.axis] = f.sign * h;
            p[f.u] = cu[i];
            p[f.v] = cv[j];
            MeshVertex v = shape(p[0], p[1], p[2]);
            if (v.nx == 0 && v.ny == 0 && v.nz == 0) {
                float nrm[3] = {0, 0, 0};
                nrm[f.axis] = f.sign;
                v.nx = nrm[0];
                v.ny = nrm[1];
                v.nz = nrm[2];
            }
            return v;
        };
        for (size_t i = 0; i + 1 < cu.size(); ++i)
            for (size_t j = 0; j + 1 < cv.size(); ++j) {
                if (cu[i + 1] - cu[i] < 1e-6f || cv[j + 1] - cv[j] < 1e-6f) continue;
                if (rim && (f.u == 1 ? cu[i] : cv[j]) < rimFrom) continue;
                MeshVertex a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
                out.insert(out.end(), {a, b, c, a, c, d});
            }
    }
    return out;
}

std::vector<MeshVertex> MeshBuilder::Quad() {
    MeshVertex a{-0.5f, 0, -0.5f, 0, 1, 0}, b{-0.5f, 0, 0.5f, 0, 1, 0}, c{0.5f, 0, 0.5f, 0, 1, 0},
        d{0.5f, 0, -0.5f, 0, 1, 0};
    return {a, b, c, a, c, d};
}

IndexedMesh MeshBuilder::BuildIndexed(Mesh mesh) { return Index(Build(mesh)); }

IndexedMesh MeshBuilder::Index(const std::vector<MeshVertex>& triangles) {
    // Vertices equal to a hair in position and normal are one: neighbouring faces and bevel
    // bands compute the same points from the same coordinates.
    auto q = [](float v) { return long(std::lround(double(v) * 1e5)); };
    using Key = std::tuple<long, long, long, long, long, long>;
    std::map<Key, uint16_t> seen;
    IndexedMesh out;
    out.indices.reserve(triangles.size());
    for (const MeshVertex& v : triangles) {
        Key k{q(v.px), q(v.py), q(v.pz), q(v.nx), q(v.ny), q(v.nz)};
        auto [it, added] = seen.try_emplace(k, uint16_t(out.vertices.size()));
        if (added) out.vertices.push_back(v);
        out.indices.push_back(it->second);
    }
    return out;
}
