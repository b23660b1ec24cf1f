#pragma once

// The interface room, ui/: the toolkit (canvas, anchored rectangles, images, buttons, labels),
// fonts and text layout. It stands on the engine, and knows nothing of audio/ or services/.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"

// The user-interface toolkit: a canvas of reference size 1080 x 1920 canvas units scaled to
// the screen, rectangles anchored in their parents, images, buttons, rich-text labels and an
// outline. Canvas units have y up and (0, 0) at the bottom left of the canvas.

struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

class Canvas : public ComponentOf<Canvas> {
public:
    Vec2 referenceResolution{1080, 1920};
    // Above 0: on a screen wider than the reference's shape, the canvas needs only this many
    // units of height (and the reference's width), so that a landscape screen draws the
    // interface larger than the whole portrait reference would allow.
    float minimumHeight = 0;
    // Canvas units per pixel chosen so that the whole reference area fits in the safe area.
    float ScaleFactor(Vec2 screen) const;
    UiRect Rect(Vec2 screen) const;  // the screen's safe area (Engine::safeArea) in canvas units
    int sortOrder = 0;
};

class RectTransform : public ComponentOf<RectTransform> {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    // This rectangle within its parent's, in canvas units.
    UiRect Compute(const UiRect& parent) const;
    // Fills the parent.
    void Stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }
};

// Generated pictures: no image files ship with the game.
enum class Picture { None, Rect, RoundedRect, Circle, Pill, Icon };

// A picture as the scene refers to it: a generated shape, an optional icon glyph over it, and
// their colours. Themes and toggles swap sprites on images.
struct Sprite {
    Picture picture = Picture::RoundedRect;
    unsigned icon = 0;
    Color color{1, 1, 1, 1};
    Color iconColor{1, 1, 1, 1};
    std::string name;
    bool slashed = false;  // the icon struck through: a switch that is off
    bool operator==(const Sprite&) const = default;
};

class Image : public ComponentOf<Image> {
public:
    void SetSprite(const Sprite& s) {
        picture = s.picture;
        icon = s.icon;
        color = s.color;
        iconColor = s.iconColor;
        slashed = s.slashed;
        sprite = s.name;
    }
    std::string sprite;  // the name of the sprite shown, for tools and tests
    Color color{1, 1, 1, 1};
    Picture picture = Picture::Rect;
    float cornerRadius = 40;      // canvas units, for RoundedRect
    unsigned icon = 0;            // icon-font code point, for Icon
    float iconScale = 0.7f;       // icon glyph height relative to the rectangle
    Color iconColor{1, 1, 1, 1};  // the glyph drawn over the picture when icon is set
    bool slashed = false;         // a stroke across the icon, cut out of what lies under it
    float border = 0;             // canvas units; above 0 the shape is a frame this wide
    bool raycastTarget = true;
};

class Outline : public ComponentOf<Outline> {
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{3, -3};
};

enum class TextAlign { Left, Center, Right };

class Label : public ComponentOf<Label> {
public:
    std::string text;
    float fontSize = 60;
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    // Text too big for the rectangle shrinks, as far as this part of its size, then wraps at
    // spaces; only text that fits in no way shrinks further.
    float minScale = 0.6f;
    // Instead of wrapping, text still too wide at its smallest size is cut at a letter and ends
    // in "…": one line of a column, such as a player's name.
    bool cutToFit = false;
    bool raycastTarget = false;
    // False: the text is shown as it is, tags and all (a player's name, a server's text), so
    // that what it holds cannot restyle the label. Line breaks still break lines.
    bool richText = true;
};

// Lays its children out in a row centred as a group: an icon as wide as its glyph draws, a
// label as wide as its text, `spacing` between them and at least `padding` at the sides. The
// label gets what room the row has left and fits itself into it.
class ContentRow : public ComponentOf<ContentRow> {
public:
    float padding = 40;  // canvas units
    float spacing = 24;
};

// One run of text with one look, as the rich-text tags give it.
struct TextRun {
    std::string text;
    Color color;
    float size;
    bool lineBreak = false;  // a line break comes before this run
    bool tagColor = false;   // the colour is a tag's; otherwise it is the base colour, which may change
};
// Splits rich text at its tags: <color=NAME>, <color=#RRGGBB>, <color=#RRGGBBAA>, <size=N>,
// their closing tags, and line breaks ("\n" or <br>). Unknown tags stay as text, and so does
// everything between <noparse> and </noparse>.
std::vector<TextRun> ParseRichText(const std::string& text, Color baseColor, float baseSize);
// The same into `out`, reusing the runs it holds and their strings' memory.
void ParseRichText(const std::string& text, Color baseColor, float baseSize, std::vector<TextRun>& out);
// Plain text into `out` the same way: no tag is read, only line breaks ("\n").
void ParsePlainText(const std::string& text, Color baseColor, float baseSize, std::vector<TextRun>& out);
// The text without its tags.
std::string PlainText(const std::string& richText);
// Text to put inside rich text so that it shows as it is: no '<' of it opens a tag.
std::string RichTextLiteral(std::string_view plain);
// Outside text as a label shows it: at most `maxCharacters` characters (code points), then "…"
// when there was more, and every control character (a line break, an escape) a space. Only
// what is kept is looked at, so a huge text costs no more than a short one.
std::string ShownText(std::string_view text, size_t maxCharacters);

class Button : public ComponentOf<Button> {
public:
    std::vector<std::function<void()>> onClick;
    bool interactable = true;
    bool pressed = false;  // held down with the pointer over it
    Color pressedTint{0.82f, 0.82f, 0.82f, 1};
    void AddListener(std::function<void()> f) { onClick.push_back(std::move(f)); }
    void Click() {
        auto listeners = onClick;  // a handler may change the list
        for (auto& f : listeners) f();
    }
};

// Finds what the pointer meets on the canvases: the topmost element that takes the pointer,
// and the button it belongs to (or none).
struct UiHit {
    SceneObject* element = nullptr;
    Button* button = nullptr;
};
class Engine;
UiHit UiRaycast(Engine& engine, Vec2 pixel);
// The rectangle of an object of a canvas, in canvas units; false when it is on no canvas.
bool UiRectOf(const SceneObject& obj, Vec2 screen, UiRect& out);
// Canvas units to pixels (y down) and back.
Vec2 CanvasToPixel(const Canvas& canvas, Vec2 p, Vec2 screen);
Vec2 PixelToCanvas(const Canvas& canvas, Vec2 pixel, Vec2 screen);
