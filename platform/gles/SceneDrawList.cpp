#include "platform/gles/SceneDrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ParticleEffect.h"
#include "platform/engine/SceneObject.h"

namespace {

// Column-major 4x4 matrices.
void Multiply(const float* a, const float* b, float* out) {
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    std::memcpy(out, r, sizeof r);
}

// Translation * rotation * scale, the order in which objects place their children.
void Compose(Vec3 p, Quat q, Vec3 s, float* m) {
    Vec3 x = q.Rotate({1, 0, 0}) * s.x, y = q.Rotate({0, 1, 0}) * s.y, z = q.Rotate({0, 0, 1}) * s.z;
    const float v[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, p.x, p.y, p.z, 1};
    std::memcpy(m, v, sizeof v);
}

// Normals of a model's surface map by the inverse transpose of its 3 x 3 part. The cofactor
// matrix is that times the determinant; the shader normalises, so only the sign of the
// determinant is kept (a mirrored object's normals still point out). Once per instance, not
// once per vertex.
void NormalMatrix(const float* m, float* n) {
    auto a = [&](int row, int col) { return m[col * 4 + row]; };
    float c[3][3];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            int r1 = (r + 1) % 3, r2 = (r + 2) % 3, k1 = (k + 1) % 3, k2 = (k + 2) % 3;
            c[r][k] = a(r1, k1) * a(r2, k2) - a(r1, k2) * a(r2, k1);
        }
    float det = a(0, 0) * c[0][0] + a(0, 1) * c[0][1] + a(0, 2) * c[0][2];
    float sign = det < 0 ? -1.f : 1.f;
    // Column major: column k holds row entries c[.][k].
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 3; ++r) n[k * 3 + r] = sign * c[r][k];
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The shadows' shape, chosen by looking at the board: how high a box may float before its
// shadow stops leaning away from the light and its foot stops darkening; how far the shadow of
// a resting box reaches for its height; and the strength, softness and spread at the ground and
// per unit of height above it.
constexpr float kLiftFade = 0.5f;
constexpr float kReach = 0.3f;
constexpr float kFoot = 0.92f;
constexpr float kOpacity = 0.5f, kOpacityFade = 0.35f;
constexpr float kSoft = 0.24f, kSoftPerLift = 0.22f;
constexpr float kSpreadPerLift = 0.05f;
constexpr float kOcclusion = 0.3f;
// Over the ground by a hair, so that the ground's own top never hides it.
constexpr float kAboveGround = 0.004f;

}  // namespace

Vec3 SceneDrawList::LightDirection() { return Vec3{-0.35f, 1.f, -0.55f}.Normalized(); }
float SceneDrawList::Diffuse() { return (1 - kAmbient) / LightDirection().y; }

SceneDrawList::SceneDrawList() {
    for (auto& list : opaque) list.reserve(512);
    translucent.reserve(256);
    shadows.reserve(256);
}

SceneDrawList::Shadow SceneDrawList::ShadowOf(const float* m, float& occlusion) {
    // The half size of the box's bounds along each world axis, from its three edges.
    const float hx = 0.5f * (std::fabs(m[0]) + std::fabs(m[4]) + std::fabs(m[8]));
    const float hy = 0.5f * (std::fabs(m[1]) + std::fabs(m[5]) + std::fabs(m[9]));
    const float hz = 0.5f * (std::fabs(m[2]) + std::fabs(m[6]) + std::fabs(m[10]));
    const float cx = m[12], cy = m[13], cz = m[14];
    Shadow s{{cx, kGround + kAboveGround, cz}, {0, 0}, 0, 0};
    occlusion = 0;
    if (cy + hy <= kGround) return s;  // under the ground: nothing to see
    const float lift = std::max(0.f, cy - hy - kGround);
    const float resting = std::clamp(1 - lift / kLiftFade, 0.f, 1.f);
    const Vec3 l = LightDirection();
    const float reach = 2 * hy * kReach * resting;
    const float dx = -l.x / l.y * reach, dz = -l.z / l.y * reach;
    const float spread = kFoot * (1 + kSpreadPerLift * lift);
    s.center[0] = cx + dx * 0.5f;
    s.center[2] = cz + dz * 0.5f;
    s.half[0] = hx * spread + std::fabs(dx) * 0.5f;
    s.half[1] = hz * spread + std::fabs(dz) * 0.5f;
    s.soft = kSoft + kSoftPerLift * lift;
    s.opacity = kOpacity / (1 + kOpacityFade * lift);
    occlusion = kOcclusion * resting;
    return s;
}

void SceneDrawList::Collect(const Engine& engine) {
    for (auto& list : opaque) list.clear();
    translucent.clear();
    shadows.clear();
    forward_ = engine.mainCamera ? engine.mainCamera->Forward() : Vec3{0, 0, 1};
    for (auto& root : engine.roots()) Visit(*root, kIdentity);
}

void SceneDrawList::Add(Mesh mesh, bool transparent, const float* model, Color color, float occlusion) {
    Instance inst;
    std::memcpy(inst.model, model, sizeof inst.model);
    NormalMatrix(model, inst.normal);
    inst.color[0] = color.r;
    inst.color[1] = color.g;
    inst.color[2] = color.b;
    inst.color[3] = color.a;
    inst.occlusion = occlusion;
    if (transparent)
        translucent.push_back({mesh, inst});
    else
        opaque[size_t(mesh)].push_back(inst);
}

void SceneDrawList::Visit(const SceneObject& obj, const float* parent) {
    if (!obj.activeSelf() || obj.IsDestroyed()) return;
    float local[16], world[16];
    Compose(obj.localPosition, obj.localRotation, obj.localScale, local);
    Multiply(parent, local, world);
    // A piece growing from nothing has no volume yet: nothing to draw, and no normals.
    bool flat = obj.localScale.x == 0 || obj.localScale.y == 0 || obj.localScale.z == 0;
    for (auto& c : obj.components()) {
        if (!c->enabled()) continue;
        if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get())) {
            if (!mr->material || flat) continue;
            Color color = mr->material->color;
            if (mr->dimmed) color = {color.r * kDim, color.g * kDim, color.b * kDim, color.a};
            if (mr->glow.a > 0) {
                const float k = std::min(1.f, mr->glow.a);
                color = {color.r + (mr->glow.r - color.r) * k, color.g + (mr->glow.g - color.g) * k,
                         color.b + (mr->glow.b - color.b) * k, color.a};
            }
            const bool transparent = mr->transparent || color.a < 1;
            float occlusion = 0;
            if (mr->castsShadow && !transparent) {
                float from[16];
                std::memcpy(from, world, sizeof from);
                // Drawn elsewhere, its shadow goes with it: a resting one's under where it is
                // drawn; a floating one's on the ground it shows over, straight behind it along
                // the line of sight.
                if (mr->drawOffset != Vec3{}) {
                    from[12] += mr->drawOffset.x;
                    from[14] += mr->drawOffset.z;
                    const float hy = 0.5f * (std::fabs(world[1]) + std::fabs(world[5]) + std::fabs(world[9]));
                    if (world[13] - hy - kGround > kLiftFade && forward_.y < -1e-4f) {
                        const float t = (world[13] + mr->drawOffset.y - kGround) / -forward_.y;
                        from[12] += forward_.x * t;
                        from[14] += forward_.z * t;
                    }
                }
                Shadow s = ShadowOf(from, occlusion);
                if (s.opacity > 0) shadows.push_back(s);
            }
            if (mr->drawOffset == Vec3{}) {
                Add(mr->mesh, transparent, world, color, occlusion);
            } else {
                float moved[16];
                std::memcpy(moved, world, sizeof moved);
                moved[12] += mr->drawOffset.x;
                moved[13] += mr->drawOffset.y;
                moved[14] += mr->drawOffset.z;
                Add(mr->mesh, transparent, moved, color, occlusion);
            }
        } else if (auto* fx = dynamic_cast<const ParticleEffect*>(c.get())) {
            Color color = fx->material ? fx->material->color : Color{1, 1, 1, 1};
            for (const auto& p : fx->particles) {
                float size = fx->size * std::max(0.f, 1 - p.age / fx->lifetime);
                if (size <= 0) continue;
                float m[16];
                Compose(p.position, Quat::Euler(p.spin * p.age * 400, p.spin * p.age * 300, 0), Vec3::One() * size, m);
                Add(Mesh::Cube, color.a < 1, m, color, 0);
            }
        }
    }
    if (flat) return;
    for (auto& ch : obj.children()) Visit(*ch, world);
}
