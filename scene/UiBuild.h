#pragma once

#include <string>

#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"
#include "scene/Palette.h"

// The scene's kit for its interface: every builder places its objects the same way, a
// rectangle anchored at one point of its parent (or stretched between two), at a position and
// size in canvas units, and dresses them with these few parts.

// A rectangle anchored at one point of its parent.
inline SceneObject* AnchoredRect(Engine& e, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                                 Vec2 size) {
    SceneObject* o = e.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

// A rectangle between two anchors of its parent, `size` added to the span between them.
SceneObject* StretchedRect(Engine& e, SceneObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                           Vec2 pos, Vec2 size);
// A rectangle that covers its parent.
SceneObject* Fill(Engine& e, SceneObject* parent, const std::string& name);
// The sprite drawn on the object; `takesPointer`: the picture catches presses.
Image* Paint(SceneObject* o, const Sprite& sprite, bool takesPointer = true);
// The same in `color`, whatever colour the sprite has of its own.
Image* Paint(SceneObject* o, const Sprite& sprite, Color color, bool takesPointer = true);
// Text on the object, `size` units high, read for tags.
Label* AddLabel(SceneObject* o, const std::string& text, float size, Color color);
// Text from outside the game on the object (a player's name, a date, a service's message):
// shown as it is, never read as tags.
Label* AddPlainLabel(SceneObject* o, const std::string& text, float size, Color color);

constexpr Vec2 kCentre{0.5f, 0.5f};

// A screen of its own over the canvas: `sprite` in `color` stretched over all of it, taking the
// presses meant for what lies under it.
SceneObject* Cover(Engine& e, SceneObject* canvas, const std::string& name, const Sprite& sprite, Color color);

// A line of text centred on `pos`, one and a half lines of its size tall and `width` wide.
Label* MakeLabel(Engine& e, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, float size,
                 const std::string& text, Color color = Palette::text, float width = 900);

// A button: its shape picture on the object, the icon on its first child and, on wide
// buttons, a caption beside the icon.
SceneObject* MakeButton(Engine& e, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                        const Sprite& shape, const Sprite& icon, Color ink, const std::string& caption = "");

// A button of words alone: `shape` in `face`, and the caption centred on it, `captionShare` of
// the button's height, in a box `captionInset` narrower than the button.
Button* MakeTextButton(Engine& e, SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size,
                       const Sprite& shape, Color face, const std::string& caption, Color ink, float captionShare,
                       float captionInset = 0);
