#include "platform/gles/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/gles/MeshBuilder.h"

namespace {

// Lit once per vertex: the faces are flat or gently rounded, so the light interpolated across
// a face is what a per-pixel light would give, and the software renderer's fill stays cheap.
// A shape's lowest part is darkened by its occlusion, where it stands on the ground.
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
layout(location = 10) in float iOcclusion;
uniform mat4 uViewProj;
uniform vec3 uLight;
uniform float uAmbient;
uniform float uDiffuse;
uniform vec3 uToCamera;
out vec4 vColor;
out float vFacing;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uViewProj * (model * vec4(aPos, 1.0));
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
    vFacing = dot(n, uToCamera);
    float light = min(uAmbient + uDiffuse * max(dot(n, uLight), 0.0), 1.0);
    float low = clamp(0.5 - aPos.y, 0.0, 1.0);
    light *= 1.0 - iOcclusion * low * low;
    vColor = vec4(iColor.rgb * light, iColor.a);
}
)";

// Without multisampling the edges are smoothed here: a rounded shape's outline is where its
// surface turns away from the camera, so the facing interpolated across the outermost bevel
// falls to 0 right at the outline, and the facing over its change across one pixel is the
// distance to the outline in pixels. Flat faces (a constant facing) stay whole. Full precision
// for the software renderer's sake (see the interface's shader).
const char* kFragment = R"(#version 300 es
precision highp float;
in vec4 vColor;
in float vFacing;
uniform float uSmooth;
out vec4 fragColor;
void main() {
    float coverage = 1.0;
    if (uSmooth > 0.5) {
        float change = fwidth(vFacing);
        if (change > 1e-6) coverage = clamp(vFacing / change, 0.0, 1.0);
    }
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

// A shadow is a grid of 6 x 6 corners on the ground: per axis a side (-1 or 1) and a ring
// (0 at the edge of the full-strength middle, 1 at the outer edge), with the corner's strength
// worked out beforehand, so that the fade across the rings is the interpolation itself.
const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec4 aCorner;  // side x, ring x, side z, ring z
layout(location = 1) in float aStrength;
layout(location = 2) in vec3 iCenter;
layout(location = 3) in vec2 iHalf;
layout(location = 4) in vec2 iSoftOpacity;
uniform mat4 uViewProj;
out float vAlpha;
void main() {
    vec2 at = vec2(aCorner.x * (iHalf.x + aCorner.y * iSoftOpacity.x), aCorner.z * (iHalf.y + aCorner.w * iSoftOpacity.x));
    gl_Position = uViewProj * vec4(iCenter.x + at.x, iCenter.y, iCenter.z + at.y, 1.0);
    vAlpha = aStrength * iSoftOpacity.y;
}
)";

// The colour is the same across the whole shadow and only the alpha varies, so blending pulls the
// ground towards uShadowColor by the interpolated strength.
const char* kShadowFragment = R"(#version 300 es
precision mediump float;
in float vAlpha;
uniform vec3 uShadowColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(uShadowColor, vAlpha);
}
)";

// The shadow's fade along one axis: its rings and the strength at each, steep first and then a
// long tail, as a soft shadow's edge looks.
struct Ring {
    float side, ring, strength;
};
constexpr Ring kRings[6] = {{-1, 1, 0}, {-1, 0.45f, 0.28f}, {-1, 0, 1}, {1, 0, 1}, {1, 0.45f, 0.28f}, {1, 1, 0}};
// Cool and dark, so that a shadow on a tile reads as the tile in shade rather than as grey.
const Color kShadowColor = Color::Hex(0x05070d);

}  // namespace

// An orthographic projection: the w row is 0, 0, 0, 1, so distance does not shrink anything. The
// translation column holds the camera position's dot products, negated, which moves the eye to the
// origin before scaling. With near 0 and far 100, depth is 0.02, and a point 50 ahead lands at 50
// * 0.02 - 1 = 0, the middle of the range.
std::array<float, 16> SceneRenderer::ViewProjection(const Camera& cam, Vec2 screen) {
    // A screen without height would divide by zero here, so it counts as square.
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

// Slot m holds the shape whose enum value is m. Init copies that numbering into batches_ and
// meshBounds_, and the draw lists use it too, so the values of Mesh must stay 0 to 3.
SceneRenderer::Meshes SceneRenderer::BuildMeshes() {
    Meshes meshes;
    for (size_t m = 0; m < meshes.size(); ++m) meshes[m] = MeshBuilder::BuildIndexed(Mesh(m));
    return meshes;
}

bool SceneRenderer::Init(std::string& error, ProgramStore* store, const Meshes& meshes) {
    if (!program_.Build(kVertex, kFragment, error, store, "scene")) return false;
    if (!shadowProgram_.Build(kShadowVertex, kShadowFragment, error, store, "shadow")) return false;
    viewProj_ = program_.Uniform("uViewProj");
    light_ = program_.Uniform("uLight");
    ambient_ = program_.Uniform("uAmbient");
    diffuse_ = program_.Uniform("uDiffuse");
    toCamera_ = program_.Uniform("uToCamera");
    smooth_ = program_.Uniform("uSmooth");
    shadowViewProj_ = shadowProgram_.Uniform("uViewProj");
    shadowColor_ = shadowProgram_.Uniform("uShadowColor");
    auto upload = [](Batch& b, const void* vertices, size_t vertexBytes, const std::vector<uint16_t>& indices) {
        b.indexCount = GLsizei(indices.size());
        glGenVertexArrays(1, &b.vao);
        glBindVertexArray(b.vao);
        glGenBuffers(1, &b.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes), vertices, GL_STATIC_DRAW);
        glGenBuffers(1, &b.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &b.instances);
    };
    auto perInstance = [](GLuint location, GLint size, GLsizei stride, size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, (void*)offset);
        glVertexAttribDivisor(location, 1);
    };
    for (int m = 0; m < 4; ++m) {
        Batch& b = batches_[size_t(m)];
        const IndexedMesh& mesh = meshes[size_t(m)];
        b.vertexCount = GLsizei(mesh.vertices.size());
        auto& bounds = meshBounds_[size_t(m)];
        bounds = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
        for (const MeshVertex& v : mesh.vertices) {
            const float p[3] = {v.px, v.py, v.pz};
            for (int k = 0; k < 3; ++k) {
                bounds[size_t(k)] = std::min(bounds[size_t(k)], p[k]);
                bounds[size_t(k + 3)] = std::max(bounds[size_t(k + 3)], p[k]);
            }
        }
        upload(b, mesh.vertices.data(), mesh.vertices.size() * sizeof(MeshVertex), mesh.indices);
        glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)(3 * sizeof(float)));
        glBindBuffer(GL_ARRAY_BUFFER, b.instances);
        const GLsizei stride = sizeof(Instance);
        for (GLuint i = 0; i < 4; ++i) perInstance(2 + i, 4, stride, offsetof(Instance, model) + i * 4 * sizeof(float));
        for (GLuint i = 0; i < 3; ++i)
            perInstance(6 + i, 3, stride, offsetof(Instance, normal) + i * 3 * sizeof(float));
        perInstance(9, 4, stride, offsetof(Instance, color));
        perInstance(10, 1, stride, offsetof(Instance, occlusion));
    }
    {
        // The shadow's grid of corners, the same for every shadow.
        struct Corner {
            float sideX, ringX, sideZ, ringZ, strength;
        };
        std::vector<Corner> corners;
        for (const Ring& z : kRings)
            for (const Ring& x : kRings) corners.push_back({x.side, x.ring, z.side, z.ring, x.strength * z.strength});
        std::vector<uint16_t> indices;
        for (uint16_t j = 0; j < 5; ++j)
            for (uint16_t i = 0; i < 5; ++i) {
                uint16_t a = uint16_t(j * 6 + i), b = uint16_t(a + 1), c = uint16_t(a + 7), d = uint16_t(a + 6);
                indices.insert(indices.end(), {a, b, c, a, c, d});
            }
        Batch& b = shadowBatch_;
        b.vertexCount = GLsizei(corners.size());
        upload(b, corners.data(), corners.size() * sizeof(Corner), indices);
        glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Corner), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(Corner), (void*)offsetof(Corner, strength));
        glBindBuffer(GL_ARRAY_BUFFER, b.instances);
        using Shadow = SceneDrawList::Shadow;
        const GLsizei stride = sizeof(Shadow);
        perInstance(2, 3, stride, offsetof(Shadow, center));
        perInstance(3, 2, stride, offsetof(Shadow, half));
        perInstance(4, 2, stride, offsetof(Shadow, soft));
        static_assert(offsetof(Shadow, opacity) == offsetof(Shadow, soft) + sizeof(float));
    }
    run_.reserve(256);
    depthKeys_.reserve(256);
    glBindVertexArray(0);
    return true;
}

// Uploads the instances and draws them in one call, returning the number of calls made, 0 for an
// empty list. A batch may be flushed several times in a frame: GL keeps commands in order, so an
// earlier draw still uses the data it was issued with.
template <typename T>
int SceneRenderer::Flush(Batch& b, const std::vector<T>& list) {
    if (list.empty()) return 0;
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.instances);
    size_t bytes = list.size() * sizeof(T);
    // Grows to twice what is needed, so that a slowly growing list does not reallocate each frame.
    // An Instance is 30 floats, 120 bytes: ten of them need 1200 bytes and reserve 2400, enough
    // for up to twenty.
    if (bytes > b.capacity) {
        b.capacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), list.data());
    glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_SHORT, nullptr, GLsizei(list.size()));
    verticesDrawn_ += long(b.vertexCount) * long(list.size());
    trianglesDrawn_ += long(b.indexCount / 3) * long(list.size());
    return 1;
}

PixelBox SceneRenderer::BoxOf(const std::array<float, 6>& b, const float* model) const {
    // The corners of the shape's bounds, through the model and the view, onto the pixels.
    const float* vp = frame_.viewProj.data();
    // The z row is left out, as depth does not matter for a box on the screen. Each column takes
    // three entries, so m[9] to m[11] are the translation.
    float m[12];  // rows x, y and w of view-projection times model, column major
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) {
            const int row = r == 2 ? 3 : r;
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += vp[k * 4 + row] * model[c * 4 + k];
            m[c * 3 + r] = sum;
        }
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of the corner number picks the low or high bound of one axis. Corner 5, binary
        // 101, takes the highest x, the lowest y and the highest z.
        const float x = b[(corner & 1) ? 3 : 0], y = b[(corner & 2) ? 4 : 1], z = b[(corner & 4) ? 5 : 2];
        const float cx = m[0] * x + m[3] * y + m[6] * z + m[9];
        const float cy = m[1] * x + m[4] * y + m[7] * z + m[10];
        const float cw = m[2] * x + m[5] * y + m[8] * z + m[11];
        // Written as a negated comparison so that a w that is not a number also takes the
        // whole-screen answer.
        if (!(cw > 1e-6f)) return {0, 0, frame_.width, frame_.height};  // behind the eye: anywhere
        // From the range -1 to 1 onto pixels: 0.5 on a screen 800 wide gives 1.5 * 0.5 * 800 =
        // 600. y grows upwards, as in GL's window coordinates.
        const float px = (cx / cw + 1) * 0.5f * float(frame_.width);
        const float py = (cy / cw + 1) * 0.5f * float(frame_.height);
        minX = std::min(minX, px), maxX = std::max(maxX, px);
        minY = std::min(minY, py), maxY = std::max(maxY, py);
    }
    return PixelBox::Around(minX, minY, maxX, maxY, frame_.width, frame_.height);
}

PixelBox SceneRenderer::BoxOf(const SceneDrawList::Shadow& s) const {
    // A flat rectangle on the ground, to its faded edge.
    const float hx = s.half[0] + s.soft, hz = s.half[1] + s.soft;
    // Only a translation, because the bounds passed with it already have the shadow's size. They
    // reach half plus soft, where kShadowVertex puts its outer ring.
    const float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, s.center[0], s.center[1], s.center[2], 1};
    return BoxOf({-hx, 0, -hz, hx, 0, hz}, model);
}

// Overwrites frame_ and leaves kept_ alone. Without boxes the box lists end up empty, so such a
// frame may only be rendered with whole damage and must not be compared by AddDamage.
void SceneRenderer::Collect(Engine& engine, Vec2 screen, bool boxes) {
    Frame& f = frame_;
    f.width = int(screen.x);
    f.height = int(screen.y);
    const Camera* cam = engine.mainCamera;
    Color bg = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
    f.background[0] = bg.r, f.background[1] = bg.g, f.background[2] = bg.b;
    f.camera = cam && cam->gameObject().ActiveInHierarchy();
    // The matrix and the boxes keep their earlier values here. That does no harm, as AddDamage and
    // Render both return before reading them when the frame has no camera.
    if (!f.camera) {
        for (auto& list : f.list.opaque) list.clear();
        f.list.translucent.clear();
        f.list.shadows.clear();
        return;
    }
    f.list.Collect(engine);
    f.viewProj = ViewProjection(*cam, screen);
    f.eye = cam->gameObject().WorldPosition();
    f.forward = cam->Forward();
    for (auto& list : f.opaqueBoxes) list.clear();
    f.translucentBoxes.clear();
    f.shadowBoxes.clear();
    if (!boxes) return;
    // One box is pushed for each instance in list order, which is what lets FlushTouching and
    // AddDamage pair them by index.
    for (size_t m = 0; m < f.list.opaque.size(); ++m)
        for (const Instance& inst : f.list.opaque[m]) f.opaqueBoxes[m].push_back(BoxOf(meshBounds_[m], inst.model));
    for (const SceneDrawList::Translucent& t : f.list.translucent)
        f.translucentBoxes.push_back(BoxOf(meshBounds_[size_t(t.mesh)], t.instance.model));
    for (const SceneDrawList::Shadow& s : f.list.shadows) f.shadowBoxes.push_back(BoxOf(s));
}

void SceneRenderer::AddDamage(Damage& damage) const {
    const Frame &a = kept_, &b = frame_;
    // Any of these changes can alter pixels that no object's box covers, so comparing the objects
    // would not be enough. The matrix is compared exactly: the slightest camera movement redraws
    // everything.
    if (!hasKept_ || a.width != b.width || a.height != b.height || a.camera != b.camera ||
        std::memcmp(a.background, b.background, sizeof a.background) != 0 || a.viewProj != b.viewProj) {
        damage.whole = true;
        return;
    }
    // Neither frame has a camera and the backgrounds match, so both are the same plain clear.
    if (!b.camera) return;
    // Instance and Shadow consist of floats alone, with no padding between them, so equal values
    // mean equal bytes. A 0 that turns into -0 counts as a change, which merely costs a redraw.
    auto bytesEqual = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    for (size_t m = 0; m < b.list.opaque.size(); ++m) {
        const auto &was = a.list.opaque[m], &is = b.list.opaque[m];
        damage.AddChanges(was.size(), a.opaqueBoxes[m].data(), is.size(), b.opaqueBoxes[m].data(),
                          [&](size_t i, size_t j) { return bytesEqual(was[i], is[j]); });
    }
    const auto &wasT = a.list.translucent, &isT = b.list.translucent;
    damage.AddChanges(wasT.size(), a.translucentBoxes.data(), isT.size(), b.translucentBoxes.data(),
                      [&](size_t i, size_t j) {
                          // This list mixes the shapes, so equal instance data is not enough: a
                          // cube replaced by a tile in the same place has to count as a change.
                          return wasT[i].mesh == isT[j].mesh && bytesEqual(wasT[i].instance, isT[j].instance);
                      });
    const auto &wasS = a.list.shadows, &isS = b.list.shadows;
    damage.AddChanges(wasS.size(), a.shadowBoxes.data(), isS.size(), b.shadowBoxes.data(),
                      [&](size_t i, size_t j) { return bytesEqual(wasS[i], isS[j]); });
}

// Swapping avoids copying the lists and hands the older frame's storage to the next Collect.
// Afterwards frame_ holds that older frame, so Collect has to run again before the next Render.
void SceneRenderer::Keep() {
    std::swap(frame_, kept_);
    hasKept_ = true;
}

template <typename T>
int SceneRenderer::FlushTouching(Batch& b, const std::vector<T>& list, const std::vector<PixelBox>& boxes,
                                 const Damage& damage, std::vector<T>& scratch) {
    // Has to come before the loop: a frame collected without boxes has none to index.
    if (damage.whole) return Flush(b, list);
    // The software renderer sets up every triangle it is given, even those the scissor then
    // throws away: what lies outside the box is not sent at all.
    scratch.clear();
    for (size_t i = 0; i < list.size(); ++i)
        if (boxes[i].Touches(damage.box)) scratch.push_back(list[i]);
    return Flush(b, scratch);
}

// Asks for no boxes and therefore has to pass whole damage. It does not call Keep, so the frame
// kept for comparison stays as it was.
int SceneRenderer::Draw(Engine& engine, Vec2 screen) {
    Collect(engine, screen, false);
    Damage whole;
    whole.whole = true;
    return Render(whole);
}

int SceneRenderer::Render(const Damage& damage) {
    verticesDrawn_ = 0;
    trianglesDrawn_ = 0;
    if (!damage.whole && damage.box.Empty()) return 0;
    const Frame& f = frame_;
    glViewport(0, 0, GLsizei(f.width), GLsizei(f.height));
    glClearColor(f.background[0], f.background[1], f.background[2], 1);
    glClearDepthf(1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!f.camera) return 0;
    const SceneDrawList& list = f.list;
    const float* vp = f.viewProj.data();
    glUseProgram(program_.id());
    glUniformMatrix4fv(viewProj_, 1, GL_FALSE, vp);
    Vec3 l = SceneDrawList::LightDirection();
    glUniform3f(light_, l.x, l.y, l.z);
    glUniform1f(ambient_, SceneDrawList::kAmbient);
    glUniform1f(diffuse_, SceneDrawList::Diffuse());
    glUniform3f(toCamera_, -f.forward.x, -f.forward.y, -f.forward.z);
    glUniform1f(smooth_, smoothEdges_ ? 1.f : 0.f);

    // The view maps the world without a mirror flip, so outward faces arrive clockwise.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    int calls = 0;
    // The cubes first: they stand in front of the tiles, whose hidden parts then cost no shading.
    // Smoothed edges blend with what lies behind them, which must then be drawn first.
    static constexpr Mesh kFrontFirst[] = {Mesh::RoundedCube, Mesh::Cube, Mesh::Tile, Mesh::Quad};
    static constexpr Mesh kBackFirst[] = {Mesh::Tile, Mesh::Quad, Mesh::RoundedCube, Mesh::Cube};
    if (smoothEdges_) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    for (Mesh m : smoothEdges_ ? kBackFirst : kFrontFirst)
        calls +=
            FlushTouching(batches_[size_t(m)], list.opaque[size_t(m)], f.opaqueBoxes[size_t(m)], damage, touching_);

    // Shadows and translucent things over the opaque ones, tested against them but leaving
    // depth alone.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (!list.shadows.empty()) {
        glDisable(GL_CULL_FACE);
        glUseProgram(shadowProgram_.id());
        glUniformMatrix4fv(shadowViewProj_, 1, GL_FALSE, vp);
        glUniform3f(shadowColor_, kShadowColor.r, kShadowColor.g, kShadowColor.b);
        calls += FlushTouching(shadowBatch_, list.shadows, f.shadowBoxes, damage, touchingShadows_);
        glEnable(GL_CULL_FACE);
        glUseProgram(program_.id());
    }
    // Farthest first, each run of one shape in one instanced draw. Sorted whole, then culled,
    // so that a part drawn again blends in the order the whole frame does.
    const Vec3 eye = f.eye, forward = f.forward;
    depthKeys_.clear();
    for (size_t i = 0; i < list.translucent.size(); ++i) {
        const float* m = list.translucent[i].instance.model;
        depthKeys_.push_back({ViewDepth({m[12], m[13], m[14]}, eye, forward), uint32_t(i)});
    }
    SortBackToFront(depthKeys_);
    int runMesh = -1;
    run_.clear();
    for (const DepthKey& k : depthKeys_) {
        if (!damage.whole && !f.translucentBoxes[k.index].Touches(damage.box)) continue;
        const SceneDrawList::Translucent& t = list.translucent[k.index];
        if (runMesh >= 0 && runMesh != int(t.mesh)) {
            calls += Flush(batches_[size_t(runMesh)], run_);
            run_.clear();
        }
        runMesh = int(t.mesh);
        run_.push_back(t.instance);
    }
    if (runMesh >= 0) calls += Flush(batches_[size_t(runMesh)], run_);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    return calls;
}

bool SceneRenderer::RestoreContext(std::string& error) {
    program_.Forget();
    shadowProgram_.Forget();
    for (Batch& b : batches_) b = Batch{};
    shadowBatch_ = Batch{};
    hasKept_ = false;
    return Init(error);
}
