// The renderer's shapes drawn from shared vertices: the same triangles, far fewer vertices.
#ifdef TESSALINE_HAS_DESKTOP
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gles/MeshBuilder.h"

namespace {

bool Same(const MeshVertex& a, const MeshVertex& b) {
    auto near = [](float x, float y) { return std::fabs(x - y) < 1e-4f; };
    return near(a.px, b.px) && near(a.py, b.py) && near(a.pz, b.pz) && near(a.nx, b.nx) && near(a.ny, b.ny) &&
           near(a.nz, b.nz);
}

TEST(MeshBuilder, IndexedShapesKeepEveryTriangleWithFewerVertices) {
    struct Case {
        Mesh mesh;
        const char* name;
        size_t atMost;  // distinct vertices the shape may have
    } cases[] = {
        {Mesh::Cube, "Cube", 24},  // a hard box: four corners a face
        {Mesh::RoundedCube, "RoundedCube", 300},
        {Mesh::Tile, "Tile", 160},
        {Mesh::Quad, "Quad", 4},
    };
    for (const Case& c : cases) {
        std::vector<MeshVertex> triangles = MeshBuilder::Build(c.mesh);
        IndexedMesh indexed = MeshBuilder::BuildIndexed(c.mesh);
        ASSERT_EQ(indexed.indices.size(), triangles.size()) << c.name;
        EXPECT_LE(indexed.vertices.size(), c.atMost)
            << c.name << ": distinct vertices expected at most " << c.atMost << ", actual " << indexed.vertices.size();
        size_t wrong = 0;
        for (size_t i = 0; i < triangles.size(); ++i) {
            ASSERT_LT(indexed.indices[i], indexed.vertices.size()) << c.name << " index " << i;
            wrong += !Same(indexed.vertices[indexed.indices[i]], triangles[i]);
        }
        EXPECT_EQ(wrong, 0u) << c.name << ": corners that moved or turned";
    }
}

}  // namespace
#endif
