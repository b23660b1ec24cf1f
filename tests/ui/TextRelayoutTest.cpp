// The interface's layout keeps each label's parsed text and layout from frame to frame: what it
// draws after any change of the label is what a layout made afresh draws.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "platform/ui/UiLayout.h"
#include "tests/TestSession.h"
#include "tools/AllocationCounter.h"

namespace {

std::string Str(const TextLayout* t) {
    if (!t) return "no text";
    std::ostringstream s;
    for (const PlacedGlyph& g : t->glyphs)
        s << "U+" << std::hex << g.codepoint << std::dec << " " << g.pixelSize << "px at " << g.penX << ","
          << g.baseline << " (" << g.color.r << " " << g.color.g << " " << g.color.b << " " << g.color.a << "); ";
    s << "ink " << t->ink.x << "," << t->ink.y << " " << t->ink.w << "x" << t->ink.h;
    return s.str();
}

bool Same(const TextLayout* a, const TextLayout* b) {
    if (!a || !b) return a == b;
    if (a->glyphs.size() != b->glyphs.size() || a->scale != b->scale || a->wrapped != b->wrapped) return false;
    for (size_t i = 0; i < a->glyphs.size(); ++i) {
        const PlacedGlyph &x = a->glyphs[i], &y = b->glyphs[i];
        if (x.codepoint != y.codepoint || x.pixelSize != y.pixelSize || x.penX != y.penX || x.baseline != y.baseline ||
            !(x.color == y.color))
            return false;
    }
    return a->ink.x == b->ink.x && a->ink.y == b->ink.y && a->ink.w == b->ink.w && a->ink.h == b->ink.h;
}

class TextRelayoutTest : public GameTest {
protected:
    void SetUp() override {
        std::string error;
        const std::string dir = TESSALINE_ASSET_DIR;
        ASSERT_TRUE(text.Load(dir + "/" + UiFonts::kTextFile, error) &&
                    icon.Load(dir + "/" + UiFonts::kIconFile, error))
            << error;
        fonts = {&text, &icon};
        Boot();
        StartGame();
        Frames(2);
    }
    Typeface text, icon;
    UiFonts fonts;
};

TEST_F(TextRelayoutTest, AKeptLayoutDrawsWhatAFreshOneDrawsAfterEveryChangeOfItsLabel) {
    Label& label = *UIManager::I()->gamePlayScoreText;
    RectTransform& place = *label.gameObject().GetComponent<RectTransform>();
    const Color red{1, 0, 0, 1}, green{0.2f, 0.9f, 0.4f, 1};
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // One after the other, on the same label, as frames of a game bring them.
    const Step steps[] = {
        {"as the scene made it", [] {}},
        {"fades", [&] { label.color.a = 0.3f; }},
        {"changes colour", [&] { label.color = green; }},
        {"moves", [&] { place.anchoredPosition.y += 37; }},
        {"moves and fades at once",
         [&] {
             place.anchoredPosition.y += 11;
             label.color.a = 0.6f;
         }},
        {"a word of its own colour", [&] { label.text = "<color=red>12</color> 345"; }},
        {"a new colour, which the tagged word keeps out of",
         [&] {
             label.color = Color{0.9f, 0.8f, 0.1f, 0.5f};
         }},
        {"a shorter text", [&] { label.text = "7"; }},
        {"a larger size", [&] { label.fontSize *= 1.5f; }},
        {"the tagged text again, moved and recoloured",
         [&] {
             label.text = "<color=red>12</color> 345";
             label.color = green;
             place.anchoredPosition.y -= 48;
         }},
    };
    UiLayout kept;
    kept.Build(engine(), {1080, 1920}, fonts);
    auto textOf = [&](const std::vector<UiItem>& items) -> const TextLayout* {
        for (const UiItem& item : items)
            if (item.label == &label) return item.text;
        return nullptr;
    };
    for (const Step& step : steps) {
        step.change();
        UiLayout fresh;
        const TextLayout* expected = textOf(fresh.Build(engine(), {1080, 1920}, fonts));
        const TextLayout* actual = textOf(kept.Build(engine(), {1080, 1920}, fonts));
        ASSERT_NE(expected, nullptr) << step.what << ": the score is not drawn";
        EXPECT_TRUE(Same(expected, actual))
            << step.what << "\nexpected: " << Str(expected) << "\nactual:   " << Str(actual);
    }
    // The last step's words: the tagged ones red whatever the label's colour, the rest in it.
    const TextLayout* last = textOf(kept.items());
    ASSERT_NE(last, nullptr);
    ASSERT_FALSE(last->glyphs.empty());
    for (const PlacedGlyph& g : last->glyphs) {
        bool tagged = g.codepoint == '1' || g.codepoint == '2';
        EXPECT_TRUE(g.color == (tagged ? red : green))
            << "U+" << std::hex << g.codepoint << std::dec << ": colour " << g.color.r << " " << g.color.g << " "
            << g.color.b << " " << g.color.a;
    }
}

// What a frame of the interface changes most often, a label's text, place or colour, is laid
// out again in the memory the label's layout already has: once every value has been seen, no
// heap allocation.
TEST_F(TextRelayoutTest, ALabelChangedEveryFrameIsLaidOutWithoutHeapMemoryOnceWarm) {
    Label& label = *UIManager::I()->gamePlayScoreText;
    RectTransform& place = *label.gameObject().GetComponent<RectTransform>();
    const Vec2 start = place.anchoredPosition;
    const Color base = label.color;
    struct Case {
        const char* what;
        std::function<void(int)> frame;  // sets the label as frame i of 40 shows it
    };
    const char* counts[] = {"0", "1", "2", "4", "8", "16", "32", "64", "128", "256", "311"};
    const Case cases[] = {
        {"a score counting up", [&](int i) { label.text = counts[i % 11]; }},
        {"points rising and fading",
         [&](int i) {
             label.text = "+8";
             place.anchoredPosition = {start.x, start.y + 4.f * float(i)};
             label.color = base.WithAlpha(1 - float(i) / 40);
         }},
        {"a text with a word of its own colour, fading",
         [&](int i) {
             label.text = "<color=red>+8</color> lines";
             label.color = base.WithAlpha(1 - float(i) / 40);
         }},
    };
    for (const Case& c : cases) {
        UiLayout layout;
        // The first round sees every value: the label's lists grow to their size, the glyphs are measured.
        for (int i = 0; i < 40; ++i) {
            c.frame(i);
            layout.Build(engine(), {1080, 1920}, fonts);
        }
        size_t before = AllocationCount();
        size_t drawn = 0;
        for (int i = 0; i < 40; ++i) {
            c.frame(i);
            for (const UiItem& item : layout.Build(engine(), {1080, 1920}, fonts))
                if (item.label == &label && item.text && !item.text->glyphs.empty()) ++drawn;
        }
        size_t allocations = AllocationCount() - before;
        EXPECT_EQ(drawn, 40u) << c.what << ": the label was not laid out every frame";
        EXPECT_EQ(allocations, 0u) << c.what << ": heap allocations in 40 layouts";
        place.anchoredPosition = start;
        label.color = base;
    }
}

}  // namespace
