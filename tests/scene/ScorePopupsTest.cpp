// A move's points rise over the board: "+N" over the placed piece for its cubes and over the
// cleared lines for theirs, a word of praise over those for several lines at once, in the
// theme's accent, and gone within a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Camera.h"
#include "platform/engine/ParticleEffect.h"
#include "platform/ui/Ui.h"
#include "scene/ScorePopups.h"
#include "tests/scene/FeelTest.h"
#include "ui/ThemeButton.h"
#include "ui/ThemeManager.h"

namespace {

class ScorePopupsTest : public FeelTest {
protected:
    ScorePopups& Popups() { return *engine().Find("ScorePopups")->GetComponent<ScorePopups>(); }
    std::vector<Label*> Showing() {
        std::vector<Label*> on;
        for (const ScorePopups::Slot& s : Popups().slots)
            if (s.object->ActiveInHierarchy()) on.push_back(s.label);
        return on;
    }
    // Where the words are drawn, in pixels (y down).
    Vec2 PixelOf(const Label& l) {
        Vec2 screen = engine().ScreenSize();
        UiRect r;
        EXPECT_TRUE(UiRectOf(l.gameObject(), screen, r));
        return CanvasToPixel(*l.gameObject().GetComponentInParent<Canvas>(), r.Center(), screen);
    }
    // The middle of the tops of the cubes of these cells, in pixels.
    Vec2 TopsOf(const Cells& cells) {
        Vec2 sum{};
        for (auto [r, c] : cells)
            sum = sum + engine().mainCamera->WorldToScreenPoint(Cube(r, c)->TransformPoint({0, 0.5f, 0}),
                                                                engine().ScreenSize());
        return sum * (1.f / float(cells.size()));
    }
    // The cells of these rows and columns, each once, but for `except`.
    static Cells Lines(std::initializer_list<int> rows, std::initializer_list<int> columns, const Cells& except) {
        Cells v;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                bool in = std::find(rows.begin(), rows.end(), r) != rows.end() ||
                          std::find(columns.begin(), columns.end(), c) != columns.end();
                if (in && std::find(except.begin(), except.end(), std::pair{r, c}) == except.end()) v.push_back({r, c});
            }
        return v;
    }
};

TEST_F(ScorePopupsTest, APlacementsPointsRiseOverThePieceAndItsLinesPointsOverTheLines) {
    struct Case {
        const char* what;
        Cells filled;
        BlockType type;
        int index, row, column;
        Cells piece, lines;  // the cells the words stand over
        std::vector<std::string> shown;
    };
    Cells crossing = Row(3, 5, 5);
    for (int r = 0; r < 8; ++r)
        if (r != 3) crossing.push_back({r, 5});
    Cells row3, column5;
    for (int k = 0; k < 8; ++k) row3.push_back({3, k}), column5.push_back({k, 5});
    Cells both = row3;
    for (auto rc : column5)
        if (rc.first != 3) both.push_back(rc);
    const Case cases[] = {
        {"a bar that completes no line",
         {{6, 6}},
         BlockType::B4,
         1,
         3,
         0,
         {{3, 0}, {3, 1}, {3, 2}, {3, 3}},
         {},
         {"+4"}},
        {"a bar that completes row 3",
         Row(3, 0, 3),
         BlockType::B4,
         1,
         3,
         0,
         {{3, 0}, {3, 1}, {3, 2}, {3, 3}},
         row3,
         {"+4", "+8"}},
        {"a cube that completes row 3 and column 5",
         crossing,
         BlockType::B1,
         0,
         3,
         5,
         {{3, 5}},
         both,
         {"+1", "+16", "Great!"}},
        {"a bar of two that completes row 3 and columns 5 and 6",
         Lines({3}, {5, 6}, {{3, 5}, {3, 6}}),
         BlockType::B2,
         1,
         3,
         5,
         {{3, 5}, {3, 6}},
         Lines({3}, {5, 6}, {}),
         {"+2", "+24", "Excellent!"}},
        {"a square that completes rows 3 and 4 and columns 5 and 6",
         Lines({3, 4}, {5, 6}, {{3, 5}, {3, 6}, {4, 5}, {4, 6}}),
         BlockType::O,
         0,
         3,
         5,
         {{3, 5}, {3, 6}, {4, 5}, {4, 6}},
         Lines({3, 4}, {5, 6}, {}),
         {"+4", "+32", "Amazing!"}},
        {"an upright bar that completes column 7",
         [] {
             Cells v;
             for (int r = 4; r < 8; ++r) v.push_back({r, 7});
             return v;
         }(),
         BlockType::B4,
         0,
         0,
         7,
         {{0, 7}, {1, 7}, {2, 7}, {3, 7}},
         [] {
             Cells v;
             for (int r = 0; r < 8; ++r) v.push_back({r, 7});
             return v;
         }(),
         {"+4", "+8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Setup(c.filled);
        SceneObject* piece = Piece(c.type, c.index, "piece", 0);
        const int before = UIManager::I()->Score();
        EXPECT_TRUE(Showing().empty()) << "points before the move";
        Pointer{engine()}.Place(*piece, c.row, c.column);
        ASSERT_EQ(gp().gamePlayBoard[size_t(c.piece.front().first)][size_t(c.piece.front().second)] == 1,
                  c.lines.empty())
            << "the piece's first cell should be filled, or free again when its line cleared";
        std::vector<Label*> on = Showing();
        std::vector<std::string> texts;
        int sum = 0;
        for (Label* l : on) {
            texts.push_back(l->text);
            if (l->text[0] == '+') sum += std::stoi(l->text.substr(1));
        }
        EXPECT_EQ(texts, c.shown);
        EXPECT_EQ(sum, UIManager::I()->Score() - before) << "the points shown are the points scored";
        ASSERT_EQ(on.size(), c.shown.size());
        // Where they stand: over the middle of the piece, and of the lines, a little above the
        // cubes' tops; the lines' points clear of the piece's.
        const float unit = engine().ScreenSize().y / 1920;  // pixels per canvas unit
        std::vector<Vec2> start;
        for (size_t i = 0; i < on.size(); ++i) {
            Vec2 at = PixelOf(*on[i]), tops = TopsOf(i == 0 ? c.piece : c.lines);
            start.push_back(at);
            EXPECT_LT(std::abs(at.x - tops.x), 2 * unit) << on[i]->text << " not over the middle of its cells";
            EXPECT_LT(at.y, tops.y) << on[i]->text << " below the cubes' tops";
            // The praise stands over the lines' points.
            EXPECT_GT(at.y, tops.y - (i == 2 ? 480 : 300) * unit) << on[i]->text << " far above its cells";
            if (i == 2) {
                EXPECT_LT(at.y, start[1].y - on[1]->fontSize * unit) << "the praise not over the points";
            }
        }
        if (on.size() == 2) {
            UiRect a, b;
            UiRectOf(on[0]->gameObject(), engine().ScreenSize(), a);
            UiRectOf(on[1]->gameObject(), engine().ScreenSize(), b);
            EXPECT_GE(std::abs(a.Center().y - b.Center().y), on[0]->fontSize) << "the two sets of points overlap";
        }
        // They rise, come in and fade out, in the accent; within a second they are gone.
        float highest = 0, lastY = start[0].y;
        bool rising = true;
        for (int frame = 0; frame < 40; ++frame) {
            Frames(1);
            if (Showing().size() != on.size()) break;
            Vec2 at = PixelOf(*on[0]);
            rising = rising && at.y <= lastY;
            lastY = at.y;
            highest = std::max(highest, on[0]->color.a);
            EXPECT_EQ(on[0]->color.WithAlpha(1), ThemeManager::I()->theme[0]->nameLightColor);
        }
        EXPECT_TRUE(rising) << "the points went down";
        EXPECT_LT(lastY, start[0].y - 60 * unit) << "the points did not rise";
        EXPECT_GT(highest, 0.99f) << "the points never showed fully";
        Seconds(0.5f);
        EXPECT_TRUE(Showing().empty()) << "points still shown a second after the move";
    }
}

// Several lines at once burst harder: a cleared cell throws more bits, and faster, the more
// lines the move cleared; the points stay 8 a line.
TEST_F(ScorePopupsTest, SeveralLinesAtOnceBurstHarder) {
    struct Bursts {
        size_t bits;
        float speed;  // the fastest bit's
    };
    auto clear = [&](const Cells& filled, BlockType type, int index, int row, int column) {
        Setup(filled);
        SceneObject* piece = Piece(type, index, "piece", 0);
        const int before = UIManager::I()->Score();
        Pointer{engine()}.Place(*piece, row, column);
        auto* fx = gp().blockBoard[size_t(row)][size_t(column)]->GetComponent<ParticleEffect>();
        Bursts b{fx->particles.size(), 0};
        for (const auto& p : fx->particles) b.speed = std::max(b.speed, std::hypot(p.velocity.x, p.velocity.z));
        return std::pair{b, UIManager::I()->Score() - before};
    };
    auto [one, onePoints] = clear(Row(3, 0, 0), BlockType::B1, 0, 3, 0);
    auto [four, fourPoints] = clear(Lines({3, 4}, {5, 6}, {{3, 5}, {3, 6}, {4, 5}, {4, 6}}), BlockType::O, 0, 3, 5);
    ASSERT_GT(one.bits, 0u) << "no burst for one line";
    EXPECT_GT(four.bits, one.bits) << "four lines burst with no more bits than one";
    EXPECT_GT(four.speed, one.speed) << "four lines burst no faster than one";
    EXPECT_EQ(onePoints, 1 + 8);
    EXPECT_EQ(fourPoints, 4 + 4 * 8);
}

// In the accent of the theme the player chose, like the other accents of the interface.
TEST_F(ScorePopupsTest, InTheAccentOfTheChosenTheme) {
    for (int theme : {1, 3}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        Setup(Row(3, 0, 3));
        ThemeManager::I()->themeButtons[size_t(theme)]->OnClick();
        SceneObject* piece = Piece(BlockType::B4, 1, "piece", 0);
        Pointer{engine()}.Place(*piece, 3, 0);
        Frames(12);
        std::vector<Label*> on = Showing();
        ASSERT_EQ(on.size(), 2u);
        for (Label* l : on)
            EXPECT_EQ(l->color.WithAlpha(1), ThemeManager::I()->theme[size_t(theme)]->nameLightColor) << l->text;
    }
}

}  // namespace
