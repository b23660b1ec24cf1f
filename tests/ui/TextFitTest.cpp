// Text fits its rectangle: labels shrink, then wrap, icons and captions sit centred together,
// and nothing drawn leaves its label or its button in any panel, theme or window shape. The
// glyphs are measured with the shipped fonts, as the renderer places them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "platform/services/GameServices.h"
#include "platform/services/ServiceScreens.h"
#include "platform/ui/UiLayout.h"
#include "tests/TestSession.h"
#include "ui/ThemeManager.h"

namespace {

std::string Str(const PixelRect& r) {
    std::ostringstream s;
    s << "{x " << r.x << ", y " << r.y << ", w " << r.w << ", h " << r.h << "}";
    return s.str();
}

// Walks up to the root and puts each name in front, so a button reads like "/HomePanel/Play". A
// null object gives an empty string.
std::string PathOf(const SceneObject* o) {
    std::string p;
    for (; o; o = o->parent()) p = "/" + o->name + p;
    return p;
}

struct Fonts {
    // A constructor cannot carry a fatal assertion, so the outcome is left in `ok` and `why` for
    // each test to assert. The icon font is not tried if the text font fails, so `why` keeps the
    // message of the load that failed.
    Fonts() {
        std::string error;
        const std::string dir = TESSALINE_ASSET_DIR;
        ok = text.Load(dir + "/" + UiFonts::kTextFile, error) && icon.Load(dir + "/" + UiFonts::kIconFile, error);
        why = error;
    }
    // Hands out pointers to this object's own typefaces, so the Fonts object must outlive whatever
    // uses the result.
    UiFonts Get() const { return {&text, &icon}; }
    Typeface text, icon;
    bool ok = false;
    std::string why;
};

// Width by height, from a tall 400 x 1000 to landscape 16:9, so that both narrow and low windows
// put pressure on the layout.
const Vec2 kWindows[] = {{540, 960}, {720, 1280}, {1080, 1920}, {480, 800}, {400, 1000}, {1920, 1080}, {2560, 1440}};

TEST(TextLayout, TooWideTextShrinksThenWrapsAndStaysCentred) {
    Fonts fonts;
    ASSERT_TRUE(fonts.ok) << fonts.why;
    struct Case {
        const char* text;
        float width, height, size, minScale;
        // What the layout should have done. The unbreakable word has no place to wrap, so it is
        // expected to shrink only, and may go below minScale to fit. The text with its own line
        // break must not count as wrapped.
        bool shrinks, wraps;
    };
    const Case cases[] = {
        {"Play", 600, 100, 60, 0.6f, false, false},
        {"Make Vertical and Horizontal Lines", 980, 84, 60, 0.6f, true, false},
        {"Continue", 150, 70, 50, 0.6f, true, false},
        {"Make Vertical and Horizontal Lines", 500, 200, 60, 0.6f, true, true},
        {"Unbreakablewordthatcannotwrap", 200, 200, 60, 0.6f, true, false},
        {"Two\nlines", 400, 200, 60, 0.6f, false, false},
    };
    for (const Case& c : cases) {
        const PixelRect rect{100, 50, c.width, c.height};
        TextLayout t;
        LayOutText(fonts.text, ParseRichText(c.text, Color{1, 1, 1, 1}, c.size), rect, 1, TextAlign::Center, c.minScale,
                   t);
        std::string what = std::string("\"") + c.text + "\" in " + Str(rect) + ": scale " + std::to_string(t.scale) +
                           ", wrapped " + std::to_string(t.wrapped) + ", ink " + Str(t.ink);
        EXPECT_TRUE(t.fits) << what;
        EXPECT_TRUE(rect.Holds(t.ink)) << what;
        EXPECT_EQ(t.scale < 1, c.shrinks) << what;
        EXPECT_EQ(t.wrapped, c.wraps) << what;
        // Leaves out text that wrapped and text that had to go below minScale, because the check
        // of one size step applies to plain shrinking only.
        if (c.shrinks && !c.wraps && t.scale >= c.minScale) {
            // Shrunk no further than it had to: a size a step bigger overflows.
            TextLayout bigger;
            // Dividing by 0.95 goes back up one step: at size 60 and scale 0.9025 it tries 57
            // instead of 54.15. A minScale of 1 is passed so that the layout has no ordinary
            // shrinking to fall back on, and the larger text must overflow, wrap or be scaled.
            LayOutText(fonts.text, ParseRichText(c.text, Color{1, 1, 1, 1}, c.size * t.scale / 0.95f), rect, 1,
                       TextAlign::Center, 1, bigger);
            EXPECT_FALSE(bigger.fits && bigger.scale == 1 && !bigger.wrapped) << what;
        }
        if (c.wraps) {
            // The small allowance is for rounding in the float scale.
            EXPECT_GE(t.scale, c.minScale - 1e-4f) << what << ": wrapped only once at the smallest size";
        }
        // Centred by what is drawn, to the pixel.
        float left = t.ink.x - rect.x, right = rect.x + rect.w - (t.ink.x + t.ink.w);
        EXPECT_LE(std::abs(left - right), 1.f) << what << ": margins " << left << " and " << right;
    }
}

// A column's one line: what fits stays whole, what does not at its smallest size is cut at a
// letter and ends in "…", on one line and inside its rectangle, with as many letters as fit.
TEST(TextLayout, TextTooWideForItsColumnIsCutAtALetterWhenAsked) {
    Fonts fonts;
    ASSERT_TRUE(fonts.ok) << fonts.why;
    struct Case {
        const char* text;
        float width;
        bool cut;
    };
    const Case cases[] = {
        {"Quiet Otter 42", 600, false},          // fits as it is
        {"Quiet Otter 42", 300, false},          // fits once shrunk
        {"WWWWWWWWWWWWWWWW", 300, true},         // wide letters and no space
        {"Ola Nordmann Zo\xc3\xab", 200, true},  // would wrap at its spaces
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 60,
         true},  // cut between two-byte letters
    };
    auto shown = [](const TextLayout& t) {
        std::string s;
        for (const PlacedGlyph& g : t.glyphs)
            s += g.codepoint == 0x2026 ? std::string("\xe2\x80\xa6")
                 : g.codepoint < 0x80  ? std::string(1, char(g.codepoint))
                                       : std::string("?");
        return s;
    };
    for (const Case& c : cases) {
        const PixelRect rect{10, 10, c.width, 60};
        const auto runs = ParseRichText(c.text, Color{1, 1, 1, 1}, 42);
        TextLayout t;
        LayOutText(fonts.text, runs, rect, 1, TextAlign::Left, 0.9f, t, true);
        std::string what = std::string("\"") + c.text + "\" in " + std::to_string(int(c.width)) + ": shows \"" +
                           shown(t) + "\", scale " + std::to_string(t.scale);
        EXPECT_TRUE(t.fits) << what;
        EXPECT_FALSE(t.wrapped) << what;
        EXPECT_EQ(t.lines.size(), 1u) << what;
        EXPECT_EQ(t.cut, c.cut) << what;
        ASSERT_FALSE(t.glyphs.empty()) << what;
        EXPECT_EQ(t.glyphs.back().codepoint == 0x2026, c.cut) << what;
        if (c.cut) {
            EXPECT_NEAR(t.scale, 0.9f, 1e-3f) << what << ": cut only at the smallest size";
            // As many letters as fit: one letter more, with the dots, overflows.
            // (Spaces draw no glyph, so the letters drawn before the dots are counted past them.)
            const std::string text = c.text;
            const size_t drawn = t.glyphs.size() - 1;
            size_t keep = 0, counted = 0;
            for (size_t i = 0; i < text.size(); ++i) {
                if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
                if (counted == drawn + 1) {
                    keep = i;  // the first letter beyond one more
                    break;
                }
                if (text[i] != ' ') ++counted;
            }
            std::string more = keep > 0 ? text.substr(0, keep) : text;
            if (keep > 0) {
                TextLayout bigger;
                LayOutText(fonts.text, ParseRichText(more + "\xe2\x80\xa6", Color{1, 1, 1, 1}, 42 * 0.9f), rect, 1,
                           TextAlign::Left, 1, bigger);
                EXPECT_FALSE(bigger.fits && bigger.scale == 1 && !bigger.wrapped)
                    << what << ": a letter more would have fitted";
            }
        }
        // Without the cut, the same text wraps or shrinks past its smallest size instead.
        if (c.cut) {
            TextLayout plain;
            LayOutText(fonts.text, runs, rect, 1, TextAlign::Left, 0.9f, plain);
            EXPECT_TRUE(plain.wrapped || plain.scale < 0.9f - 1e-3f) << what;
        }
    }
}

class TextFitTest : public GameTest {
protected:
    void SetUp() override {
        // The count is static and outlives a session, so a test that ran earlier in this process
        // would otherwise leave its value here.
        GamePlay::count = 0;
        Boot({{"Tutorial", 0}});
        Frames(1);
    }
    UIManager& ui() { return *UIManager::I(); }
    // Shows one panel with every part of it switched on (the settings menu unfolded).
    void ShowOnly(SceneObject* panel) {
        // Every panel goes off before the chosen one goes on, so parts of two panels are never
        // laid out together. The update panel is switched off by itself because the tests treat it
        // as separate from allPanels.
        for (SceneObject* p : ui().allPanels) p->SetActive(false);
        ui().updatePanel->SetActive(false);
        // The lambda calls itself through the std::function's name, which is why it is not
        // declared with auto. It switches on an object and then its children, reaching parts that
        // play would keep hidden.
        std::function<void(SceneObject*)> all = [&](SceneObject* o) {
            o->SetActive(true);
            for (auto& ch : o->children()) all(ch.get());
        };
        all(panel);
    }
    // Every glyph inside its label's rectangle, its button and the window; every icon inside
    // its button. Returns the failures, one a line.
    std::string Check(UiLayout& layout, const Fonts& fonts, Vec2 window, const std::string& where) {
        // Collects failures as text instead of asserting, so that a single run lists every bad
        // label, theme and window. An empty result means that nothing left its bounds.
        std::ostringstream out;
        const PixelRect screen{0, 0, window.x, window.y};
        UiFonts f = fonts.Get();
        for (const UiItem& item : layout.Build(engine(), window, f)) {
            std::string what = where + " " + PathOf(item.object);
            auto inside = [&](const PixelRect& outer, const PixelRect& ink, const char* of) {
                // Ink without width, such as that of an empty text, draws nothing and is skipped,
                // since its position means nothing.
                if (ink.w > 0 && !outer.Holds(ink))
                    out << what << ": drawn " << Str(ink) << " leaves " << of << " " << Str(outer) << "\n";
            };
            if (item.text) {
                const std::string text = "\"" + item.label->text + "\"";
                // A text can break up to three bounds, each reported on a line of its own: its
                // label, its button if it has one, and the window.
                inside(item.rect, item.text->ink, ("its label, text " + text).c_str());
                if (item.inButton) inside(item.buttonRect, item.text->ink, ("its button, text " + text).c_str());
                inside(screen, item.text->ink, ("the window, text " + text).c_str());
            }
            if (item.hasIcon) {
                PixelRect ink = item.icon.Ink(*f.icon);
                // An icon outside any button is held to its own rectangle instead.
                inside(item.inButton ? item.buttonRect : item.rect, ink, "its button, icon");
            }
        }
        return out.str();
    }
};

TEST_F(TextFitTest, NothingDrawnLeavesItsLabelOrButtonInAnyPanelThemeOrWindow) {
    Fonts fonts;
    ASSERT_TRUE(fonts.ok) << fonts.why;
    // The tutorial's three instructions, as the game writes them.
    StartGame();
    Seconds(0.6f);
    Label* message = ui().tutorialGameGamePlayPanelObj->GetChild(0)->GetComponent<Label>();
    // Copies the words, because NextTutorial writes the next instruction into the same label. The
    // first text and two steps make the three expected below.
    std::vector<std::string> instructions{message->text};
    for (int i = 0; i < 2; ++i) {
        gp().NextTutorial();
        instructions.push_back(message->text);
    }
    ASSERT_EQ(instructions.size(), 3u);
    // The widest scores: nine digits.
    ui().Score(999999999);
    // The game over panel is only switched on here, not reached by losing, so its score is given
    // the same wide text by hand.
    ui().gameOverScoreText->text = ui().gamePlayScoreText->text;

    // A copy, so adding the update panel does not change the manager's own list.
    std::vector<SceneObject*> panels = ui().allPanels;
    panels.push_back(ui().updatePanel);
    // One layout serves all panels, themes and windows, so anything it keeps between builds is put
    // to the test as well.
    UiLayout layout;
    std::string failures;
    for (size_t t = 0; t < ThemeManager::I()->theme.size(); ++t) {
        ThemeManager::I()->SetTheme(int(t));
        for (SceneObject* panel : panels) {
            ShowOnly(panel);
            // The tutorial's part of the game-play panel, with each instruction in turn.
            const size_t rounds = panel == ui().allPanels[2] ? instructions.size() : 1;
            for (size_t k = 0; k < rounds; ++k) {
                if (rounds > 1) message->text = instructions[k];
                for (Vec2 w : kWindows) {
                    std::string where = ThemeManager::I()->theme[t]->name + ", " + std::to_string(int(w.x)) + "x" +
                                        std::to_string(int(w.y));
                    failures += Check(layout, fonts, w, where);
                }
            }
        }
    }
    EXPECT_EQ(failures, "");
}

// The leaderboard's columns read apart at every window shape, with the widest scores: a
// player's name, best and date, and each record's score and date.
TEST_F(TextFitTest, LeaderboardColumnsKeepApart) {
    Fonts fonts;
    ASSERT_TRUE(fonts.ok) << fonts.why;
    Standings s;
    s.localPlayer = "ann";
    s.players = {{"ann", 999999999, "2026-03-03T12:00:00Z", 4}, {"bartholomew", 123456789, "2026-02-28T08:00:00Z", 2}};
    s.history = {{88, "2026-03-01T10:00:00Z"}, {999999999, "2026-03-03T12:00:00Z"}};
    ASSERT_NE(engine().services.serviceScreens, nullptr);
    engine().services.serviceScreens->ShowLeaderboard(s);
    Frames(1);
    UiLayout layout;
    std::string failures;
    for (Vec2 w : kWindows) {
        const std::string where = std::to_string(int(w.x)) + "x" + std::to_string(int(w.y));
        failures += Check(layout, fonts, w, where);
        // The ink of each label, by its row and its own name.
        std::map<std::string, std::pair<PixelRect, float>> ink;
        for (const UiItem& item : layout.Build(engine(), w, fonts.Get()))
            if (item.text && item.object->parent())
                ink[item.object->parent()->name + "/" + item.object->name] = {item.text->ink, item.scale};
        auto apart = [&](const std::string& left, const std::string& right) {
            auto a = ink.find(left), b = ink.find(right);
            if (a == ink.end() || b == ink.end()) {
                failures += where + ": no " + (a == ink.end() ? left : right) + "\n";
                return;
            }
            const float gap = b->second.first.x - (a->second.first.x + a->second.first.w);
            const float least = 24 * a->second.second;  // canvas units, in pixels
            if (gap < least)
                failures += where + ": " + left + " and " + right + " are " + std::to_string(gap) +
                            " pixels apart, expected at least " + std::to_string(least) + "\n";
        };
        for (const char* row : {"LocalRow", "Row1"}) {
            apart(std::string(row) + "/Name", std::string(row) + "/Best");
            apart(std::string(row) + "/Best", std::string(row) + "/Date");
        }
        for (const char* row : {"Record0", "Record1"}) apart(std::string(row) + "/Score", std::string(row) + "/Date");
    }
    EXPECT_EQ(failures, "");
}

TEST_F(TextFitTest, IconAndCaptionAreCentredTogetherOnTheirButton) {
    Fonts fonts;
    ASSERT_TRUE(fonts.ok) << fonts.why;
    const char* buttons[] = {"HomePanel/Play",        "HomePanel/Theme",
                             "GameOverPanel/Restart", "TutorialCompletePanel/Continue",
                             "UpdatePanel/Update",    "UpdatePanel/Okay"};
    UiLayout layout;
    for (const char* path : buttons) {
        std::string p = path;
        // The part before the slash names the panel and the rest a descendant of it:
        // "HomePanel/Play" looks for Play under HomePanel only, so another panel may use the same
        // button name.
        SceneObject* panel = engine().Find(p.substr(0, p.find('/')));
        ASSERT_NE(panel, nullptr) << path;
        SceneObject* button = panel->FindDescendant(p.substr(p.find('/') + 1));
        ASSERT_NE(button, nullptr) << path;
        ShowOnly(panel);
        for (Vec2 w : {Vec2{540, 960}, Vec2{2560, 1440}}) {
            // The group: from the icon's first drawn pixel to the caption's last.
            float left = 1e9f, right = -1e9f;
            PixelRect face;
            int parts = 0;
            for (const UiItem& item : layout.Build(engine(), w, fonts.Get())) {
                if (item.object == button) face = item.rect;
                // Only direct children of the button belong to the group. The button's own item
                // has just given the face they are measured against.
                if (item.object->parent() != button) continue;
                PixelRect ink = item.text ? item.text->ink : item.hasIcon ? item.icon.Ink(fonts.icon) : PixelRect{};
                if (ink.w <= 0) continue;
                left = std::min(left, ink.x);
                right = std::max(right, ink.x + ink.w);
                ++parts;
            }
            // Exactly two parts must have ink. This also guards the sums below, which would use
            // the starting values if nothing had been found.
            ASSERT_EQ(parts, 2) << path << ": an icon and a caption";
            // The middle of the group minus the middle of the face. A group from 200 to 340 on a
            // face at 100 with width 340 gives 270 - 270 = 0. The 1.5 pixels allowed leave room
            // for glyphs placed on whole pixels.
            float offset = (left + right) * 0.5f - (face.x + face.w * 0.5f);
            EXPECT_LE(std::abs(offset), 1.5f) << path << " at " << w.x << "x" << w.y << ": group " << left << " to "
                                              << right << " on the face " << Str(face);
        }
    }
}

TEST_F(TextFitTest, EveryButtonCaptionIsDrawnAtItsFullSize) {
    // A caption squeezed smaller than its neighbour's reads as a fault (the update prompt's
    // "Update" beside "Okay"): every button leaves its caption room at the size it was given.
    Fonts fonts;
    ASSERT_TRUE(fonts.ok) << fonts.why;
    std::vector<SceneObject*> panels = ui().allPanels;
    panels.push_back(ui().updatePanel);
    UiLayout layout;
    std::string failures;
    // Runs in the theme that is current after the start. Unlike the bounds check, which accepts a
    // caption that shrank to fit, this one reports any text scale below 1 inside a button.
    for (SceneObject* panel : panels) {
        ShowOnly(panel);
        for (Vec2 w : kWindows)
            for (const UiItem& item : layout.Build(engine(), w, fonts.Get()))
                if (item.text && item.inButton && item.text->scale < 1)
                    failures += PathOf(item.object) + " \"" + item.label->text + "\" at " + std::to_string(int(w.x)) +
                                "x" + std::to_string(int(w.y)) + ": drawn at " + std::to_string(item.text->scale) +
                                " of its size\n";
    }
    EXPECT_EQ(failures, "");
}

}  // namespace
