// Text from outside the game on its labels: players' names on the leaderboard and the remote
// version on the update prompt show as they are (no tag of theirs restyles anything), cut to
// what the label holds before anything lays them out; the prompt's headline stays its largest
// line. Measured with the shipped fonts, as the renderer places the glyphs.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/services/GameServices.h"
#include "platform/services/ServiceScreens.h"
#include "platform/storage/Log.h"
#include "platform/ui/UiLayout.h"
#include "tests/services/ServicesTest.h"

namespace {

std::string JoinedRuns(const std::vector<TextRun>& runs) {
    std::string s;
    for (const TextRun& r : runs) s += (r.lineBreak ? "\n" : "") + r.text;
    return s;
}

// Code points that draw something: what a label of this text places as glyphs.
size_t Drawn(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xc0) != 0x80 && c != ' ' && c != '\n';
    return n;
}

const char* const kHostile[] = {
    "<color=red>eve</color>", "<size=200>big</size>", "a<b>c", "</noparse><color=red>x</color>", "<noparse>", "<br>two",
    "x</color></size>",       "<color=#ff0000ff>hex",
};

TEST(OutsideText, PlainLabelsAndLiteralsShowTheirTagsAsText) {
    const Color base{1, 1, 1, 1}, yellow = Color::Hex(0xffff00);
    for (const char* text : kHostile) {
        SCOPED_TRACE(text);
        std::vector<TextRun> runs;
        ParsePlainText(text, base, 40, runs);
        EXPECT_EQ(JoinedRuns(runs), text);
        // Inside rich text, after a tag of the game's own.
        const std::vector<TextRun> rich =
            ParseRichText("<color=yellow>V</color><size=60>" + RichTextLiteral(text) + "</size>", base, 40);
        ASSERT_FALSE(rich.empty());
        EXPECT_EQ(rich.front().text, "V");
        EXPECT_EQ(rich.front().color, yellow);
        const std::vector<TextRun> rest(rich.begin() + 1, rich.end());
        EXPECT_EQ(JoinedRuns(rest), text);
        for (const TextRun& r : rest) {
            EXPECT_EQ(r.size, 60) << "in \"" << r.text << "\"";
            EXPECT_FALSE(r.tagColor) << "in \"" << r.text << "\"";
        }
        for (const TextRun& r : runs) {
            EXPECT_EQ(r.size, 40);
            EXPECT_FALSE(r.tagColor);
        }
    }
    std::vector<TextRun> lines;
    ParsePlainText("two\nlines", base, 40, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].lineBreak);
}

TEST(OutsideText, ShownTextIsCutByCharactersWithControlCharactersBlank) {
    const std::string longName(100000, 'n');
    struct Case {
        std::string text;
        size_t most;
        std::string expected;
    } cases[] = {
        {"ann", 16, "ann"},
        {"sixteen letters!", 16, "sixteen letters!"},
        {"seventeen letters", 16, "seventeen letter\xe2\x80\xa6"},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe5\x90\x8d", 3,
         "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe2\x80\xa6"},
        {"ann\n0.0 error: forged", 40, "ann 0.0 error: forged"},
        {"\x1b[31mred\r\t\x7f", 40, " [31mred   "},
        {"csi\xc2\x9b"
         "1m nbsp\xc2\xa0",
         40, "csi 1m nbsp\xc2\xa0"},
        {longName, 16, std::string(16, 'n') + "\xe2\x80\xa6"},
        {"", 16, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShownText(c.text, c.most), c.expected) << c.text.substr(0, 40) << ", at most " << c.most;
    }
}

struct Fonts {
    Fonts() {
        std::string error;
        const std::string dir = TESSALINE_ASSET_DIR;
        ok = text.Load(dir + "/" + UiFonts::kTextFile, error) && icon.Load(dir + "/" + UiFonts::kIconFile, error);
        why = error;
    }
    UiFonts Get() const { return {&text, &icon}; }
    Typeface text, icon;
    bool ok = false;
    std::string why;
};

class OutsideTextTest : public ServicesTest {
protected:
    void SetUp() override {
        Boot();
        engine().device.version = "1.0.7";
        Frames(1);
    }
    // The laid-out labels, by their parent's name and their own.
    std::map<std::string, const UiItem*> Labels(const std::vector<UiItem>& items) {
        std::map<std::string, const UiItem*> out;
        for (const UiItem& item : items)
            if (item.text && item.object->parent()) out[item.object->parent()->name + "/" + item.object->name] = &item;
        return out;
    }
};

TEST_F(OutsideTextTest, NamesOnTheBoardArePlainTextCutForDisplay) {
    Fonts fonts;
    ASSERT_TRUE(fonts.ok) << fonts.why;
    const std::vector<std::string> boards[] = {
        std::vector<std::string>(std::begin(kHostile), std::end(kHostile)),
        // As wide as letters come and far too long, on the local player's row; a line break.
        {std::string(100000, 'W'), "line\nbreak\x1b[2J", "WWWWWWWWWWWW", std::string(13, 'W')},
    };
    for (const std::vector<std::string>& names : boards)
        for (Vec2 window : {Vec2{1080, 1920}, Vec2{480, 800}}) {
            Standings s;
            s.localPlayer = names.front();
            for (size_t i = 0; i < names.size(); ++i)
                s.players.push_back({names[i], 900 - long(i), "2026-03-03T12:00:00Z", 1});
            ASSERT_NE(engine().services.serviceScreens, nullptr);
            engine().services.serviceScreens->ShowLeaderboard(s);
            Frames(1);
            UiLayout layout;
            auto labels = Labels(layout.Build(engine(), window, fonts.Get()));
            const size_t shown = std::min<size_t>(names.size(), 8);
            for (size_t i = 0; i < shown; ++i) {
                const bool local = names[i] == s.localPlayer;
                const std::string row = local ? "LocalRow" : "Row" + std::to_string(i);
                SCOPED_TRACE(row + ", name " + names[i].substr(0, 30) + " at " + std::to_string(int(window.x)));
                auto it = labels.find(row + "/Name");
                ASSERT_NE(it, labels.end());
                const UiItem& item = *it->second;
                const std::string expected =
                    std::to_string(i + 1) + ". " + ShownText(names[i], 12) + (local ? "  (you)" : "");
                EXPECT_EQ(item.label->text, expected);
                EXPECT_EQ(item.text->glyphs.size(), Drawn(expected)) << "every character drawn, no tag read";
                EXPECT_EQ(item.text->lines.size(), 1u) << "the name wrapped";
                for (const PlacedGlyph& g : item.text->glyphs) {
                    EXPECT_FALSE(g.tagColor) << "a tag's colour on " << char(g.codepoint);
                    EXPECT_EQ(g.pixelSize, item.text->glyphs.front().pixelSize)
                        << "a tag's size on " << char(g.codepoint);
                }
                EXPECT_TRUE(item.rect.Holds(item.text->ink)) << "the name leaves its label";
            }
        }
}

TEST_F(OutsideTextTest, TheVersionIsPlainTextCutAtThirtyTwoCharacters) {
    const std::string versions[] = {
        "<color=red>9.9.9</color>", "1.0.8<size=300>x",      "1.0.8</size><color=red>x",
        "1.0.8\n<size=10>forged",   std::string(60000, '9'),
    };
    for (const std::string& v : versions) {
        SCOPED_TRACE(v.substr(0, 40));
        remote().Answer(ConfigOrigin::Remote, {{"Version", v}});
        ASSERT_TRUE(ui().updatePanel->activeSelf());
        const std::string& message = ui().updateMessageText->text;
        EXPECT_LT(message.size(), 400u);
        // The runs after the sentence: the letter V and the version, at 60, in the label's colour.
        const std::vector<TextRun> runs = ParseRichText(message, Color{1, 1, 1, 1}, 72);
        size_t from = 0;
        while (from < runs.size() && runs[from].text.find("experience") == std::string::npos) ++from;
        ASSERT_LT(from + 1, runs.size()) << message;
        const std::vector<TextRun> version(runs.begin() + long(from) + 1, runs.end());
        EXPECT_EQ(JoinedRuns(version), "\nV" + ShownText(v, 32));
        for (const TextRun& r : version) {
            EXPECT_EQ(r.size, 60) << r.text;
            EXPECT_FALSE(r.tagColor) << r.text;
        }
        // The log still says what came and how long it is.
        EXPECT_TRUE(
            engine().log.Contains(Log::Escaped("remotVersionData:" + v + " Length:" + std::to_string(v.size()))));
    }
}

// "New Update !" heads the announcement: at the reference resolution it is drawn larger than
// the sentence under it, whatever the label shrinks to.
TEST_F(OutsideTextTest, TheUpdatePromptsHeadlineIsItsLargestLine) {
    Fonts fonts;
    ASSERT_TRUE(fonts.ok) << fonts.why;
    EXPECT_GT(ui().updateMessageText->fontSize, 60);
    for (const char* v : {"1.0.8", "1.0.8-beta.2+build.20260101"}) {
        SCOPED_TRACE(v);
        remote().Answer(ConfigOrigin::Remote, {{"Version", v}});
        UiLayout layout;
        auto labels = Labels(layout.Build(engine(), {1080, 1920}, fonts.Get()));
        auto it = labels.find("Card/Message");
        ASSERT_NE(it, labels.end());
        const TextLayout& t = *it->second->text;
        int headline = 0, body = 0;
        for (const PlacedGlyph& g : t.glyphs) {
            if (g.tagColor)
                headline = std::max(headline, g.pixelSize);  // the yellow words
            else
                body = std::max(body, g.pixelSize);
        }
        EXPECT_GT(headline, body) << "at scale " << t.scale;
        EXPECT_TRUE(it->second->rect.Holds(t.ink));
    }
}

}  // namespace
