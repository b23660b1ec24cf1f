#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/Ui.h"
#include "platform/gles/FontAtlas.h"
#include "platform/gles/GlProgram.h"

class Engine;
class SceneObject;

// Draws the canvases over the 3D scene: every root object with a canvas, in sort order, depth
// first with children after their parents. Shapes are drawn analytically in the shader (sharp
// at any size), text and icons from glyphs rasterised at the size they appear. The whole
// interface is one draw call unless the glyph atlas has to start again.
class UiRenderer {
public:
    // Loads the text font and the icon font; false with the file named in `error`.
    bool Init(const std::string& textFont, const std::string& iconFont, std::string& error);
    int Draw(Engine& engine, Vec2 screen);
    // Vertices of the last frame's quads.
    long verticesDrawn() const { return long(vertices_.size()); }

private:
    struct Vertex {
        float x, y;       // pixels, y down
        float lx, ly;     // position relative to the shape's centre, pixels
        float hw, hh, r;  // the shape's half size and corner radius, pixels
        float u, v;       // atlas coordinates for glyphs
        float color[4];
        float mode;  // 0 shape, 1 glyph
    };
    struct PixelRect {
        float x, y, w, h;  // y down
    };
    bool Build(Engine& engine, Vec2 screen);
    void Walk(const SceneObject& obj, const Canvas& canvas, const UiRect& parent, Vec2 screen);
    void DrawImage(const Image& img, const PixelRect& r, Color tint, Vec2 offset, const Color* override, float scale);
    void DrawLabel(const Label& label, const PixelRect& r, Vec2 offset, const Color* override, float scale);
    void Shape(const PixelRect& r, float radius, Color c);
    bool Glyph(int font, int pixelSize, unsigned codepoint, float penX, float baseline, Color c);
    bool DrawIcon(unsigned codepoint, const PixelRect& r, float height, Color c);

    FontAtlas atlas_;
    int textFont_ = -1, iconFont_ = -1;
    bool atlasFull_ = false;
    GlProgram program_;
    GLint screenUniform_ = -1, atlasUniform_ = -1;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, texture_ = 0;
    size_t vboCapacity_ = 0, quadCapacity_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<const SceneObject*> canvases_;
    struct ParsedText {
        bool valid = false;
        std::string text;
        Color color;
        float size = 0;
        std::vector<TextRun> runs;
    };
    std::unordered_map<const Label*, ParsedText> parsed_;
};
