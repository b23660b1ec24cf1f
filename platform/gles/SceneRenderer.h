#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <string>
#include <vector>

#include "platform/DrawOrder.h"
#include "platform/Math.h"
#include "platform/MeshRenderer.h"
#include "platform/gles/GlProgram.h"
#include "platform/gles/MeshBuilder.h"
#include "platform/gles/SceneDrawList.h"

class Engine;
class SceneObject;
class Camera;

// Draws the 3D scene through the main camera: every active mesh renderer in its material's
// colour, every particle effect's cubes and the casters' soft shadows on the ground, one
// instanced draw per shape and pass.
class SceneRenderer {
public:
    // The shapes' meshes, one for each Mesh: no context needed, so any thread may build them.
    using Meshes = std::array<IndexedMesh, 4>;
    static Meshes BuildMeshes();
    // With a store, the programs kept from an earlier run are taken from it (see ProgramStore).
    bool Init(std::string& error, ProgramStore* store = nullptr, const Meshes& meshes = BuildMeshes());
    // Clears to the camera's background and draws the scene. Returns the draw calls made.
    int Draw(Engine& engine, Vec2 screen);
    // The camera's view and projection, column major, as the renderer uses it.
    static std::array<float, 16> ViewProjection(const Camera& camera, Vec2 screen);
    // Vertices the last frame sent through the vertex shader (every instance counted).
    long verticesDrawn() const { return verticesDrawn_; }
    // Triangles the last frame sent to the rasterizer, those it then throws away included.
    long trianglesDrawn() const { return trianglesDrawn_; }

private:
    using Instance = SceneDrawList::Instance;
    struct Batch {
        GLuint vao = 0, vertices = 0, indices = 0, instances = 0;
        GLsizei vertexCount = 0, indexCount = 0;
        size_t capacity = 0;
    };
    template <typename T>
    int Flush(Batch& b, const std::vector<T>& list);

    GlProgram program_, shadowProgram_;
    GLint viewProj_ = -1, light_ = -1, ambient_ = -1, diffuse_ = -1;
    GLint shadowViewProj_ = -1, shadowColor_ = -1;
    std::array<Batch, 4> batches_;
    Batch shadowBatch_;
    long verticesDrawn_ = 0, trianglesDrawn_ = 0;
    SceneDrawList list_;
    std::vector<Instance> run_;  // one run of translucent instances of the same shape
    std::vector<DepthKey> depthKeys_;
};
