#include "platform/gles/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/engine/Engine.h"

namespace {

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec3 aShape;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aColor;
layout(location = 5) in float aMode;
layout(location = 6) in float aBorder;
uniform vec2 uScreen;
out vec2 vLocal;
out vec3 vShape;
out vec2 vUv;
out vec4 vColor;
out float vMode;
out float vBorder;
void main() {
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
    vLocal = aLocal;
    vShape = aShape;
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
    vBorder = aBorder;
}
)";

// Shapes are a rounded box's signed distance, anti-aliased over one pixel; a frame keeps the
// band of it `border` wide inside the edge; a stroke is a segment's distance.
// Full precision: Mesa's software renderer lowers mediump arithmetic to 16-bit floats, which
// the CPU has no vector instructions for, and runs it one pixel at a time (a square root, an
// abs, a conversion each way per pixel): five quads took 4 ms of the CPU's time in a drag frame
// at 1080 x 1920, as much as all the 3D scene's pixels. GPUs mostly run mediump at full
// precision anyway, so this is also the edge that they draw.
const char* kFragment = R"(#version 300 es
precision highp float;
in vec2 vLocal;
in vec3 vShape;
in vec2 vUv;
in vec4 vColor;
in float vMode;
in float vBorder;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float coverage;
    if (vMode < 0.5) {
        vec2 q = abs(vLocal) - (vShape.xy - vec2(vShape.z));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
        if (vBorder > 0.0) d = abs(d + vBorder * 0.5) - vBorder * 0.5;
        coverage = clamp(0.5 - d, 0.0, 1.0);
    } else if (vMode > 1.5) {
        vec2 a = vShape.xy;
        float t = clamp(dot(vLocal, a) / dot(a, a), -1.0, 1.0);
        coverage = clamp(0.5 - (length(vLocal - a * t) - vShape.z), 0.0, 1.0);
    } else {
        coverage = texture(uAtlas, vUv).r;
    }
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

// How the bound texture is sampled: the glyph atlas's filtering and edges.
void SampleAsTheAtlas() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

UiRenderer::Fonts UiRenderer::LoadFonts(const std::string& textFont, const std::string& iconFont) {
    Fonts fonts{std::make_unique<Typeface>(), std::make_unique<Typeface>(), {}};
    if (!fonts.text->Load(textFont, fonts.error)) return fonts;
    fonts.icon->Load(iconFont, fonts.error);
    return fonts;
}

bool UiRenderer::Init(const std::string& textFont, const std::string& iconFont, std::string& error,
                      ProgramStore* store) {
    return Init(LoadFonts(textFont, iconFont), error, store);
}

bool UiRenderer::Init(Fonts fonts, std::string& error, ProgramStore* store) {
    if (!fonts.error.empty()) {
        error = fonts.error;
        return false;
    }
    textFont_ = atlas_.Add(std::move(fonts.text));
    iconFont_ = atlas_.Add(std::move(fonts.icon));
    return MakeContextObjects(error, store);
}

bool UiRenderer::MakeContextObjects(std::string& error, ProgramStore* store) {
    if (!program_.Build(kVertex, kFragment, error, store, "ui")) return false;
    screenUniform_ = program_.Uniform("uScreen");
    atlasUniform_ = program_.Uniform("uAtlas");

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    auto attr = [&](GLuint i, GLint n, size_t offset) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, stride, (void*)offset);
    };
    attr(0, 2, offsetof(Vertex, x));
    attr(1, 2, offsetof(Vertex, lx));
    attr(2, 3, offsetof(Vertex, hw));
    attr(3, 2, offsetof(Vertex, u));
    attr(4, 4, offsetof(Vertex, color));
    attr(5, 1, offsetof(Vertex, mode));
    attr(6, 1, offsetof(Vertex, border));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBindVertexArray(0);

    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    textureRows_ = atlas_.height();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_.width(), textureRows_, 0, GL_RED, GL_UNSIGNED_BYTE, atlas_.pixels());
    SampleAsTheAtlas();
    int first, last;
    atlas_.TakeDirty(first, last);
    vertices_.reserve(4096);
    keptVertices_.reserve(4096);
    boxes_.reserve(1024);
    keptBoxes_.reserve(1024);
    return true;
}

void UiRenderer::Shape(const PixelRect& r, float radius, Color c, float border) {
    if (c.a <= 0 || r.w <= 0 || r.h <= 0) return;
    PixelRect at = r;
    float grow = 0;
    if (radius <= 0 && border <= 0) {
        // Square shapes sit on whole pixels with hard edges, so that rectangles side by side
        // tile without a seam of half-covered pixels between them.
        float x0 = std::round(r.x), y0 = std::round(r.y), x1 = std::round(r.x + r.w), y1 = std::round(r.y + r.h);
        if (x1 <= x0 || y1 <= y0) return;
        at = {x0, y0, x1 - x0, y1 - y0};
        grow = 0.5f;
    }
    float hw = at.w * 0.5f, hh = at.h * 0.5f;
    radius = std::clamp(radius, 0.f, std::min(hw, hh));
    const float xs[2] = {at.x, at.x + at.w}, ys[2] = {at.y, at.y + at.h};
    for (int k = 0; k < 4; ++k) {
        int ix = (k == 1 || k == 2), iy = k >= 2;
        vertices_.push_back({xs[ix],
                             ys[iy],
                             ix ? hw : -hw,
                             iy ? hh : -hh,
                             hw + grow,
                             hh + grow,
                             radius,
                             0,
                             0,
                             {c.r, c.g, c.b, c.a},
                             0,
                             border});
    }
}

void UiRenderer::Slash(const PixelRect& r, float halfWidth, Color c) {
    if (c.a <= 0 || r.w <= 0 || r.h <= 0) return;
    // From the upper left corner to the lower right one, its round ends inside the box.
    float ax = r.w * 0.5f - halfWidth, ay = r.h * 0.5f - halfWidth;
    float pad = halfWidth + 1;
    float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f;
    const float xs[2] = {-ax - pad, ax + pad}, ys[2] = {-ay - pad, ay + pad};
    for (int k = 0; k < 4; ++k) {
        int ix = (k == 1 || k == 2), iy = k >= 2;
        vertices_.push_back(
            {cx + xs[ix], cy + ys[iy], xs[ix], ys[iy], ax, ay, halfWidth, 0, 0, {c.r, c.g, c.b, c.a}, 2, 0});
    }
}

bool UiRenderer::Glyph(int font, const PlacedGlyph& pg, Vec2 offset, Color c) {
    const FontAtlas::Glyph* g = atlas_.Get(font, pg.pixelSize, pg.codepoint);
    if (!g) {
        atlasFull_ = true;
        return false;
    }
    if (g->w == 0 || g->h == 0 || c.a <= 0) return true;
    // Whole pixels: a glyph rasterised at its size and placed on the pixel grid is sharp.
    float x0 = std::round(pg.penX + g->xoff) + offset.x, y0 = std::round(pg.baseline + g->yoff) + offset.y;
    // Powers of two both: the same texels are sampled whatever height the atlas has grown to.
    const float invW = 1.f / float(atlas_.width()), invH = 1.f / float(atlas_.height());
    const float xs[2] = {x0, x0 + float(g->w)}, ys[2] = {y0, y0 + float(g->h)};
    const float us[2] = {float(g->x) * invW, float(g->x + g->w) * invW},
                vs[2] = {float(g->y) * invH, float(g->y + g->h) * invH};
    for (int k = 0; k < 4; ++k) {
        int ix = (k == 1 || k == 2), iy = k >= 2;
        vertices_.push_back({xs[ix], ys[iy], 0, 0, 0, 0, 0, us[ix], vs[iy], {c.r, c.g, c.b, c.a}, 1, 0});
    }
    return true;
}

void UiRenderer::DrawImage(const UiItem& item, Vec2 offset, const Color* override) {
    const Image& img = *item.image;
    const PixelRect& r = item.rect;
    PixelRect at{r.x + offset.x, r.y + offset.y, r.w, r.h};
    Color tinted{img.color.r * item.tint.r, img.color.g * item.tint.g, img.color.b * item.tint.b,
                 img.color.a * item.tint.a};
    Color c = override ? override->WithAlpha(override->a * img.color.a) : tinted;
    float border = img.border * item.scale;
    float shortSide = std::min(r.w, r.h);
    switch (img.picture) {
        case Picture::None:
        case Picture::Icon:
            break;
        case Picture::Rect:
            Shape(at, 0, c, border);
            break;
        case Picture::RoundedRect:
            Shape(at, img.cornerRadius * item.scale, c, border);
            break;
        case Picture::Pill:
            Shape(at, shortSide * 0.5f, c, border);
            break;
        case Picture::Circle:
            Shape({at.x + (r.w - shortSide) * 0.5f, at.y + (r.h - shortSide) * 0.5f, shortSide, shortSide},
                  shortSide * 0.5f, c, border);
            break;
    }
    if (!item.hasIcon) return;
    Color ic = override ? override->WithAlpha(override->a * img.color.a) : item.icon.color;
    Glyph(iconFont_, item.icon, offset, ic);
    if (img.slashed) {
        // The stroke of a switch that is off: a band of the face first, so that the stroke
        // stands clear of the glyph under it, then the stroke in the glyph's colour.
        float size = float(item.icon.pixelSize) * 0.8f;
        PixelRect box{at.x + (r.w - size) * 0.5f, at.y + (r.h - size) * 0.5f, size, size};
        float half = std::max(1.f, float(item.icon.pixelSize) * 0.045f);
        if (!override && item.inButton) Slash(box, half * 2.2f, item.buttonFace);
        Slash(box, half, ic);
    }
}

void UiRenderer::DrawText(const UiItem& item, Vec2 offset, const Color* override) {
    for (const PlacedGlyph& g : item.text->glyphs) {
        Color c = override ? override->WithAlpha(override->a * g.color.a) : g.color;
        if (!Glyph(textFont_, g, offset, c)) return;
    }
}

bool UiRenderer::Build(Engine& engine, Vec2 screen) {
    vertices_.clear();
    atlasFull_ = false;
    const int rows = atlas_.height();
    UiFonts fonts{&atlas_.Face(textFont_), &atlas_.Face(iconFont_)};
    for (const UiItem& item : layout_.Build(engine, screen, fonts)) {
        const Color* shadow = item.outline ? &item.outline->effectColor : nullptr;
        if (item.image) {
            if (shadow) DrawImage(item, item.shadowOffset, shadow);
            DrawImage(item, {}, nullptr);
        }
        if (item.text) {
            if (shadow) DrawText(item, item.shadowOffset, shadow);
            DrawText(item, {}, nullptr);
        }
    }
    // A glyph that made the atlas taller leaves the earlier ones' coordinates scaled for the old
    // height: the frame is laid out again, with every glyph already in place.
    return !atlasFull_ && atlas_.height() == rows;
}

int UiRenderer::Draw(Engine& engine, Vec2 screen) {
    Collect(engine, screen, false);
    Damage whole;
    whole.whole = true;
    return Render(whole);
}

void UiRenderer::Collect(Engine& engine, Vec2 screen, bool boxes) {
    if (!Build(engine, screen)) {
        // The atlas is full of sizes no longer drawn: start it again and lay the frame out anew.
        if (atlasFull_) atlas_.Clear();
        Build(engine, screen);
    }
    width_ = int(screen.x);
    height_ = int(screen.y);
    boxes_.clear();
    if (!boxes) return;
    for (size_t q = 0; q + 3 < vertices_.size(); q += 4) {
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        for (size_t k = q; k < q + 4; ++k) {
            // Laid out with y down; GL counts pixels from the bottom.
            const float y = screen.y - vertices_[k].y;
            minX = std::min(minX, vertices_[k].x), maxX = std::max(maxX, vertices_[k].x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        boxes_.push_back(PixelBox::Around(minX, minY, maxX, maxY, width_, height_));
    }
}

void UiRenderer::AddDamage(Damage& damage) const {
    // The atlas started again: the same coordinates may now hold other glyphs.
    if (!hasKept_ || keptWidth_ != width_ || keptHeight_ != height_ || keptAtlas_ != atlas_.generation()) {
        damage.whole = true;
        return;
    }
    damage.AddChanges(keptBoxes_.size(), keptBoxes_.data(), boxes_.size(), boxes_.data(), [&](size_t i, size_t j) {
        return std::memcmp(&keptVertices_[i * 4], &vertices_[j * 4], 4 * sizeof(Vertex)) == 0;
    });
}

int UiRenderer::Render(const Damage& damage) {
    verticesDrawn_ = 0;
    if (vertices_.empty() || (!damage.whole && damage.box.Empty())) return 0;
    // Every quad goes, the scissor keeps their pixels to the box: the interface's few hundred
    // quads cost next to nothing to set up.
    Submit({float(width_), float(height_)});
    verticesDrawn_ = long(vertices_.size());
    return 1;
}

void UiRenderer::Keep() {
    std::swap(vertices_, keptVertices_);
    std::swap(boxes_, keptBoxes_);
    keptWidth_ = width_;
    keptHeight_ = height_;
    keptAtlas_ = atlas_.generation();
    hasKept_ = true;
}

void UiRenderer::Prepare(Vec2 screen) {
    // One quad with no area: nothing is drawn, but the driver readies everything a frame's
    // draw needs (a software renderer compiles its code for the pipeline at the first draw).
    // It samples a stand-in for the atlas, the same in all but its size, so that the first
    // frame's glyphs go into the atlas at once instead of waiting for this draw to be done.
    GLuint standIn = 0;
    glGenTextures(1, &standIn);
    glBindTexture(GL_TEXTURE_2D, standIn);
    const uint8_t clear[4] = {0, 0, 0, 0};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 2, 2, 0, GL_RED, GL_UNSIGNED_BYTE, clear);
    SampleAsTheAtlas();
    std::swap(texture_, standIn);
    vertices_.assign(4, Vertex{});
    for (Vertex& v : vertices_) v.color[3] = 1;
    Submit(screen);
    vertices_.clear();
    std::swap(texture_, standIn);
    glDeleteTextures(1, &standIn);  // kept by the driver for as long as the draw needs it
}

void UiRenderer::Submit(Vec2 screen) {
    glBindTexture(GL_TEXTURE_2D, texture_);
    int first, last;
    atlas_.TakeDirty(first, last);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (atlas_.height() != textureRows_) {
        textureRows_ = atlas_.height();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_.width(), textureRows_, 0, GL_RED, GL_UNSIGNED_BYTE,
                     atlas_.pixels());
    } else if (last > first) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, atlas_.width(), last - first, GL_RED, GL_UNSIGNED_BYTE,
                        atlas_.pixels() + size_t(first) * size_t(atlas_.width()));
    }

    glBindVertexArray(vao_);
    size_t quads = vertices_.size() / 4;
    if (quads > quadCapacity_) {
        quadCapacity_ = std::max<size_t>(quads * 2, 1024);
        std::vector<GLuint> indices(quadCapacity_ * 6);
        for (size_t q = 0; q < quadCapacity_; ++q) {
            GLuint b = GLuint(q * 4);
            const GLuint idx[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            std::copy(idx, idx + 6, indices.begin() + std::ptrdiff_t(q * 6));
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)), indices.data(),
                     GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    size_t bytes = vertices_.size() * sizeof(Vertex);
    if (bytes > vboCapacity_) {
        vboCapacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboCapacity_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices_.data());

    glUseProgram(program_.id());
    glUniform2f(screenUniform_, screen.x, screen.y);
    glUniform1i(atlasUniform_, 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

bool UiRenderer::RestoreContext(std::string& error) {
    program_.Forget();
    vao_ = vbo_ = ibo_ = texture_ = 0;
    vboCapacity_ = quadCapacity_ = 0;
    hasKept_ = false;
    return MakeContextObjects(error, nullptr);
}
