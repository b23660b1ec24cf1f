// A placed piece's cubes settle onto the board; a cell plays one clip at a time, and a line's
// clear or shake wins over the settle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/BlockMoveMent.h"
#include "tests/scene/FeelTest.h"

namespace {

class SettleTest : public FeelTest {};

// The bar's cubes come down a few hundredths of a unit and squash a little on the tile, in
// about 0.12 s, then stand exactly where a cube stands; the board's other cubes never move.
TEST_F(SettleTest, APlacedPieceSettlesAndComesToRestInItsPlace) {
    Setup({{6, 6}});
    SceneObject* bar = Piece(BlockType::B4, 1, "bar", 0);
    Pointer{engine()}.Place(*bar, 3, 0);
    ASSERT_EQ(gp().gamePlayBoard[3][0], 1) << "the bar was placed";
    float highest = 0, lowest = 0, flattest = 1;
    int moving = 0;
    for (int frame = 0; frame < 30; ++frame) {
        for (int c = 0; c < 4; ++c) {
            Vec3 p = Cube(3, c)->localPosition, s = Cube(3, c)->localScale;
            // The bottom face: where the cube meets the tile.
            float bottom = p.y - s.y * 0.5f - (RestCube().localPosition.y - RestCube().localScale.y * 0.5f);
            highest = std::max(highest, bottom);
            lowest = std::min(lowest, bottom);
            flattest = std::min(flattest, s.y / RestCube().localScale.y);
        }
        moving += Anim(3, 0)->IsPlaying("Settle");
        EXPECT_TRUE(AtRest(6, 6)) << "frame " << frame << ": a cube that was not placed moved";
        Frames(1);
    }
    EXPECT_GE(highest, 0.02f) << "the cubes come down from a little above the tile";
    EXPECT_LE(highest, 0.1f) << "a drop of a few hundredths of a unit";
    EXPECT_GE(lowest, -1e-4f) << "a cube never sinks into the tile";
    EXPECT_LT(flattest, 0.97f) << "they squash on landing";
    EXPECT_GT(flattest, 0.85f) << "a slight squash";
    EXPECT_GE(moving, 6) << "frames of settle, at 60 a second";
    EXPECT_LE(moving, 9) << "frames of settle, at 60 a second";
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(AtRest(3, c)) << "cube (3, " << c << ") after the settle";
}

// A piece whose cells are partly in the line it completes: the cleared cells play their clear
// to its end and are hidden then, whole; the others settle and stay.
TEST_F(SettleTest, ASettleDuringAClearLeavesTheCellHiddenAtTheEndOfTheClear) {
    struct Case {
        const char* what;
        BlockType type;
        int index;
        Cells filled;
        Cells cleared, kept;  // the piece's cells
    };
    const Case cases[] = {
        {"a bar that completes row 3", BlockType::B4, 1, Row(3, 0, 3), {{3, 0}, {3, 1}, {3, 2}, {3, 3}}, {}},
        {"an upright pair whose lower cube completes row 3", BlockType::B2, 0, Row(3, 5, 5), {{3, 5}}, {{4, 5}}},
        {"a square that completes row 3 and column 1",
         BlockType::O,
         0,
         [] {
             Cells v = Row(3, 0, 1);
             for (int r = 0; r < 8; ++r)
                 if (r != 3 && r != 4) v.push_back({r, 1});
             return v;
         }(),
         {{3, 0}, {3, 1}, {4, 1}},
         {{4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Setup(c.filled);
        SceneObject* piece = Piece(c.type, c.index, "piece", 0);
        Pointer ptr{engine()};
        ptr.Place(*piece, 3, c.cleared.front().second);
        long released = engine().frameCount;
        for (auto [r, col] : c.cleared) ASSERT_EQ(gp().gamePlayBoard[size_t(r)][size_t(col)], 0) << "the line cleared";
        std::vector<long> gone(c.cleared.size(), -1);
        for (int i = 0; i < 40; ++i) {
            for (size_t k = 0; k < c.cleared.size(); ++k) {
                auto [r, col] = c.cleared[k];
                if (gone[k] < 0 && !Cube(r, col)->activeSelf()) gone[k] = engine().frameCount - released;
                EXPECT_FALSE(Anim(r, col)->IsPlaying("Settle")) << "(" << r << ", " << col << ") settles";
            }
            Frames(1);
        }
        // The clear's own 0.3 s, as every cleared cube has it: 18 frames from the release.
        EXPECT_EQ(gone, std::vector<long>(c.cleared.size(), 18)) << "frames until each cleared cube is hidden";
        for (auto [r, col] : c.cleared) {
            EXPECT_FALSE(Cube(r, col)->activeSelf()) << "(" << r << ", " << col << ") shows on a free cell";
            EXPECT_TRUE(AtRest(r, col)) << "(" << r << ", " << col << ") is whole and in place for its next cube";
        }
        for (auto [r, col] : c.kept) {
            EXPECT_TRUE(Cube(r, col)->activeSelf()) << "(" << r << ", " << col << ") is gone";
            EXPECT_TRUE(AtRest(r, col)) << "(" << r << ", " << col << ") settled out of its place";
            EXPECT_EQ(Anim(r, col)->TimesPlayed("Settle"), 1) << "(" << r << ", " << col << ")";
        }
    }
}

// The next piece dragged at once over a line through the cube that is still settling: the
// shake takes the cell over and plays on as long as the preview stands, from the cube's
// place, and the settle does not come back when the shake stops.
TEST_F(SettleTest, APreviewDuringASettlePlaysInFull) {
    for (int after : {0, 2, 5}) {  // frames from the placement to the preview
        SCOPED_TRACE("preview " + std::to_string(after) + " frames after the placement");
        // Row 3 lacks (3, 0) and (3, 1): one cube fills (3, 1), the other's preview over (3, 0)
        // completes the row.
        Setup(Row(3, 0, 1));
        SceneObject* one = Piece(BlockType::B1, 0, "one", -4);
        SceneObject* other = Piece(BlockType::B1, 0, "other", 4);
        Pointer ptr{engine()};
        ptr.Place(*one, 3, 1);
        ASSERT_TRUE(Anim(3, 1)->IsPlaying("Settle")) << "the placed cube settles";
        for (int i = 0; i < after; ++i) Frames(1);
        ptr.DownOn(*other);
        ptr.Move(0.2f, 1.65f * 3 + 0.3f - 2.2f);  // over (3, 0), and held there past the settle's end
        int shaking = 0, rocked = 0;
        for (int i = 0; i < 30; ++i) {
            shaking += Anim(3, 1)->IsPlaying("Vibrate");
            rocked += !(gp().blockBoard[3][1]->localRotation == Quat::Identity());
            EXPECT_TRUE(AtRest(3, 1)) << "frame " << i << ": the shaken cube is out of its place";
            Frames(1);
        }
        EXPECT_EQ(shaking, 30) << "frames of the preview in which the placed cube shook";
        EXPECT_GE(rocked, 25) << "frames in which it was seen rocking";
        ptr.Move(0, -6);  // back over the queue: the preview ends
        ptr.Up();
        Frames(20);
        EXPECT_FALSE(Anim(3, 1)->isPlaying());
        EXPECT_EQ(Anim(3, 1)->TimesPlayed("Settle"), 1);
        EXPECT_TRUE(AtRest(3, 1));
        EXPECT_EQ(gp().blockBoard[3][1]->localRotation, Quat::Identity());
        EXPECT_TRUE(Cube(3, 1)->activeSelf());
    }
}

}  // namespace
