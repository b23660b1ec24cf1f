// Every word of the interface reads at every window shape the game supports, a phone held
// upright or sideways, a desktop window or a full screen: no glyph under 12 pixels, and no
// word ever broken inside, across lines or by a gap between its letters.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "platform/ui/UiLayout.h"
#include "scene/JoinPrompt.h"
#include "scene/ServiceOverlay.h"
#include "tests/OnlineBoardDouble.h"
#include "tests/TestSession.h"
#include "ui/ThemeManager.h"

namespace {

struct Fonts {
    Fonts() {
        std::string error;
        const std::string dir = TESSALINE_ASSET_DIR;
        ok = text.Load(dir + "/" + UiFonts::kTextFile, error) && icon.Load(dir + "/" + UiFonts::kIconFile, error);
        why = error;
    }
    Typeface text, icon;
    bool ok = false;
    std::string why;
};

std::string PathOf(const SceneObject* o) {
    std::string p;
    for (; o; o = o->parent()) p = "/" + o->name + p;
    return p;
}

class CaptionSizeTest : public GameTest {
protected:
    UIManager& ui() { return *UIManager::I(); }
    void ShowOnly(SceneObject* panel) {
        for (SceneObject* p : ui().allPanels) p->SetActive(false);
        ui().updatePanel->SetActive(false);
        std::function<void(SceneObject*)> all = [&](SceneObject* o) {
            o->SetActive(true);
            for (auto& ch : o->children()) all(ch.get());
        };
        all(panel);
    }
    // The glyphs under `smallest` pixels, and the words whose letters part: on two lines, or
    // with a gap between two of them wider than a thin space.
    std::string Check(Vec2 window, const std::string& where, const Fonts& fonts, float smallest, bool sizes) {
        std::ostringstream out;
        UiFonts f{&fonts.text, &fonts.icon};
        for (const UiItem& item : layout.Build(engine(), window, f)) {
            if (!item.text || item.label->text.empty()) continue;
            const std::string what = where + " " + PathOf(item.object) + " \"" + item.label->text + "\"";
            const std::vector<PlacedGlyph>& g = item.text->glyphs;
            for (const PlacedGlyph& glyph : g)
                if (sizes && float(glyph.pixelSize) < smallest) {
                    out << what << ": drawn " << glyph.pixelSize << " pixels high\n";
                    break;
                }
            // The drawn glyphs are the text's characters but its spaces and breaks.
            const std::string plain = PlainText(item.label->text);
            size_t at = 0;
            bool inWord = false;
            for (unsigned char ch : plain) {
                if (ch >= 0x80) break;  // only plain ASCII is followed letter by letter
                if (ch == ' ' || ch == '\n') {
                    inWord = false;
                    continue;
                }
                if (at >= g.size()) break;
                if (inWord) {
                    const PlacedGlyph &a = g[at - 1], &b = g[at];
                    const PixelRect ia = a.Ink(fonts.text), ib = b.Ink(fonts.text);
                    const float gap = ib.x - (ia.x + ia.w);
                    if (a.baseline != b.baseline)
                        out << what << ": a word broken across lines at '" << char(ch) << "'\n";
                    else if (ia.w > 0 && ib.w > 0 && gap > std::max(2.f, 0.3f * float(b.pixelSize)))
                        out << what << ": a gap of " << gap << " pixels inside a word, before '" << char(ch) << "' at "
                            << b.pixelSize << " pixels\n";
                }
                inWord = true;
                ++at;
            }
        }
        return out.str();
    }
    UiLayout layout;
};

TEST_F(CaptionSizeTest, EveryWordIsAtLeastTwelvePixelsAndWholeAtEverySupportedShape) {
    Fonts fonts;
    ASSERT_TRUE(fonts.ok) << fonts.why;
    struct Window {
        Vec2 size;
        // The smallest a desktop window gets is 480 x 480, the smallest phone 320 x 568; at 320 x
        // 240 (a window made by a script) words must still stay whole.
        bool supported;
    };
    const Window windows[] = {{{360, 640}, true},   {{390, 844}, true},  {{540, 960}, true},   {{1170, 2532}, true},
                              {{1080, 1920}, true}, {{844, 390}, true},  {{640, 360}, true},   {{1280, 720}, true},
                              {{1920, 1080}, true}, {{1024, 768}, true}, {{1000, 1000}, true}, {{1280, 1024}, true},
                              {{800, 600}, true},   {{480, 480}, true},  {{320, 568}, true},   {{320, 240}, false}};
    std::string failures;
    for (const Window& w : windows) {
        backend.SetScreen(w.size);
        GamePlay::count = 0;
        Boot({{"Tutorial", 0}, {"HighScore", 1234567}});
        Frames(2);
        UIManager::I()->PenalOn(DisplayPanel::GamePlayPanel);
        gp().CreateGameBoard();
        Frames(2);
        const std::string shape = std::to_string(int(w.size.x)) + "x" + std::to_string(int(w.size.y));
        std::vector<SceneObject*> panels = ui().allPanels;
        panels.push_back(ui().updatePanel);
        for (SceneObject* panel : panels) {
            ShowOnly(panel);
            Frames(1);  // the layout of the shape, applied in the frame
            for (size_t t = 0; t < ThemeManager::I()->theme.size(); ++t) {
                ThemeManager::I()->SetTheme(int(t));
                failures += Check(w.size, ThemeManager::I()->theme[t]->name + ", " + shape, fonts, 12, w.supported);
            }
        }
    }
    EXPECT_EQ(failures, "");
}

// The screens of the online board: the join prompt with a refusal in it, this device's board
// with the way to join, the online board at its fullest (the widest names, the largest ranks and
// scores) and the line over this device's board when the service cannot be reached.
TEST_F(CaptionSizeTest, TheOnlineBoardsScreensReadAtEverySupportedShape) {
    Fonts fonts;
    ASSERT_TRUE(fonts.ok) << fonts.why;
    const Vec2 windows[] = {{360, 640}, {390, 844},  {540, 960},   {1080, 1920}, {844, 390},
                            {640, 360}, {1280, 720}, {1920, 1080}, {1024, 768}};
    Standings local;
    local.localPlayer = "ann";
    for (int i = 0; i < 8; ++i)
        local.players.push_back(
            {i == 3 ? "ann" : "alexandrina" + std::to_string(i), 9999999LL - i, "2026-03-01T10:00:00Z", 3});
    local.history = {{9999999, "2026-03-01T10:00:00Z"}};
    BoardPage full;
    // Names of 16 wide letters (the longest the service takes), ranks of six figures.
    full.total = 987654;
    for (int i = 0; i < 100; ++i)
        full.entries.push_back({987000LL + i, "WWWWWWWWWWWWWWWW", 9999999LL - i, "2026-03-01T10:00:00Z", i == 4});
    full.me = BoardRow{987004, "WWWWWWWWWWWWWWWW", 9999995, "2026-03-01T10:00:00Z", true};
    for (int i = 0; i < 5; ++i) full.around.push_back(full.entries[size_t(i) + 2]);
    std::string failures;
    for (Vec2 w : windows) {
        backend.SetScreen(w);
        RecordingOnlineBoard* board = nullptr;
        session.reset();
        StorePrefs(dir.path, {{"Tutorial", 1}});
        SessionOptions o;
        o.dataDir = dir.path;
        o.seed = 7;
        o.services = [&board](Engine& e) {
            auto b = std::make_unique<RecordingOnlineBoard>();
            b->suggested = "WWWWWWWWWWWWWWWW";
            board = b.get();
            e.services.onlineBoard = std::move(b);
        };
        session = std::make_unique<Session>(&backend, o);
        Frames(2);
        auto& overlay = dynamic_cast<ServiceOverlay&>(*engine().services.serviceScreens);
        const std::string shape = std::to_string(int(w.x)) + "x" + std::to_string(int(w.y));
        for (size_t t = 0; t < ThemeManager::I()->theme.size(); ++t) {
            ThemeManager::I()->SetTheme(int(t));
            const std::string where = ThemeManager::I()->theme[t]->name + ", " + shape;
            board->state.joined = false;
            JoinPrompt::Find()->Show();
            board->joins.clear();
            JoinPrompt::Find()->JoinPressed();
            board->AnswerJoin("That name is taken: choose another one, please");
            Frames(1);
            failures += Check(w, where + ", join prompt", fonts, 12, true);
            JoinPrompt::Find()->Close();
            board->state.joined = false;
            overlay.ShowLeaderboard(local);
            Frames(1);
            failures += Check(w, where + ", this device's board", fonts, 12, true);
            board->state.joined = true;
            overlay.ShowLeaderboard(local);
            board->AnswerRead(full);
            Frames(1);
            failures += Check(w, where + ", online board", fonts, 12, true);
            overlay.ShowSpan(BoardSpan::Day);
            board->AnswerRead(std::nullopt);
            Frames(1);
            failures += Check(w, where + ", unreachable", fonts, 12, true);
            overlay.CloseLeaderboard();
            Frames(1);
        }
    }
    EXPECT_EQ(failures, "");
}

}  // namespace
