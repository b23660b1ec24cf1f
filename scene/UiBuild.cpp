/*
 * Builds the interface's objects in layers: a placing function creates an object with a
 * RectTransform, then Paint or AddLabel puts a picture or text on it, and the button makers
 * combine the two. Nothing is kept between calls; each call adds its object under the parent it is
 * given. Components are added in the order the calls run, and children in the order they are made.
 */
#include "scene/UiBuild.h"

// With the anchors apart, `size` is a difference rather than a size: anchors 0 and 1 across a
// parent 1000 wide with size.x -40 give a rectangle 960 wide.
SceneObject* StretchedRect(Engine& e, SceneObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                           Vec2 pos, Vec2 size) {
    SceneObject* o = e.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

SceneObject* Fill(Engine& e, SceneObject* parent, const std::string& name) {
    return StretchedRect(e, parent, name, {0, 0}, {1, 1}, {0, 0}, {0, 0});
}

Image* Paint(SceneObject* o, const Sprite& sprite, bool takesPointer) {
    auto* img = o->AddComponent<Image>();
    img->SetSprite(sprite);
    img->raycastTarget = takesPointer;
    return img;
}

// The colour is set after the sprite, so it has the last word whatever the sprite brings.
Image* Paint(SceneObject* o, const Sprite& sprite, Color color, bool takesPointer) {
    Image* img = Paint(o, sprite, takesPointer);
    img->color = color;
    return img;
}

SceneObject* Cover(Engine& e, SceneObject* canvas, const std::string& name, const Sprite& sprite, Color color) {
    SceneObject* o = e.CreateObject(name, canvas);
    o->AddComponent<RectTransform>()->Stretch();
    Paint(o, sprite, color);
    return o;
}

Label* AddLabel(SceneObject* o, const std::string& text, float size, Color color) {
    auto* l = o->AddComponent<Label>();
    l->text = text;
    l->fontSize = size;
    l->color = color;
    return l;
}

Label* AddPlainLabel(SceneObject* o, const std::string& text, float size, Color color) {
    Label* l = AddLabel(o, text, size, color);
    l->richText = false;
    return l;
}

// The box is 1.4 times the text size high: size 50 gives 70.
Label* MakeLabel(Engine& e, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, float size,
                 const std::string& text, Color color, float width) {
    return AddLabel(AnchoredRect(e, parent, name, anchor, pos, {width, size * 1.4f}), text, size, color);
}

// The icon is made before the caption, which keeps it the first child. It takes no pointer, so
// presses on it are left to the shape painted on the button's own object.
SceneObject* MakeButton(Engine& e, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                        const Sprite& shape, const Sprite& icon, Color ink, const std::string& caption) {
    SceneObject* b = AnchoredRect(e, parent, name, anchor, pos, size);
    Paint(b, shape);
    b->AddComponent<Button>();
    if (caption.empty()) {
        // A glyph picture's colour tints its glyph: white leaves the ink as it is.
        Image* glyph = Paint(Fill(e, b, "Icon"), icon, false);
        glyph->color = Color{1, 1, 1, 1};
        glyph->iconColor = ink;
        glyph->iconScale = 0.55f;
    } else {
        // Icon and caption side by side, measured and centred together, clear of the rounded ends.
        float h = size.y;
        // All measures follow the height: a button 100 high gets padding 32, spacing 14, a 100 by
        // 100 icon box and a caption of size 36.
        auto* row = b->AddComponent<ContentRow>();
        row->padding = h * 0.32f;
        row->spacing = h * 0.14f;
        Image* glyph = Paint(AnchoredRect(e, b, "Icon", kCentre, {0, 0}, {h, h}), icon, false);
        glyph->color = Color{1, 1, 1, 1};
        glyph->iconColor = ink;
        glyph->iconScale = 0.5f;
        MakeLabel(e, b, "Text", kCentre, {0, 0}, h * 0.36f, caption, ink, size.x);
    }
    return b;
}

Button* MakeTextButton(Engine& e, SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size,
                       const Sprite& shape, Color face, const std::string& caption, Color ink, float captionShare,
                       float captionInset) {
    SceneObject* b = AnchoredRect(e, parent, name, kCentre, pos, size);
    Paint(b, shape, face);
    // The box stays centred, so an inset of 40 leaves 20 free on either side.
    SceneObject* text = AnchoredRect(e, b, "Text", kCentre, {0, 0}, {size.x - captionInset, size.y});
    AddPlainLabel(text, caption, size.y * captionShare, ink)->align = TextAlign::Center;
    return b->AddComponent<Button>();
}
