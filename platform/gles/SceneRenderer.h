#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <string>
#include <vector>

#include "platform/DrawOrder.h"
#include "platform/Math.h"
#include "platform/MeshRenderer.h"
#include "platform/gles/GlProgram.h"

class Engine;
class SceneObject;
class Camera;

// Draws the 3D scene through the main camera: every active mesh renderer in its material's
// colour and every particle effect's cubes, one instanced draw per shape and pass.
class SceneRenderer {
public:
    // The light: a directional light from above plus ambient, balanced so that a face looking
    // straight up shows its material's colour exactly and the sides fall off from there.
    static constexpr float kAmbient = 0.62f;
    static Vec3 LightDirection();  // towards the light, normalised
    static float Diffuse();

    bool Init(std::string& error);
    // Clears to the camera's background and draws the scene. Returns the draw calls made.
    int Draw(Engine& engine, Vec2 screen);
    // The camera's view and projection, column major, as the renderer uses it.
    static std::array<float, 16> ViewProjection(const Camera& camera, Vec2 screen);
    // Vertices the last frame sent through the vertex shader (every instance counted).
    long verticesDrawn() const { return verticesDrawn_; }

private:
    struct Instance {
        float model[16];
        float normal[9];  // the inverse transpose of the model's 3 x 3 part, up to its scale
        float color[4];
    };
    struct Batch {
        GLuint vao = 0, vertices = 0, indices = 0, instances = 0;
        GLsizei vertexCount = 0, indexCount = 0;
        size_t capacity = 0;
        std::vector<Instance> opaque, transparent;
    };
    struct Translucent {
        Mesh mesh;
        Instance instance;
    };
    void Collect(const SceneObject& obj, const float* parent);
    void Add(Mesh mesh, bool transparent, const float* model, Color color);
    int Flush(Batch& b, std::vector<Instance>& list);

    GlProgram program_;
    GLint viewProj_ = -1, light_ = -1, ambient_ = -1, diffuse_ = -1;
    std::array<Batch, 4> batches_;
    long verticesDrawn_ = 0;
    std::vector<Translucent> translucent_;  // drawn after the opaque ones, farthest first
    std::vector<DepthKey> depthKeys_;
};
