#include "platform/gles/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"

namespace {

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec3 aShape;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aColor;
layout(location = 5) in float aMode;
uniform vec2 uScreen;
out vec2 vLocal;
out vec3 vShape;
out vec2 vUv;
out vec4 vColor;
out float vMode;
void main() {
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
    vLocal = aLocal;
    vShape = aShape;
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
}
)";

// Shapes are a rounded box's signed distance, anti-aliased over one pixel.
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 vLocal;
in vec3 vShape;
in vec2 vUv;
in vec4 vColor;
in float vMode;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float coverage;
    if (vMode < 0.5) {
        vec2 q = abs(vLocal) - (vShape.xy - vec2(vShape.z));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
        coverage = clamp(0.5 - d, 0.0, 1.0);
    } else {
        coverage = texture(uAtlas, vUv).r;
    }
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The next code point of UTF-8 text; malformed bytes come out one by one as themselves.
unsigned NextCodepoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
    if (extra == 0 || i + size_t(extra) >= s.size()) {
        ++i;
        return c;
    }
    unsigned cp = c & (0x3fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((cc & 0xc0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (cc & 0x3f);
    }
    i += size_t(extra) + 1;
    return cp;
}

}  // namespace

bool UiRenderer::Init(const std::string& textFont, const std::string& iconFont, std::string& error) {
    textFont_ = atlas_.Load(textFont, error);
    if (textFont_ < 0) return false;
    iconFont_ = atlas_.Load(iconFont, error);
    if (iconFont_ < 0) return false;
    if (!program_.Build(kVertex, kFragment, error)) return false;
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
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBindVertexArray(0);

    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_.size(), atlas_.size(), 0, GL_RED, GL_UNSIGNED_BYTE, atlas_.pixels());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    int first, last;
    atlas_.TakeDirty(first, last);
    vertices_.reserve(4096);
    return true;
}

void UiRenderer::Shape(const PixelRect& r, float radius, Color c) {
    if (c.a <= 0 || r.w <= 0 || r.h <= 0) return;
    float hw = r.w * 0.5f, hh = r.h * 0.5f;
    radius = std::clamp(radius, 0.f, std::min(hw, hh));
    const float xs[2] = {r.x, r.x + r.w}, ys[2] = {r.y, r.y + r.h};
    for (int k = 0; k < 4; ++k) {
        int ix = (k == 1 || k == 2), iy = k >= 2;
        vertices_.push_back(
            {xs[ix], ys[iy], ix ? hw : -hw, iy ? hh : -hh, hw, hh, radius, 0, 0, {c.r, c.g, c.b, c.a}, 0});
    }
}

bool UiRenderer::Glyph(int font, int pixelSize, unsigned codepoint, float penX, float baseline, Color c) {
    const FontAtlas::Glyph* g = atlas_.Get(font, pixelSize, codepoint);
    if (!g) {
        atlasFull_ = true;
        return false;
    }
    if (g->w == 0 || g->h == 0 || c.a <= 0) return true;
    // Whole pixels: a glyph rasterised at its size and placed on the pixel grid is sharp.
    float x0 = std::round(penX + g->xoff), y0 = std::round(baseline + g->yoff);
    float inv = 1.f / float(atlas_.size());
    const float xs[2] = {x0, x0 + float(g->w)}, ys[2] = {y0, y0 + float(g->h)};
    const float us[2] = {float(g->x) * inv, float(g->x + g->w) * inv},
                vs[2] = {float(g->y) * inv, float(g->y + g->h) * inv};
    for (int k = 0; k < 4; ++k) {
        int ix = (k == 1 || k == 2), iy = k >= 2;
        vertices_.push_back({xs[ix], ys[iy], 0, 0, 0, 0, 0, us[ix], vs[iy], {c.r, c.g, c.b, c.a}, 1});
    }
    return true;
}

bool UiRenderer::DrawIcon(unsigned codepoint, const PixelRect& r, float height, Color c) {
    int px = std::max(1, int(std::lround(height)));
    const FontAtlas::Glyph* g = atlas_.Get(iconFont_, px, codepoint);
    if (!g) {
        atlasFull_ = true;
        return false;
    }
    // Centred on its drawn box, so icons of any shape sit in the middle of their picture.
    float penX = r.x + r.w * 0.5f - (g->xoff + float(g->w) * 0.5f);
    float baseline = r.y + r.h * 0.5f - (g->yoff + float(g->h) * 0.5f);
    return Glyph(iconFont_, px, codepoint, penX, baseline, c);
}

void UiRenderer::DrawImage(const Image& img, const PixelRect& r, Color tint, Vec2 offset, const Color* override,
                           float scale) {
    PixelRect at{r.x + offset.x, r.y + offset.y, r.w, r.h};
    Color c = override ? override->WithAlpha(override->a * img.color.a) : Mul(img.color, tint);
    float shortSide = std::min(r.w, r.h);
    switch (img.picture) {
        case Picture::None:
        case Picture::Icon:
            break;
        case Picture::Rect:
            Shape(at, 0, c);
            break;
        case Picture::RoundedRect:
            Shape(at, img.cornerRadius * scale, c);
            break;
        case Picture::Pill:
            Shape(at, shortSide * 0.5f, c);
            break;
        case Picture::Circle:
            Shape({at.x + (r.w - shortSide) * 0.5f, at.y + (r.h - shortSide) * 0.5f, shortSide, shortSide},
                  shortSide * 0.5f, c);
            break;
    }
    if (img.icon != 0) {
        Color ic;
        if (override)
            ic = override->WithAlpha(override->a * img.color.a);
        else if (img.picture == Picture::Icon)
            ic = Mul(Mul(img.iconColor, img.color), tint);
        else
            ic = Mul(img.iconColor, tint).WithAlpha(img.iconColor.a * tint.a * img.color.a);
        DrawIcon(img.icon, at, r.h * img.iconScale, ic);
    }
}

void UiRenderer::DrawLabel(const Label& label, const PixelRect& r, Vec2 offset, const Color* override, float scale) {
    // Parsed once per change of the text, so that steady frames allocate nothing.
    if (parsed_.size() > 4096) parsed_.clear();
    ParsedText& cache = parsed_[&label];
    if (!cache.valid || cache.text != label.text || !(cache.color == label.color) || cache.size != label.fontSize) {
        cache.text = label.text;
        cache.color = label.color;
        cache.size = label.fontSize;
        cache.runs = ParseRichText(label.text, label.color, label.fontSize);
        cache.valid = true;
    }
    const std::vector<TextRun>& runs_ = cache.runs;
    if (runs_.empty()) return;
    // Lines: measure each, then place them centred as a block in the rectangle.
    struct Line {
        size_t first, last;
        float width, ascent, height;
    };
    Line lines[64];
    size_t lineCount = 0;
    auto startLine = [&](size_t i) {
        if (lineCount < std::size(lines)) lines[lineCount++] = {i, i, 0, 0, 0};
    };
    startLine(0);
    for (size_t i = 0; i < runs_.size(); ++i) {
        if (runs_[i].lineBreak && i > 0) {
            lines[lineCount - 1].last = i;
            startLine(i);
        }
        Line& line = lines[lineCount - 1];
        float px = std::round(runs_[i].size * scale);
        FontAtlas::Metrics m = atlas_.FontMetrics(textFont_, px);
        line.ascent = std::max(line.ascent, m.ascent);
        line.height = std::max(line.height, m.ascent - m.descent + m.lineGap);
        unsigned prev = 0;
        for (size_t k = 0; k < runs_[i].text.size();) {
            unsigned cp = NextCodepoint(runs_[i].text, k);
            if (prev) line.width += atlas_.Kerning(textFont_, px, prev, cp);
            line.width += atlas_.Advance(textFont_, px, cp);
            prev = cp;
        }
    }
    lines[lineCount - 1].last = runs_.size();
    float total = 0;
    for (size_t l = 0; l < lineCount; ++l) total += lines[l].height;
    float top = r.y + offset.y + (r.h - total) * 0.5f;
    for (size_t l = 0; l < lineCount; ++l) {
        const Line& line = lines[l];
        float penX = r.x + offset.x;
        if (label.align == TextAlign::Center) penX += (r.w - line.width) * 0.5f;
        if (label.align == TextAlign::Right) penX += r.w - line.width;
        float baseline = std::round(top + line.ascent);
        for (size_t i = line.first; i < line.last; ++i) {
            const TextRun& run = runs_[i];
            int px = std::max(1, int(std::lround(run.size * scale)));
            Color c = override ? override->WithAlpha(override->a * run.color.a) : run.color;
            unsigned prev = 0;
            for (size_t k = 0; k < run.text.size();) {
                unsigned cp = NextCodepoint(run.text, k);
                if (prev) penX += atlas_.Kerning(textFont_, float(px), prev, cp);
                if (!Glyph(textFont_, px, cp, penX, baseline, c)) return;
                penX += atlas_.Advance(textFont_, float(px), cp);
                prev = cp;
            }
        }
        top += line.height;
    }
}

void UiRenderer::Walk(const SceneObject& obj, const Canvas& canvas, const UiRect& parent, Vec2 screen) {
    if (!obj.activeSelf() || obj.IsDestroyed()) return;
    UiRect rect = parent;
    if (auto* rt = obj.GetComponent<RectTransform>()) rect = rt->Compute(parent);
    float s = canvas.ScaleFactor(screen);
    PixelRect px{rect.x * s, screen.y - (rect.y + rect.h) * s, rect.w * s, rect.h * s};
    const Outline* outline = obj.GetComponent<Outline>();
    if (outline && !outline->enabled) outline = nullptr;
    Vec2 shadowOffset = outline ? Vec2{outline->effectDistance.x * s, -outline->effectDistance.y * s} : Vec2{};
    if (auto* img = obj.GetComponent<Image>(); img && img->enabled) {
        Color tint{1, 1, 1, 1};
        if (auto* b = obj.GetComponent<Button>(); b && b->enabled && b->pressed && b->interactable)
            tint = b->pressedTint;
        if (outline) DrawImage(*img, px, tint, shadowOffset, &outline->effectColor, s);
        DrawImage(*img, px, tint, {}, nullptr, s);
    }
    if (auto* label = obj.GetComponent<Label>(); label && label->enabled && !label->text.empty()) {
        if (outline) DrawLabel(*label, px, shadowOffset, &outline->effectColor, s);
        DrawLabel(*label, px, {}, nullptr, s);
    }
    for (auto& ch : obj.children()) Walk(*ch, canvas, rect, screen);
}

bool UiRenderer::Build(Engine& engine, Vec2 screen) {
    vertices_.clear();
    atlasFull_ = false;
    canvases_.clear();
    for (auto& root : engine.roots())
        if (root->activeSelf() && !root->IsDestroyed() && root->GetComponent<Canvas>()) canvases_.push_back(root.get());
    // Sort order, equal orders as created; an insertion sort, since a stable sort takes heap memory.
    for (size_t i = 1; i < canvases_.size(); ++i)
        for (size_t k = i; k > 0 && canvases_[k]->GetComponent<Canvas>()->sortOrder <
                                        canvases_[k - 1]->GetComponent<Canvas>()->sortOrder;
             --k)
            std::swap(canvases_[k], canvases_[k - 1]);
    for (const SceneObject* root : canvases_) {
        const Canvas& canvas = *root->GetComponent<Canvas>();
        if (!canvas.enabled) continue;
        UiRect r = canvas.Rect(screen);
        for (auto& ch : root->children()) Walk(*ch, canvas, r, screen);
    }
    return !atlasFull_;
}

int UiRenderer::Draw(Engine& engine, Vec2 screen) {
    if (!Build(engine, screen)) {
        // The atlas is full of sizes no longer drawn: start it again and lay the frame out anew.
        atlas_.Clear();
        Build(engine, screen);
    }
    if (vertices_.empty()) return 0;

    glBindTexture(GL_TEXTURE_2D, texture_);
    int first, last;
    atlas_.TakeDirty(first, last);
    if (last > first) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, atlas_.size(), last - first, GL_RED, GL_UNSIGNED_BYTE,
                        atlas_.pixels() + size_t(first) * size_t(atlas_.size()));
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
    return 1;
}
