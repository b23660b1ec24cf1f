#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <string>
#include <vector>

#include "platform/engine/DrawOrder.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/gles/Damage.h"
#include "platform/gles/GlProgram.h"
#include "platform/gles/MeshBuilder.h"
#include "platform/gles/SceneDrawList.h"
#include "platform/math/Math.h"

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
    // After the context was lost and a new one made (a browser gives it back, a driver reset):
    // the programs and meshes are made again in it, and the next frame is drawn whole. What the
    // lost context held is dropped without being deleted.
    bool RestoreContext(std::string& error);
    // Clears to the camera's background and draws the scene. Returns the draw calls made.
    int Draw(Engine& engine, Vec2 screen);

    // A frame in steps, for a surface that keeps its pixels from one frame to the next:
    // Collect gathers what the frame shows, with the box each thing covers on the screen;
    // AddDamage adds what differs from the frame kept last (all of it when none is kept, or the
    // view changed); Render draws all, or clears the damage's box (the caller has set the
    // scissor to it) and draws only what touches it; Keep makes this frame the one kept.
    // The boxes are only worked out when asked for: a frame always drawn whole needs none.
    void Collect(Engine& engine, Vec2 screen, bool boxes);
    void AddDamage(Damage& damage) const;
    int Render(const Damage& damage);
    void Keep();
    // Smooths the shapes' outlines in the shaders, for a frame without multisampling.
    void SetSmoothEdges(bool on) { smoothEdges_ = on; }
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
    // One frame as collected: the things drawn, where each is on the screen, and what applies
    // to all of them.
    struct Frame {
        SceneDrawList list;
        std::array<std::vector<PixelBox>, 4> opaqueBoxes;
        std::vector<PixelBox> translucentBoxes, shadowBoxes;
        std::array<float, 16> viewProj{};
        Vec3 eye, forward;  // the camera's, for the order of translucent things
        float background[3] = {0, 0, 0};
        int width = 0, height = 0;
        bool camera = false;
    };
    template <typename T>
    int Flush(Batch& b, const std::vector<T>& list);
    template <typename T>
    int FlushTouching(Batch& b, const std::vector<T>& list, const std::vector<PixelBox>& boxes, const Damage& damage,
                      std::vector<T>& scratch);
    PixelBox BoxOf(const std::array<float, 6>& bounds, const float* model) const;
    PixelBox BoxOf(const SceneDrawList::Shadow& shadow) const;

    GlProgram program_, shadowProgram_;
    GLint viewProj_ = -1, light_ = -1, ambient_ = -1, diffuse_ = -1, toCamera_ = -1, smooth_ = -1;
    bool smoothEdges_ = false;
    GLint shadowViewProj_ = -1, shadowColor_ = -1;
    std::array<Batch, 4> batches_;
    Batch shadowBatch_;
    long verticesDrawn_ = 0, trianglesDrawn_ = 0;
    Frame frame_, kept_;
    bool hasKept_ = false;
    std::array<std::array<float, 6>, 4> meshBounds_{};  // each shape's lowest x, y, z, then highest
    std::vector<Instance> run_;                         // one run of translucent instances of the same shape
    std::vector<Instance> touching_;                    // the instances of a shape that touch the damage
    std::vector<SceneDrawList::Shadow> touchingShadows_;
    std::vector<DepthKey> depthKeys_;
};
