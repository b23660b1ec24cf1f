#include "platform/gles/SceneRenderer.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/ParticleEffect.h"
#include "platform/gles/MeshBuilder.h"

namespace {

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec3 iNormal0;
layout(location = 7) in vec3 iNormal1;
layout(location = 8) in vec3 iNormal2;
layout(location = 9) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uViewProj * (model * vec4(aPos, 1.0));
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vColor = iColor;
}
)";

const char* kFragment = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uLight;
uniform float uAmbient;
uniform float uDiffuse;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float light = min(uAmbient + uDiffuse * max(dot(n, uLight), 0.0), 1.0);
    fragColor = vec4(vColor.rgb * light, vColor.a);
}
)";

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

}  // namespace

Vec3 SceneRenderer::LightDirection() { return Vec3{-0.35f, 1.f, -0.55f}.Normalized(); }
float SceneRenderer::Diffuse() { return (1 - kAmbient) / LightDirection().y; }

std::array<float, 16> SceneRenderer::ViewProjection(const Camera& cam, Vec2 screen) {
    float aspect = screen.y > 0 ? screen.x / screen.y : 1;
    float half = cam.HalfHeight(screen);
    float sx = 1 / (half * aspect), sy = 1 / half;
    float depth = 2 / (cam.farClip - cam.nearClip);
    Vec3 r = cam.Right(), u = cam.Up(), f = cam.Forward(), p = cam.gameObject().WorldPosition();
    // Rows: right and up scaled to the view, forward mapped from [near, far] to [-1, 1].
    return {r.x * sx,
            u.x * sy,
            f.x * depth,
            0,  //
            r.y * sx,
            u.y * sy,
            f.y * depth,
            0,  //
            r.z * sx,
            u.z * sy,
            f.z * depth,
            0,  //
            -Dot(p, r) * sx,
            -Dot(p, u) * sy,
            -Dot(p, f) * depth - cam.nearClip * depth - 1,
            1};
}

bool SceneRenderer::Init(std::string& error) {
    if (!program_.Build(kVertex, kFragment, error)) return false;
    viewProj_ = program_.Uniform("uViewProj");
    light_ = program_.Uniform("uLight");
    ambient_ = program_.Uniform("uAmbient");
    diffuse_ = program_.Uniform("uDiffuse");
    for (int m = 0; m < 4; ++m) {
        Batch& b = batches_[size_t(m)];
        IndexedMesh mesh = MeshBuilder::BuildIndexed(Mesh(m));
        b.vertexCount = GLsizei(mesh.vertices.size());
        b.indexCount = GLsizei(mesh.indices.size());
        glGenVertexArrays(1, &b.vao);
        glBindVertexArray(b.vao);
        glGenBuffers(1, &b.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &b.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint16_t)), mesh.indices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)(3 * sizeof(float)));
        glGenBuffers(1, &b.instances);
        glBindBuffer(GL_ARRAY_BUFFER, b.instances);
        auto perInstance = [](GLuint location, GLint size, size_t offset) {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)offset);
            glVertexAttribDivisor(location, 1);
        };
        for (GLuint i = 0; i < 4; ++i) perInstance(2 + i, 4, offsetof(Instance, model) + i * 4 * sizeof(float));
        for (GLuint i = 0; i < 3; ++i) perInstance(6 + i, 3, offsetof(Instance, normal) + i * 3 * sizeof(float));
        perInstance(9, 4, offsetof(Instance, color));
        b.opaque.reserve(512);
        b.transparent.reserve(128);
    }
    translucent_.reserve(256);
    depthKeys_.reserve(256);
    glBindVertexArray(0);
    return true;
}

void SceneRenderer::Add(Mesh mesh, bool transparent, const float* model, Color color) {
    Batch& b = batches_[size_t(mesh)];
    Instance inst;
    std::memcpy(inst.model, model, sizeof inst.model);
    NormalMatrix(model, inst.normal);
    inst.color[0] = color.r;
    inst.color[1] = color.g;
    inst.color[2] = color.b;
    inst.color[3] = color.a;
    if (transparent)
        translucent_.push_back({mesh, inst});
    else
        b.opaque.push_back(inst);
}

void SceneRenderer::Collect(const SceneObject& obj, const float* parent) {
    if (!obj.activeSelf() || obj.IsDestroyed()) return;
    float local[16], world[16];
    Compose(obj.localPosition, obj.localRotation, obj.localScale, local);
    Multiply(parent, local, world);
    // A piece growing from nothing has no volume yet: nothing to draw, and no normals.
    bool flat = obj.localScale.x == 0 || obj.localScale.y == 0 || obj.localScale.z == 0;
    for (auto& c : obj.components()) {
        if (!c->enabled()) continue;
        if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get())) {
            if (mr->material && !flat)
                Add(mr->mesh, mr->transparent || mr->material->color.a < 1, world, mr->material->color);
        } else if (auto* fx = dynamic_cast<const ParticleEffect*>(c.get())) {
            Color color = fx->material ? fx->material->color : Color{1, 1, 1, 1};
            for (const auto& p : fx->particles) {
                float size = fx->size * std::max(0.f, 1 - p.age / fx->lifetime);
                if (size <= 0) continue;
                float m[16];
                Compose(p.position, Quat::Euler(p.spin * p.age * 400, p.spin * p.age * 300, 0), Vec3::One() * size, m);
                Add(Mesh::Cube, color.a < 1, m, color);
            }
        }
    }
    if (flat) return;
    for (auto& ch : obj.children()) Collect(*ch, world);
}

int SceneRenderer::Flush(Batch& b, std::vector<Instance>& list) {
    if (list.empty()) return 0;
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.instances);
    size_t bytes = list.size() * sizeof(Instance);
    if (bytes > b.capacity) {
        b.capacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), list.data());
    glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_SHORT, nullptr, GLsizei(list.size()));
    verticesDrawn_ += long(b.vertexCount) * long(list.size());
    list.clear();
    return 1;
}

int SceneRenderer::Draw(Engine& engine, Vec2 screen) {
    const Camera* cam = engine.mainCamera;
    Color bg = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
    glViewport(0, 0, GLsizei(screen.x), GLsizei(screen.y));
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClearDepthf(1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    verticesDrawn_ = 0;
    if (!cam || !cam->gameObject().ActiveInHierarchy()) return 0;

    for (auto& root : engine.roots()) Collect(*root, kIdentity);

    auto vp = ViewProjection(*cam, screen);
    glUseProgram(program_.id());
    glUniformMatrix4fv(viewProj_, 1, GL_FALSE, vp.data());
    Vec3 l = LightDirection();
    glUniform3f(light_, l.x, l.y, l.z);
    glUniform1f(ambient_, kAmbient);
    glUniform1f(diffuse_, Diffuse());

    // The view maps the world without a mirror flip, so outward faces arrive clockwise.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    int calls = 0;
    for (auto& b : batches_) calls += Flush(b, b.opaque);

    // Translucent things over the opaque ones, tested against them but leaving depth alone.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // Farthest first, each run of one shape in one instanced draw.
    const Vec3 eye = cam->gameObject().WorldPosition(), forward = cam->Forward();
    depthKeys_.clear();
    for (size_t i = 0; i < translucent_.size(); ++i) {
        const float* m = translucent_[i].instance.model;
        depthKeys_.push_back({ViewDepth({m[12], m[13], m[14]}, eye, forward), uint32_t(i)});
    }
    SortBackToFront(depthKeys_);
    Batch* run = nullptr;
    for (const DepthKey& k : depthKeys_) {
        const Translucent& t = translucent_[k.index];
        Batch& b = batches_[size_t(t.mesh)];
        if (run && run != &b) calls += Flush(*run, run->transparent);
        run = &b;
        b.transparent.push_back(t.instance);
    }
    if (run) calls += Flush(*run, run->transparent);
    translucent_.clear();
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    return calls;
}
