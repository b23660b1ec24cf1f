/*
 * Turns a canvas of reference units into screen pixels, finds what the pointer meets, and splits
 * label text into styled runs. Geometry starts at the safe area: its size fixes the scale, the
 * scale gives the canvas rectangle, and each RectTransform is then resolved inside its parent's
 * rectangle on the way down. Pointer lookup takes the opposite road for the point, from pixels to
 * canvas units, and descends the same rectangles in drawing order so that the last match wins. The
 * text functions share no state with this; they write into runs owned by the caller, whose memory
 * they use again.
 */
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/engine/Engine.h"

namespace {
// The screen's safe area, in pixels from its bottom left: all of it unless the engine knows of
// insets that leave room for anything.
UiRect SafeArea(const Canvas& canvas, Vec2 screen) {
    // Insets are used only when they leave at least half the screen in both directions. On 1080 x
    // 1920 with 100 at the top and 60 at the bottom the result is {0, 60, 1080, 1760}: y counts
    // from the bottom, so the bottom inset becomes the origin.
    Engine::Insets in = canvas.HasOwner() ? canvas.engine().safeArea : Engine::Insets{};
    float w = screen.x - in.left - in.right, h = screen.y - in.top - in.bottom;
    if (w < screen.x * 0.5f || h < screen.y * 0.5f) return {0, 0, screen.x, screen.y};
    return {in.left, in.bottom, w, h};
}
}  // namespace

// Gives pixels per canvas unit. A 1920 x 1080 screen without insets fits the 1080 x 1920 reference
// at min(1.78, 0.56) = 0.56; with minimumHeight 1080 the second candidate is min(1.78, 1) = 1, and
// the larger one wins. The width limit is in both candidates, so the reference width fits either
// way.
float Canvas::ScaleFactor(Vec2 screen) const {
    UiRect safe = SafeArea(*this, screen);
    const float fit = std::min(safe.w / referenceResolution.x, safe.h / referenceResolution.y);
    if (minimumHeight <= 0) return fit;
    return std::max(fit, std::min(safe.w / referenceResolution.x, safe.h / minimumHeight));
}

// The looser axis comes out larger than the reference: a 1080 x 2400 screen has scale 1 and a
// canvas 2400 units high. The origin holds the insets, so canvas coordinates still count from the
// screen's corner.
UiRect Canvas::Rect(Vec2 screen) const {
    float s = ScaleFactor(screen);
    UiRect safe = SafeArea(*this, screen);
    return {safe.x / s, safe.y / s, safe.w / s, safe.h / s};
}

// The size is the span between the anchors plus sizeDelta, so equal anchors make sizeDelta the
// whole size and stretched ones make it a margin. With the default anchors and pivot and 100 x 100
// in a 1080 x 1920 parent, the reference point is (540, 960) and the corner lands at (490, 910).
UiRect RectTransform::Compute(const UiRect& parent) const {
    float ax0 = parent.x + parent.w * anchorMin.x, ax1 = parent.x + parent.w * anchorMax.x;
    float ay0 = parent.y + parent.h * anchorMin.y, ay1 = parent.y + parent.h * anchorMax.y;
    float w = (ax1 - ax0) + sizeDelta.x, h = (ay1 - ay0) + sizeDelta.y;
    float refX = ax0 + (ax1 - ax0) * pivot.x, refY = ay0 + (ay1 - ay0) * pivot.y;
    return {refX + anchoredPosition.x - w * pivot.x, refY + anchoredPosition.y - h * pivot.y, w, h};
}

Vec2 CanvasToPixel(const Canvas& canvas, Vec2 p, Vec2 screen) {
    float s = canvas.ScaleFactor(screen);
    // The flip uses the full screen height, not the safe area's, because the inset is already part
    // of the canvas coordinates.
    return {p.x * s, screen.y - p.y * s};
}

Vec2 PixelToCanvas(const Canvas& canvas, Vec2 pixel, Vec2 screen) {
    float s = canvas.ScaleFactor(screen);
    return {pixel.x / s, (screen.y - pixel.y) / s};
}

// Climbs to the nearest canvas, then applies the rectangles from the outermost down, since each
// needs its parent's result. The canvas object itself is not in the chain, so a RectTransform on
// it has no effect here. `out` is left untouched on failure.
bool UiRectOf(const SceneObject& obj, Vec2 screen, UiRect& out) {
    std::vector<const SceneObject*> chain;
    const Canvas* canvas = nullptr;
    for (const SceneObject* o = &obj; o; o = o->parent()) {
        if ((canvas = o->GetComponent<Canvas>())) break;
        chain.push_back(o);
    }
    if (!canvas) return false;
    UiRect r = canvas->Rect(screen);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto* rt = (*it)->GetComponent<RectTransform>()) r = rt->Compute(r);
    out = r;
    return true;
}

namespace {
// Each match overwrites the one before, so after the whole walk `hit` holds the element drawn
// last. An inactive or destroyed object takes its whole subtree out.
void Walk(SceneObject& o, const UiRect& parentRect, Vec2 point, UiHit& hit) {
    if (!o.activeSelf() || o.IsDestroyed()) return;
    UiRect r = parentRect;
    if (auto* rt = o.GetComponent<RectTransform>()) r = rt->Compute(parentRect);
    auto* img = o.GetComponent<Image>();
    auto* label = o.GetComponent<Label>();
    bool takes = (img && img->enabled() && img->raycastTarget) || (label && label->enabled() && label->raycastTarget);
    if (takes && r.Contains(point)) {
        hit.element = &o;
        // Cleared first, or an element without a button drawn over one would keep the button found
        // below it.
        hit.button = nullptr;
        for (SceneObject* p = &o; p && !p->GetComponent<Canvas>(); p = p->parent()) {
            // The nearest enabled button ends the search even when it is not interactable, so a
            // press on it does not reach a button further out. Disabled buttons are passed over.
            if (auto* b = p->GetComponent<Button>(); b && b->enabled()) {
                if (b->interactable) hit.button = b;
                break;
            }
        }
    }
    for (auto& ch : o.children()) Walk(*ch, r, point, hit);  // later children draw on top
}
}  // namespace

UiHit UiRaycast(Engine& engine, Vec2 pixel) {
    Vec2 screen = engine.ScreenSize();
    std::vector<std::pair<const Canvas*, SceneObject*>> canvases;
    for (auto& root : engine.roots())
        if (auto* c = root->GetComponent<Canvas>(); c && root->ActiveInHierarchy()) canvases.push_back({c, root.get()});
    // Ascending order lets the highest sortOrder overwrite the others; the stable sort keeps equal
    // orders as the roots stand. Orders 0, 10, 0 are walked as 0, 0, 10.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](auto& a, auto& b) { return a.first->sortOrder < b.first->sortOrder; });
    UiHit hit;
    for (auto& [canvas, root] : canvases) {
        Vec2 p = PixelToCanvas(*canvas, pixel, screen);
        UiRect r = canvas->Rect(screen);
        for (auto& ch : root->children()) Walk(*ch, r, p, hit);
    }
    return hit;
}

namespace {
bool ParseHex(const std::string& hex, Color& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    // Every character is checked because strtoul would also accept a sign, leading spaces or a
    // "0x" prefix.
    for (char ch : hex)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
    unsigned long v = std::strtoul(hex.c_str(), nullptr, 16);
    if (hex.size() == 6)
        out = Color::Hex(unsigned(v));
    else
        out = Color::Hex(unsigned(v >> 8), float(v & 0xff) / 255.f);
    return true;
}
bool NamedColor(const std::string& name, Color& out) {
    static const std::map<std::string, unsigned> names = {
        {"black", 0x000000},  {"white", 0xffffff},  {"red", 0xff0000},     {"green", 0x008000},  {"blue", 0x0000ff},
        {"yellow", 0xffff00}, {"cyan", 0x00ffff},   {"magenta", 0xff00ff}, {"orange", 0xffa500}, {"purple", 0x800080},
        {"grey", 0x808080},   {"gray", 0x808080},   {"lime", 0x00ff00},    {"brown", 0xa52a2a},  {"navy", 0x000080},
        {"teal", 0x008080},   {"silver", 0xc0c0c0}, {"maroon", 0x800000},  {"olive", 0x808000},  {"aqua", 0x00ffff},
    };
    auto it = names.find(name);
    if (it == names.end()) return false;
    out = Color::Hex(it->second);
    return true;
}
}  // namespace

std::vector<TextRun> ParseRichText(const std::string& text, Color baseColor, float baseSize) {
    std::vector<TextRun> runs;
    ParseRichText(text, baseColor, baseSize, runs);
    return runs;
}

// Text gathers in `current` and becomes a run whenever the style is about to change or a line
// ends. "a<color=red>b</color>\nc" gives "a", a red "b" with tagColor, and "c" with lineBreak.
void ParseRichText(const std::string& text, Color baseColor, float baseSize, std::vector<TextRun>& out) {
    if (text.find_first_of("<\n") == std::string::npos) {
        // No tag and no break: one run, with no stacks to build. Most labels (scores, counters
        // that change every frame) are such, and take no heap memory here once warm.
        out.resize(text.empty() ? 0 : 1);
        if (!text.empty()) {
            out[0].text.assign(text);
            out[0].color = baseColor;
            out[0].size = baseSize;
            out[0].lineBreak = false;
            out[0].tagColor = false;
        }
        return;
    }
    size_t used = 0;
    std::vector<Color> colors{baseColor};
    std::vector<float> sizes{baseSize};
    std::string current;
    bool breakPending = false;
    auto flush = [&] {
        // A pending break makes a run even without text, which keeps blank lines: "a\n\nb" gives
        // "a", an empty run and "b", the last two with lineBreak.
        if (current.empty() && !breakPending) return;
        if (used == out.size()) out.emplace_back();
        // Written over the run already there, so that its string keeps its memory.
        TextRun& run = out[used++];
        run.text.assign(current);
        run.color = colors.back();
        run.size = sizes.back();
        run.lineBreak = breakPending;
        run.tagColor = colors.size() > 1;
        current.clear();
        breakPending = false;
    };
    auto lineBreak = [&] {
        // Flushing first puts the break on the text that follows, not on the text before it.
        flush();
        breakPending = true;
    };
    static constexpr std::string_view kNoParse = "<noparse>", kNoParseEnd = "</noparse>";
    bool noparse = false;
    for (size_t i = 0; i < text.size();) {
        char ch = text[i];
        if (ch == '\n') {
            lineBreak();
            ++i;
            continue;
        }
        // Line breaks were handled above, so they still count inside noparse; any '<' other than
        // the closing tag falls through as a character.
        if (ch == '<' && noparse) {
            if (text.compare(i, kNoParseEnd.size(), kNoParseEnd) == 0) {
                noparse = false;
                i += kNoParseEnd.size();
                continue;
            }
        } else if (ch == '<' && text.compare(i, kNoParse.size(), kNoParse) == 0) {
            noparse = true;
            i += kNoParse.size();
            continue;
        } else if (ch == '<') {
            size_t close = text.find('>', i);
            // Without a '>' anywhere after it, the '<' is plain text.
            if (close != std::string::npos) {
                std::string tag = text.substr(i + 1, close - i - 1);
                bool handled = true;
                Color c;
                if (tag.rfind("color=", 0) == 0) {
                    std::string v = tag.substr(6);
                    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
                    if ((v.size() > 1 && v[0] == '#' && ParseHex(v.substr(1), c)) || NamedColor(v, c)) {
                        // The text so far must leave with the old colour before the new one is
                        // pushed; the size tags follow the same order.
                        flush();
                        colors.push_back(c);
                    } else {
                        handled = false;
                    }
                } else if (tag == "/color" && colors.size() > 1) {
                    // The base colour at the bottom of the stack is never popped, and a closing
                    // tag with nothing to close stays visible as text.
                    flush();
                    colors.pop_back();
                } else if (tag.rfind("size=", 0) == 0) {
                    char* end = nullptr;
                    float s = std::strtof(tag.c_str() + 5, &end);
                    // The whole value must be a number: "size=12px" stops at 'p', and an empty
                    // value yields 0, so both stay as text. The size replaces the base size rather
                    // than scaling it.
                    if (end && *end == '\0' && s > 0) {
                        flush();
                        sizes.push_back(s);
                    } else {
                        handled = false;
                    }
                } else if (tag == "/size" && sizes.size() > 1) {
                    flush();
                    sizes.pop_back();
                } else if (tag == "br" || tag == "br/") {
                    lineBreak();
                } else {
                    handled = false;
                }
                if (handled) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // For an unknown tag only its '<' is taken, and the scan goes on right behind it, so in
        // "<<color=red>" the second '<' still opens a tag.
        current += ch;
        ++i;
    }
    flush();
    // Drops runs left over from a longer earlier text.
    out.resize(used);
}

void ParsePlainText(const std::string& text, Color baseColor, float baseSize, std::vector<TextRun>& out) {
    size_t used = 0;
    // The `<=` gives a trailing "\n" one more round, so "a\n" ends in an empty run with lineBreak.
    // Empty text yields no run, as in ParseRichText.
    for (size_t from = 0, line = 0; from <= text.size(); ++line) {
        size_t end = std::min(text.find('\n', from), text.size());
        if (line > 0 || end > from) {
            if (used == out.size()) out.emplace_back();
            TextRun& run = out[used++];
            run.text.assign(text, from, end - from);
            run.color = baseColor;
            run.size = baseSize;
            run.lineBreak = line > 0;
            run.tagColor = false;
        }
        from = end + 1;
    }
    out.resize(used);
}

std::string RichTextLiteral(std::string_view plain) {
    std::string out;
    for (char c : plain) {
        // Opening and closing noparse does not flush, so "a<b" comes back from the parser as a
        // single run.
        if (c == '<')
            out += "<noparse><</noparse>";  // inside, only "</noparse>" ends it, and this one does
        else
            out += c;
    }
    return out;
}

std::string ShownText(std::string_view text, size_t maxCharacters) {
    std::string out;
    size_t i = 0;
    for (size_t shown = 0; i < text.size(); ++shown) {
        // Tested only while text remains, so exactly `maxCharacters` characters get no "…": with a
        // limit of 3, "abc" stays whole and "abcd" becomes "abc…".
        if (shown == maxCharacters) return out + "\xe2\x80\xa6";  // …
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the UTF-8 sequence; a stray continuation byte counts
        // as one character.
        size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        // A sequence cut off by the end of the text is shortened to the bytes there are.
        length = std::min(length, text.size() - i);
        // C0 controls and DEL, and the C1 controls as UTF-8 writes them (U+0080 to U+009F).
        const bool control = c < 0x20 || c == 0x7f ||
                             (c == 0xc2 && length == 2 && static_cast<unsigned char>(text[i + 1]) < 0xa0 &&
                              static_cast<unsigned char>(text[i + 1]) >= 0x80);
        if (control)
            out += ' ';
        else
            out.append(text, i, length);
        i += length;
    }
    return out;
}

std::string PlainText(const std::string& richText) {
    std::string out;
    // Colour and size are dropped afterwards, so any values do. A <br> comes back as "\n", just
    // like a written line break.
    for (auto& run : ParseRichText(richText, Color{}, 1)) {
        if (run.lineBreak) out += '\n';
        out += run.text;
    }
    return out;
}
