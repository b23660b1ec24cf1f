#pragma once

#include <array>
#include <vector>

#include "platform/engine/MeshRenderer.h"
#include "platform/math/Math.h"

class Engine;
class SceneObject;

// What one frame of the 3D scene draws, gathered from the scene objects without the GPU: the
// instances of every shape, the translucent ones apart, and the soft shadows that the casters
// throw on the ground. The renderer uploads it as it stands; tests read it headless.
class SceneDrawList {
public:
    struct Instance {
        float model[16];
        float normal[9];  // the inverse transpose of the model's 3 x 3 part, up to its scale
        float color[4];
        float occlusion;  // how much darker the lowest part of the shape is, 0 to 1
    };
    struct Translucent {
        Mesh mesh;
        Instance instance;
    };
    // A soft dark rectangle on the ground: full strength inside `half`, fading to nothing over
    // `soft` beyond it.
    struct Shadow {
        float center[3];
        float half[2];  // along x and z
        float soft;
        float opacity;
    };

    // The light: a directional light from above, a little to the left and in front, plus
    // ambient, balanced so that a face looking straight up shows its material's colour exactly
    // and the sides fall off from there. Shadows fall on the ground, the plane y = 0 that the
    // pointer's ray meets too.
    static constexpr float kAmbient = 0.62f;
    static Vec3 LightDirection();  // towards the light, normalised
    static float Diffuse();
    static constexpr float kGround = 0;
    // A dimmed renderer's colour is its material's times this: clearly darker, still its colour.
    static constexpr float kDim = 0.72f;

    SceneDrawList();
    // Empties the lists and walks the scene again.
    void Collect(const Engine& engine);
    // Where a caster with this world matrix (a unit box) throws its shadow. A box resting on
    // the ground gets a contact shadow stretched away from the light; lifted, its shadow falls
    // straight down, larger, softer and fainter the higher it floats. `occlusion` is how much
    // its own foot darkens: most when it rests, nothing once it floats.
    static Shadow ShadowOf(const float* model, float& occlusion);

    std::array<std::vector<Instance>, 4> opaque;  // by Mesh
    std::vector<Translucent> translucent;         // in the order they were found
    std::vector<Shadow> shadows;

private:
    void Visit(const SceneObject& obj, const float* parent);
    Vec3 forward_{0, 0, 1};  // the main camera's line of sight
    void Add(Mesh mesh, bool transparent, const float* model, Color color, float occlusion);
};
