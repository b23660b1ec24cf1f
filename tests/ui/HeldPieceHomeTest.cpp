// Going home with a piece held: the piece goes back to its slot and its release, whenever it
// comes, places nothing.
#include "core/BlockMoveMent.h"
#include "tests/Pointer.h"
#include "tests/ui/ScreensTest.h"

namespace {

int ShadowsShown(GamePlay& gp) {
    int n = 0;
    for (auto& row : gp.shadowBoard)
        for (SceneObject* s : row) n += s->activeSelf();
    return n;
}

TEST_F(ScreensTest, GoingHomeReturnsAHeldPieceAndItsReleasePlacesNothing) {
    const struct {
        const char* when;
        float seconds;  // from the back key to the release
    } rows[] = {{"at once", 0},
                {"under the rising curtain", 0.5f},
                {"under the full curtain", 1.0f},
                {"on the home screen", 2.5f}};
    for (auto& r : rows) {
        SCOPED_TRACE(std::string("released ") + r.when);
        Fresh();
        StartGame();
        Pointer ptr{engine()};
        SceneObject* piece = gp().blockQList.at(0);
        Vec3 slot = piece->GetComponent<BlockMoveMent>()->startPos;
        ptr.DownOn(*piece);
        ptr.Move(1.5f * 2 + 0.2f, 1.65f * 2 + 0.3f - 2.2f);  // over cell (2, 2) of the empty board
        ASSERT_GT(ShadowsShown(gp()), 0) << "the piece shows where it would land";
        auto board = gp().gamePlayBoard;
        int score = ui().Score();
        size_t sounds = played.size();

        BackKey();
        EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, nullptr);
        EXPECT_EQ(piece->localPosition, slot);
        EXPECT_FLOAT_EQ(piece->localScale.x, 0.75f);
        EXPECT_EQ(ShadowsShown(gp()), 0);
        Seconds(r.seconds);
        ptr.Up();
        Seconds(2.5f - r.seconds);

        EXPECT_EQ(Panels(), (Names{"HomePanel"}));
        EXPECT_EQ(gp().gamePlayBoard, board) << "nothing placed";
        EXPECT_EQ(ui().Score(), score);
        for (size_t i = sounds; i < played.size(); ++i)
            EXPECT_NE(played[i].clip, "SetSound") << "a placement sound on the way home";
        EXPECT_EQ(piece->localPosition, slot);
        EXPECT_FLOAT_EQ(piece->localScale.x, 0.75f);
        EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, nullptr);
    }
}

}  // namespace
