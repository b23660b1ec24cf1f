/*
 * Turns the scene's canvases into a flat list of items in drawing order, each with its pixel
 * rectangle, colours, icon and laid-out text. Build gathers and sorts the canvases, Walk descends
 * each one and appends an object before its children, and Text supplies label layouts from a cache
 * that outlives the frame. Items point into the scene and into that cache, so the list holds only
 * until the next Build or until the objects it names go away. Rows are measured in one pass over
 * their children and placed in a second before anything in them is walked.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"

namespace {

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

PixelRect ToPixels(const UiRect& r, float s, Vec2 screen) {
    // The top edge is the canvas rectangle's y + h, flipped: at scale 1 on a screen 1920 high, y
    // 100 and h 200 give a pixel y of 1620.
    return {r.x * s, screen.y - (r.y + r.h) * s, r.w * s, r.h * s};
}

// An image whose picture is its icon alone: the row measures it by its glyph.
bool IsIcon(const SceneObject& o) {
    auto* img = o.GetComponent<Image>();
    return img && img->enabled() && img->icon != 0 && (img->picture == Picture::Icon || img->picture == Picture::None);
}

// An empty label counts as none: it makes no item for its text and takes no place in a row.
const Label* TextOf(const SceneObject& o) {
    auto* l = o.GetComponent<Label>();
    return l && l->enabled() && !l->text.empty() ? l : nullptr;
}

}  // namespace

const TextLayout& UiLayout::Text(const Label& label, const PixelRect& rect, float scale, TextAlign align,
                                 const Typeface& face, bool measure) {
    // Doubling the address frees the lowest bit to tell the measuring layout from the drawn one.
    // The two usually have different rectangles, and in one shared entry they would force each
    // other to be laid out again every frame.
    Cached& c = cache_[reinterpret_cast<uintptr_t>(&label) * 2 + (measure ? 1 : 0)];
    // The text is parsed again only when it or its size changed, and laid out again when where
    // or how big it stands changed too; a colour alone (a fading label) only recolours it.
    bool parse = c.size <= 0 || c.text != label.text || c.size != label.fontSize || c.richText != label.richText;
    bool place = parse || c.minScale != label.minScale || c.cut != label.cutToFit || c.scale != scale || c.align != align || c.rect.x != rect.x ||
                 c.rect.y != rect.y || c.rect.w != rect.w || c.rect.h != rect.h;
    if (parse) {
        if (label.richText)
            ParseRichText(label.text, label.color, label.fontSize, c.runs);
        else
            ParsePlainText(label.text, label.color, label.fontSize, c.runs);
        c.richText = label.richText;
        c.text = label.text;
        c.size = label.fontSize;
        c.color = label.color;
    }
    // Comes before the placing below, which reads the runs and must find the new colour in them.
    // Runs coloured by a tag keep theirs.
    if (!(c.color == label.color)) {
        for (TextRun& run : c.runs)
            if (!run.tagColor) run.color = label.color;
        RecolorText(c.layout, label.color);
        c.color = label.color;
    }
    if (place) {
        c.minScale = label.minScale;
        c.cut = label.cutToFit;
        c.scale = scale;
        c.align = align;
        c.rect = rect;
        LayOutText(face, c.runs, rect, scale, align, label.minScale, c.layout, label.cutToFit);
    }
    return c.layout;
}

// `placed` is a rectangle a row has already worked out, used instead of the object's own
// RectTransform. `face` is passed by value, so a button's face reaches its descendants but not its
// siblings.
void UiLayout::Walk(const SceneObject& obj, const Frame& f, const UiRect& parent, const UiRect* placed, Face face) {
    if (!obj.activeSelf() || obj.IsDestroyed()) return;
    UiRect rect = parent;
    if (placed)
        rect = *placed;
    else if (auto* rt = obj.GetComponent<RectTransform>())
        rect = rt->Compute(parent);
    const float s = f.canvas->ScaleFactor(f.screen);
    const PixelRect px = ToPixels(rect, s, f.screen);

    UiItem item;
    item.object = &obj;
    item.rect = px;
    item.scale = s;
    if (auto* b = obj.GetComponent<Button>(); b && b->enabled()) {
        // The tint stays on the button's own item; descendants see it only through the face
        // colour.
        if (b->pressed && b->interactable) item.tint = b->pressedTint;
        face.inButton = true;
        face.rect = px;
        // Without an enabled image of its own, the button keeps the face colour handed down to it.
        if (auto* img = obj.GetComponent<Image>(); img && img->enabled()) face.color = Mul(img->color, item.tint);
    }
    item.inButton = face.inButton;
    item.buttonRect = face.rect;
    item.buttonFace = face.color;
    if (auto* o = obj.GetComponent<Outline>(); o && o->enabled()) {
        item.outline = o;
        // The distance has y up and pixels have y down, hence the sign: {3, -3} at scale 0.5
        // becomes {1.5, 1.5}, right and down.
        item.shadowOffset = {o->effectDistance.x * s, -o->effectDistance.y * s};
    }
    if (auto* img = obj.GetComponent<Image>(); img && img->enabled()) {
        item.image = img;
        if (img->icon != 0 && f.fonts->icon) {
            // When the icon is the whole picture, the image's colour multiplies it. Over another
            // shape the image gives only its alpha, so a white icon on a half-transparent blue
            // shape stays white and fades with it.
            Color ic = img->picture == Picture::Icon
                           ? Mul(Mul(img->iconColor, img->color), item.tint)
                           : Mul(img->iconColor, item.tint).WithAlpha(img->iconColor.a * item.tint.a * img->color.a);
            item.hasIcon = true;
            item.icon = PlaceIcon(*f.fonts->icon, img->icon, px, px.h * img->iconScale, ic);
        }
    }
    if (const Label* label = TextOf(obj); label && f.fonts->text) {
        item.label = label;
        // A row's rectangle begins where the text should begin, so the label's own alignment would
        // shift it.
        TextAlign align = placed ? TextAlign::Left : label->align;
        // An unordered_map keeps its elements in place when others are added, so this pointer
        // survives the labels still to come.
        item.text = &Text(*label, px, s, align, *f.fonts->text);
    }
    if (item.image || item.label) items_.push_back(item);

    auto* row = obj.GetComponent<ContentRow>();
    if (!row || !row->enabled()) {
        for (auto& ch : obj.children()) Walk(*ch, f, rect, nullptr, face);
        return;
    }
    // The row: measure the icons and the text, then place them side by side, centred.
    const size_t start = rowRects_.size();
    // rowRects_ works as a stack shared by nested rows: this row owns the entries from `start` on.
    float used = 0;
    int parts = 0;
    const SceneObject* caption = nullptr;
    UiRect captionRect;
    for (auto& ch : obj.children()) {
        UiRect cr = rect;
        if (auto* rt = ch->GetComponent<RectTransform>()) cr = rt->Compute(rect);
        // Pushed even for children skipped below, so that the index stays in step with the
        // children in the later passes.
        rowRects_.push_back(cr);
        if (!ch->activeSelf() || ch->IsDestroyed()) continue;
        if (IsIcon(*ch) && f.fonts->icon) {
            auto* img = ch->GetComponent<Image>();
            // Measured at a whole pixel size of at least 1, then turned back into canvas units: 80
            // units at scale 0.5 and iconScale 0.7 are 28 pixels.
            Typeface::Box b =
                f.fonts->icon->GlyphBox(std::max(1, int(std::lround(cr.h * s * img->iconScale))), img->icon);
            rowRects_.back().w = float(b.Width()) / s;
            used += rowRects_.back().w;
            ++parts;
        } else if (TextOf(*ch) && !caption) {
            // Only the first label with text is the caption; later ones keep their own rectangles
            // and take no room in the row.
            caption = ch.get();
            captionRect = cr;
            ++parts;
        }
    }
    float inner = rect.w - 2 * row->padding;
    float captionWidth = 0;
    if (caption) {
        // The caption is first given all the room the icons leave. In a row 600 wide with padding
        // 40, spacing 24 and an icon of 60, it starts at 124 and gets 520 - 84 = 436.
        captionRect.x = rect.x + row->padding + used + (parts > 1 ? row->spacing * float(parts - 1) : 0);
        captionRect.w = std::max(0.f, inner - (captionRect.x - rect.x - row->padding));
        const TextLayout& t =
            Text(*TextOf(*caption), ToPixels(captionRect, s, f.screen), s, TextAlign::Left, *f.fonts->text, true);
        captionWidth = t.ink.w / s;
        used += captionWidth;
    }
    float group = used + (parts > 1 ? row->spacing * float(parts - 1) : 0);
    // If that caption measures 200, the group is 60 + 200 + 24 = 284 and starts at 158; the icon
    // stands there and the caption at 242.
    float x = rect.x + (rect.w - group) * 0.5f;
    size_t i = start;
    for (auto& ch : obj.children()) {
        UiRect& cr = rowRects_[i++];
        if (!ch->activeSelf() || ch->IsDestroyed()) continue;
        if (ch.get() == caption) {
            // From where the text starts to the row's inner edge: the text keeps its measure.
            cr = captionRect;
            // In the same example this is max(200, 600 - 40 - 242) = 318.
            cr.w = std::max(captionWidth, rect.x + rect.w - row->padding - x);
            cr.x = x;
            x += captionWidth + row->spacing;
        } else if (IsIcon(*ch)) {
            cr.x = x;
            x += cr.w + row->spacing;
        }
    }
    i = start;
    for (auto& ch : obj.children()) {
        // A copy, since a row nested in the child may grow rowRects_ and move its storage.
        UiRect cr = rowRects_[i++];
        Walk(*ch, f, rect, &cr, face);
    }
    rowRects_.resize(start);
}

const std::vector<UiItem>& UiLayout::Build(Engine& engine, Vec2 screen, const UiFonts& fonts) {
    items_.clear();
    canvases_.clear();
    // Entries are not removed when their labels go, so the cache is emptied once it grows large.
    // It has to happen before the walk, while no new item points into it.
    if (cache_.size() > 4096) cache_.clear();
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
        if (!canvas.enabled()) continue;
        Frame f{&canvas, screen, &fonts};
        UiRect r = canvas.Rect(screen);
        PixelRect whole = ToPixels(r, canvas.ScaleFactor(screen), screen);
        // The walk starts at the root's children, so an image or label on the canvas object itself
        // is not drawn. Outside any button, buttonRect is the whole canvas rectangle.
        for (auto& ch : root->children()) Walk(*ch, f, r, nullptr, {false, whole, {}});
    }
    return items_;
}
