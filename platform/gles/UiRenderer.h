#pragma once

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gles/Damage.h"
#include "platform/gles/FontAtlas.h"
#include "platform/gles/GlProgram.h"
#include "platform/math/Math.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"

class Engine;

// Draws the canvases over the 3D scene as the interface's layout places them. Shapes are
// drawn analytically in the shader (sharp at any size), text and icons from glyphs rasterised
// at the size they appear. The whole interface is one draw call unless the glyph atlas has to
// start again.
class UiRenderer {
public:
    // The text font and the icon font read from their files: no context needed, so any thread
    // may read them. `error` names the first file that could not be read.
    struct Fonts {
        std::unique_ptr<Typeface> text, icon;
        std::string error;
    };
    static Fonts LoadFonts(const std::string& textFont, const std::string& iconFont);
    // Loads the text font and the icon font; false with the file named in `error`.
    // With a store, the program kept from an earlier run is taken from it (see ProgramStore).
    bool Init(const std::string& textFont, const std::string& iconFont, std::string& error,
              ProgramStore* store = nullptr);
    // The same with the fonts read already; false with their error.
    bool Init(Fonts fonts, std::string& error, ProgramStore* store = nullptr);
    int Draw(Engine& engine, Vec2 screen);
    // After the context was lost and a new one made: the program, the buffers and the glyph
    // atlas's texture (with every glyph rasterised so far) are made again in it, and the next
    // frame is drawn whole. What the lost context held is dropped without being deleted.
    bool RestoreContext(std::string& error);
    // A frame in steps, as the scene's renderer takes them (see SceneRenderer::Collect): lay
    // the interface out, add what differs from the frame kept last, draw it (the scissor keeps
    // to the damage's box), and keep it for the next frame's comparison.
    void Collect(Engine& engine, Vec2 screen, bool boxes);
    void AddDamage(Damage& damage) const;
    int Render(const Damage& damage);
    void Keep();
    // Draws nothing, in the state every frame draws in, so that the driver's work for the first
    // draw is done now rather than in the first frame. Once, after Init and before any Draw.
    void Prepare(Vec2 screen);
    // Vertices of the last frame's quads.
    long verticesDrawn() const { return verticesDrawn_; }

private:
    struct Vertex {
        float x, y;       // pixels, y down
        float lx, ly;     // position relative to the shape's centre, pixels
        float hw, hh, r;  // a shape's half size and corner radius, pixels; a stroke's half
                          // extent along x and y and half its width
        float u, v;       // atlas coordinates for glyphs
        float color[4];
        float mode;    // 0 shape, 1 glyph, 2 stroke
        float border;  // pixels: above 0 only a frame this wide of the shape shows
    };
    bool Build(Engine& engine, Vec2 screen);
    bool MakeContextObjects(std::string& error, ProgramStore* store);
    void Submit(Vec2 screen);  // the quads in vertices_, in one draw
    void DrawImage(const UiItem& item, Vec2 offset, const Color* override);
    void DrawText(const UiItem& item, Vec2 offset, const Color* override);
    void Shape(const PixelRect& r, float radius, Color c, float border = 0);
    void Slash(const PixelRect& r, float halfWidth, Color c);
    bool Glyph(int font, const PlacedGlyph& g, Vec2 offset, Color c);

    FontAtlas atlas_;
    int textFont_ = -1, iconFont_ = -1;
    bool atlasFull_ = false;
    int textureRows_ = 0;  // the height of the atlas's texture as last uploaded
    GlProgram program_;
    GLint screenUniform_ = -1, atlasUniform_ = -1;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, texture_ = 0;
    size_t vboCapacity_ = 0, quadCapacity_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<PixelBox> boxes_;  // of each quad in vertices_
    // The frame kept last, to compare the next one with: its quads, their boxes, and what
    // applies to all of them.
    std::vector<Vertex> keptVertices_;
    std::vector<PixelBox> keptBoxes_;
    int width_ = 0, height_ = 0, keptWidth_ = 0, keptHeight_ = 0, keptAtlas_ = -1;
    bool hasKept_ = false;
    long verticesDrawn_ = 0;
    UiLayout layout_;
};
