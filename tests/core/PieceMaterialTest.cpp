// A piece's own material survives being greyed: whatever the order of the first frame and of
// the marks "fits somewhere" and "fits nowhere", the piece comes back in the colour it was
// made in, also when a resumed game greys it before its first frame.
#include "core/BlockSeter.h"
#include "platform/engine/MeshRenderer.h"
#include "tests/Pointer.h"
#include "tests/ui/ScreensTest.h"

namespace {

std::vector<MaterialPtr> CubeMaterials(SceneObject* piece) {
    std::vector<MaterialPtr> m;
    for (auto& cube : piece->children()) m.push_back(cube->GetComponent<MeshRenderer>()->material);
    return m;
}

std::string Names(const std::vector<MaterialPtr>& ms) {
    std::string s;
    for (auto& m : ms) s += (s.empty() ? "" : ",") + (m ? m->name : std::string("none"));
    return s;
}

TEST_F(ScreensTest, APieceComesBackInItsOwnMaterialWhateverTheOrderOfItsMarks) {
    enum Step { Frame, Placed, NotPlaced };
    const struct {
        const char* order;
        std::vector<Step> steps;
    } rows[] = {
        {"grey before the first frame", {NotPlaced, Frame, Placed}},
        {"grey twice before the first frame", {NotPlaced, NotPlaced, Frame, Placed}},
        {"placeable, then grey, before the first frame", {Placed, NotPlaced, Frame, Placed}},
        {"grey after the first frame", {Frame, NotPlaced, Placed}},
        {"grey, placeable, grey, placeable", {NotPlaced, Placed, NotPlaced, Frame, Placed}},
    };
    Fresh();
    StartGame();
    for (auto& r : rows) {
        gp().ResetQBlock();
        SceneObject* piece = gp().CreateBlockQ(int(BlockType::T), 0);
        auto own = CubeMaterials(piece);
        ASSERT_NE(own[0], gp().notPlacedMaterial);
        auto* seter = piece->GetComponent<BlockSeter>();
        for (Step s : r.steps) {
            if (s == Frame) Frames(1);
            if (s == Placed) seter->ObjPlaced();
            if (s == NotPlaced) seter->ObjNotPlaced();
        }
        EXPECT_EQ(Names(CubeMaterials(piece)), Names(own)) << r.order;
        EXPECT_EQ(Names({seter->myMaterial}), Names({own[0]})) << r.order;
    }
}

// A resumed game whose saved bar fits nowhere: it is greyed before its first frame, and once a
// clear makes room it shows its colour again and leaves cubes of that colour on the board.
TEST_F(ScreensTest, ARestoredPieceGreyedAtOnceGetsItsColourBackWhenItFits) {
    Fresh();
    StartGame();
    for (auto& row : gp().gamePlayBoard) row.fill(1);
    gp().gamePlayBoard[0][0] = 0;  // room for a single cube only
    gp().ResetQBlock();
    gp().CreateBlockQ(int(BlockType::B1), 0);
    gp().CreateBlockQ(int(BlockType::B4), 0);  // a bar of four
    Frames(1);
    SaveData::I()->Save();

    Boot();  // the next run, on the same data
    Frames(1);
    Tap("HomePanel/Play");
    Seconds(2.1f);
    ASSERT_EQ(gp().blockQList.size(), 2u);
    SceneObject* cube = gp().blockQList[0];
    SceneObject* bar = gp().blockQList[1];
    ASSERT_EQ(bar->childCount(), 4u);
    EXPECT_EQ(CubeMaterials(bar)[0], gp().notPlacedMaterial) << "the bar fits nowhere";
    MaterialPtr own = bar->GetComponent<BlockSeter>()->myMaterial;
    ASSERT_NE(own, nullptr);
    EXPECT_NE(Names({own}), Names({gp().notPlacedMaterial})) << "the bar's own material is its colour, not the grey";

    Pointer ptr{engine()};
    ptr.Place(*cube, 0, 0);  // completes row 0 and column 0
    Frames(1);
    EXPECT_EQ(Names(CubeMaterials(bar)), Names(std::vector<MaterialPtr>(4, own))) << "the bar fits again";

    ptr.Place(*bar, 0, 0);
    Frames(1);
    for (int r = 0; r < 4; ++r) {
        ASSERT_EQ(gp().gamePlayBoard[r][0], 1) << "the bar lies in column 0";
        EXPECT_EQ(Names({gp().CubeOf(r, 0)->GetComponent<MeshRenderer>()->material}), Names({own}))
            << "board cell (" << r << ", 0)";
        EXPECT_NE(gp().CubeOf(r, 0)->GetComponent<MeshRenderer>()->material, gp().notPlacedMaterial)
            << "a grey cube on the board at (" << r << ", 0)";
    }
}

}  // namespace
