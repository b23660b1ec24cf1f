// The renderer's shapes: drawn from shared vertices, within their budgets, and cut down only
// where the game's camera never looks.
#ifdef TESSALINE_HAS_DESKTOP
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/Camera.h"
#include "platform/gles/MeshBuilder.h"
#include "platform/gles/SceneDrawList.h"
#include "tests/TestSession.h"

namespace {

bool Same(const MeshVertex& a, const MeshVertex& b) {
    auto near = [](float x, float y) { return std::fabs(x - y) < 1e-4f; };
    return near(a.px, b.px) && near(a.py, b.py) && near(a.pz, b.pz) && near(a.nx, b.nx) && near(a.ny, b.ny) &&
           near(a.nz, b.nz);
}

TEST(MeshBuilder, IndexedShapesKeepEveryTriangleWithinTheirBudgets) {
    struct Case {
        Mesh mesh;
        const char* name;
        size_t vertices, triangles;  // the most the shape may have: each is drawn many times a frame
    } cases[] = {
        {Mesh::Cube, "Cube", 24, 12},  // a hard box: four corners a face
        {Mesh::RoundedCube, "RoundedCube", 140, 250},
        {Mesh::Tile, "Tile", 40, 60},
        {Mesh::Quad, "Quad", 4, 2},
    };
    for (const Case& c : cases) {
        std::vector<MeshVertex> triangles = MeshBuilder::Build(c.mesh);
        IndexedMesh indexed = MeshBuilder::BuildIndexed(c.mesh);
        ASSERT_EQ(indexed.indices.size(), triangles.size()) << c.name;
        EXPECT_LE(indexed.vertices.size(), c.vertices) << c.name << ": distinct vertices expected at most "
                                                       << c.vertices << ", actual " << indexed.vertices.size();
        EXPECT_LE(triangles.size() / 3, c.triangles)
            << c.name << ": triangles expected at most " << c.triangles << ", actual " << triangles.size() / 3;
        size_t wrong = 0;
        for (size_t i = 0; i < triangles.size(); ++i) {
            ASSERT_LT(indexed.indices[i], indexed.vertices.size()) << c.name << " index " << i;
            wrong += !Same(indexed.vertices[indexed.indices[i]], triangles[i]);
        }
        EXPECT_EQ(wrong, 0u) << c.name << ": corners that moved or turned";
    }
}

// A shape as the camera sees it: its triangles facing the camera, flattened onto the view.
struct Seen {
    struct Tri {
        float x[3], y[3];
    };
    std::vector<Tri> tris;
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;

    Seen(const std::vector<MeshVertex>& mesh, const float* model, const Camera& cam) {
        const Vec3 f = cam.Forward(), r = cam.Right(), u = cam.Up();
        auto world = [&](const MeshVertex& v) {
            return Vec3{model[0] * v.px + model[4] * v.py + model[8] * v.pz + model[12],
                        model[1] * v.px + model[5] * v.py + model[9] * v.pz + model[13],
                        model[2] * v.px + model[6] * v.py + model[10] * v.pz + model[14]};
        };
        for (size_t i = 0; i + 2 < mesh.size(); i += 3) {
            Vec3 a = world(mesh[i]), b = world(mesh[i + 1]), c = world(mesh[i + 2]);
            Vec3 n = Cross(b - a, c - a);
            if (Dot(n, f) >= -1e-7f) continue;  // turned away, or edge on: the renderer drops it
            Tri t{{Dot(a, r), Dot(b, r), Dot(c, r)}, {Dot(a, u), Dot(b, u), Dot(c, u)}};
            for (int k = 0; k < 3; ++k) {
                left = std::min(left, t.x[k]);
                right = std::max(right, t.x[k]);
                bottom = std::min(bottom, t.y[k]);
                top = std::max(top, t.y[k]);
            }
            tris.push_back(t);
        }
    }
    // Whether a triangle covers the point with `margin` to spare (a negative margin lets a
    // point a hair outside count).
    bool Covers(float px, float py, float margin) const {
        for (const Tri& t : tris) {
            float area = (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0]);
            float sign = area < 0 ? -1.f : 1.f;
            bool inside = true;
            for (int k = 0; k < 3 && inside; ++k) {
                int k1 = (k + 1) % 3;
                float ex = t.x[k1] - t.x[k], ey = t.y[k1] - t.y[k];
                float len = std::sqrt(ex * ex + ey * ey);
                if (len < 1e-9f) {
                    inside = false;
                    break;
                }
                float side = sign * (ex * (py - t.y[k]) - ey * (px - t.x[k])) / len;
                inside = side >= margin;
            }
            if (inside) return true;
        }
        return false;
    }
};

// Points of the full shape's outline, as the camera sees them, where the cut shape shows no
// face: a hole through which the board or the background would show.
int Holes(const std::vector<MeshVertex>& full, const std::vector<MeshVertex>& cut, const float* model,
          const Camera& cam) {
    Seen whole(full, model, cam), kept(cut, model, cam);
    const int n = 48;
    const float w = whole.right - whole.left, h = whole.top - whole.bottom, hair = 1e-3f * std::max(w, h);
    int holes = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            float x = whole.left + w * (float(i) + 0.37f) / n, y = whole.bottom + h * (float(j) + 0.61f) / n;
            if (whole.Covers(x, y, hair) && !kept.Covers(x, y, -hair)) ++holes;
        }
    return holes;
}

class MeshesSeenByTheCamera : public GameTest {};

TEST_F(MeshesSeenByTheCamera, TheCutShapesShowNoHoleWhereverTheGameDrawsThem) {
    Boot();
    StartGame();
    Frames(40);
    SceneDrawList list;
    list.Collect(engine());
    const Camera& cam = *engine().mainCamera;
    // Each shape and the whole box it is cut from, and the turns the game gives it: a block
    // spins a quarter turn about its upright axis as it clears and rocks a few degrees while
    // its line is about to go; a tile never turns.
    struct Case {
        Mesh mesh;
        const char* name;
        std::vector<MeshVertex> whole;
        std::vector<Quat> turns;
    } cases[] = {
        {Mesh::Tile, "Tile", MeshBuilder::RoundedBox(0.08f, 1), {Quat::Identity()}},
        {Mesh::RoundedCube,
         "RoundedCube",
         MeshBuilder::RoundedBox(0.12f, 2),
         {Quat::Identity(), Quat::Euler(0, 30, 0), Quat::Euler(0, 60, 0), Quat::Euler(0, 90, 0), Quat::Euler(5, 0, -5),
          Quat::Euler(-5, 0, 5)}},
    };
    for (const Case& c : cases) {
        const std::vector<MeshVertex> cut = MeshBuilder::Build(c.mesh);
        const auto& drawn = list.opaque[size_t(c.mesh)];
        ASSERT_FALSE(drawn.empty()) << "no " << c.name << " in a game's frame";
        for (const SceneDrawList::Instance& inst : drawn)
            for (const Quat& q : c.turns) {
                // The turn inside the object, under its place and size.
                float m[16];
                std::copy(std::begin(inst.model), std::end(inst.model), m);
                const Vec3 axes[3] = {q.Rotate({1, 0, 0}), q.Rotate({0, 1, 0}), q.Rotate({0, 0, 1})};
                for (int k = 0; k < 3; ++k)
                    for (int row = 0; row < 3; ++row)
                        m[k * 4 + row] = inst.model[0 * 4 + row] * axes[k].x + inst.model[1 * 4 + row] * axes[k].y +
                                         inst.model[2 * 4 + row] * axes[k].z;
                const int holes = Holes(c.whole, cut, m, cam);
                EXPECT_EQ(holes, 0) << c.name << " at (" << inst.model[12] << ", " << inst.model[13] << ", "
                                    << inst.model[14] << ") turned (" << q.x << ", " << q.y << ", " << q.z << ", "
                                    << q.w << "): points of its outline with no face";
            }
    }
}

}  // namespace
#endif
