#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/TextLayout.h"
#include "platform/ui/Typeface.h"
#include "platform/ui/Ui.h"

class Engine;
class SceneObject;

// The fonts the interface is measured and drawn with.
struct UiFonts {
    // The shipped font files, under the asset directory.
    static constexpr const char* kTextFile = "fonts/Comfortaa-Bold.ttf";
    static constexpr const char* kIconFile = "fonts/MaterialIcons-Regular.ttf";
    const Typeface* text = nullptr;
    const Typeface* icon = nullptr;
};

// One thing of a canvas as it is drawn: where, its picture, its icon and its text.
struct UiItem {
    const SceneObject* object = nullptr;
    PixelRect rect;   // pixels, y down
    float scale = 1;  // pixels per canvas unit
    const Image* image = nullptr;
    Color tint{1, 1, 1, 1};  // a pressed button's
    const Outline* outline = nullptr;
    Vec2 shadowOffset;  // the outline's, in pixels
    bool hasIcon = false;
    PlacedGlyph icon;  // the image's icon glyph, in the colour it is drawn with
    const Label* label = nullptr;
    const TextLayout* text = nullptr;
    bool inButton = false;  // on a button: its face's rectangle and colour follow
    PixelRect buttonRect;
    Color buttonFace;
};

// Lays out the canvases as the renderer draws them: every active root object with a canvas,
// in sort order, depth first with children after their parents. Rows of icon and caption are
// centred as a group, labels are fitted to their rectangles. Each label keeps its parsed text
// and its layout from frame to frame: a label that moves or fades is laid out again or
// recoloured in the memory it already has, so that only a change of its text allocates.
class UiLayout {
public:
    const std::vector<UiItem>& Build(Engine& engine, Vec2 screen, const UiFonts& fonts);
    const std::vector<UiItem>& items() const { return items_; }

private:
    struct Frame {
        const Canvas* canvas;
        Vec2 screen;
        const UiFonts* fonts;
    };
    struct Face {
        bool inButton = false;
        PixelRect rect;
        Color color;
    };
    void Walk(const SceneObject& obj, const Frame& f, const UiRect& parent, const UiRect* placed, Face face);
    // `measure`: the row's first look at its caption, kept apart from where it is drawn.
    const TextLayout& Text(const Label& label, const PixelRect& rect, float scale, TextAlign align,
                           const Typeface& face, bool measure = false);

    struct Cached {
        std::string text;
        Color color;
        float size = 0, minScale = 0, scale = 0;
        bool richText = true, cut = false;
        TextAlign align = TextAlign::Center;
        PixelRect rect;
        std::vector<TextRun> runs;
        TextLayout layout;
    };
    std::unordered_map<uintptr_t, Cached> cache_;
    std::vector<UiItem> items_;
    std::vector<const SceneObject*> canvases_;
    std::vector<UiRect> rowRects_;
};
