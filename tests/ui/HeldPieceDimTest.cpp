// A held piece over the board where it does not fit is drawn dimmed, and only drawn so: the
// materials the game reads and sets stay exactly what they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BlockMoveMent.h"
#include "core/BlockSeter.h"
#include "platform/engine/MeshRenderer.h"
#include "tests/Pointer.h"
#include "tests/TestSession.h"

namespace {

class HeldPieceDimTest : public GameTest {
protected:
    void SetUp() override {
        Boot();
        StartGame();
        Frames(40);
    }
    // The cubes' dim flags, one letter a cube: D dimmed, L lit.
    static std::string Flags(const SceneObject& piece) {
        std::string s;
        for (auto& cube : piece.children()) s += cube->GetComponent<MeshRenderer>()->dimmed ? 'D' : 'L';
        return s;
    }
    struct Look {
        const Material* material;
        Color color;
    };
    static std::vector<Look> Looks(const SceneObject& piece) {
        std::vector<Look> out;
        for (auto& cube : piece.children()) {
            const MaterialPtr& m = cube->GetComponent<MeshRenderer>()->material;
            out.push_back({m.get(), m->color});
        }
        return out;
    }
    static void ExpectSameLooks(const std::vector<Look>& before, const SceneObject& piece, const std::string& when) {
        std::vector<Look> now = Looks(piece);
        ASSERT_EQ(now.size(), before.size()) << when;
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_EQ(now[i].material, before[i].material) << when << ": cube " << i << " changed material";
            EXPECT_EQ(now[i].color, before[i].color) << when << ": cube " << i << " material recoloured";
        }
    }
    // The pointer that holds a piece with its origin cell on (row, column), as Pointer::Place aims.
    static Vec3 Aim(int row, int column) { return {1.5f * column + 0.2f, 0, 1.65f * row + 0.3f - 2.2f}; }
    // An origin cell where the piece would cover a filled cell of the board while staying on it.
    bool OverlappingOrigin(const SceneObject& piece, int& row, int& column) {
        const BlockMatrix& m = *piece.GetComponent<BlockSeter>()->blockArray;
        const int P = SizeX(m), Q = SizeY(m);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                if (gp().gamePlayBoard[size_t(r)][size_t(c)] == 0) continue;
                for (int i = 0; i < P; ++i)
                    for (int k = 0; k < Q; ++k) {
                        if (!m[size_t(i)][size_t(k)]) continue;
                        int z = r - k, x = c - i;
                        if (z >= 0 && x >= 0 && z + Q <= 8 && x + P <= 8) {
                            row = z;
                            column = x;
                            return true;
                        }
                    }
            }
        return false;
    }
};

TEST_F(HeldPieceDimTest, DimmedExactlyWhileOverTheBoardWhereItDoesNotFit) {
    Pointer p{engine()};
    p.Place(*gp().blockQList.front(), 1, 0);
    Frames(30);
    ASSERT_EQ(gp().blockQList.size(), 2u) << "the first piece was not placed";
    SceneObject& piece = *gp().blockQList.front();
    const std::vector<Look> looks = Looks(piece);
    const std::string lit(piece.childCount(), 'L'), dim(piece.childCount(), 'D');
    int overRow = 0, overColumn = 0;
    ASSERT_TRUE(OverlappingOrigin(piece, overRow, overColumn));

    p.DownOn(piece);
    ASSERT_EQ(BlockMoveMent::curentBlockMoveMent, piece.GetComponent<BlockMoveMent>());
    EXPECT_EQ(Flags(piece), lit) << "just lifted from the queue, outside the board";
    struct Case {
        const char* where;
        Vec3 pointer;
        bool dimmed;
    } cases[] = {
        {"over free cells where it fits", Aim(4, 3), false},
        {"over the placed piece", Aim(overRow, overColumn), true},
        {"back over free cells", Aim(5, 2), false},
        {"over the placed piece again", Aim(overRow, overColumn), true},
        {"off the board, over the queue", {5, 0, -6}, false},
        {"over the placed piece once more", Aim(overRow, overColumn), true},
    };
    for (const Case& c : cases) {
        p.Move(c.pointer.x, c.pointer.z);
        // The game's own landing shadow shows exactly where the piece fits over the board.
        bool preview = false;
        for (auto& row : gp().shadowBoard)
            for (SceneObject* s : row) preview = preview || s->activeSelf();
        EXPECT_EQ(Flags(piece), c.dimmed ? dim : lit) << c.where;
        if (c.dimmed) {
            EXPECT_FALSE(preview) << c.where << ": the game shows a landing shadow where it does not fit";
        }
        ExpectSameLooks(looks, piece, c.where);
    }
    // Let go where it does not fit: back to the queue, lit again.
    p.Up();
    EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, nullptr);
    EXPECT_EQ(Flags(piece), lit) << "returned to the queue";
    ExpectSameLooks(looks, piece, "returned to the queue");
    // The board's cubes are never dimmed: they show what the board holds.
    for (auto& row : gp().blockBoard)
        for (SceneObject* cell : row)
            EXPECT_FALSE(cell->GetChild(0)->GetComponent<MeshRenderer>()->dimmed) << cell->name;
}

TEST_F(HeldPieceDimTest, AGreyPieceThatFitsNowhereKeepsItsGreyAndIsDimmedOverTheBoard) {
    Pointer p{engine()};
    p.Place(*gp().blockQList.front(), 1, 0);
    Frames(30);
    SceneObject& piece = *gp().blockQList.front();
    // What the end-of-game check does to a piece that fits nowhere.
    piece.GetComponent<BlockSeter>()->ObjNotPlaced();
    const std::vector<Look> grey = Looks(piece);
    for (const Look& l : grey) ASSERT_EQ(l.material, gp().notPlacedMaterial.get());
    int row = 0, column = 0;
    ASSERT_TRUE(OverlappingOrigin(piece, row, column));
    p.DownOn(piece);
    p.Move(Aim(row, column).x, Aim(row, column).z);
    EXPECT_EQ(Flags(piece), std::string(piece.childCount(), 'D'));
    ExpectSameLooks(grey, piece, "held over the board");
    p.Up();
    EXPECT_EQ(Flags(piece), std::string(piece.childCount(), 'L'));
    ExpectSameLooks(grey, piece, "returned");
}

}  // namespace
