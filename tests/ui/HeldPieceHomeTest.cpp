// Leaving the game with a piece held, for home or for a new game: the piece goes back to its
// slot and its release, whenever it comes, places nothing.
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

// The restart button pressed while a piece is held. The scene takes one touch at a time, so the
// press comes to the button's click as a second finger would bring it.
TEST_F(ScreensTest, RestartReturnsAHeldPieceAndItsReleasePlacesNothing) {
    const struct {
        const char* when;
        float seconds;  // from the restart to the release
    } rows[] = {{"at once", 0}, {"under the rising curtain", 0.5f}, {"just before the new board", 0.95f}};
    for (auto& r : rows) {
        SCOPED_TRACE(std::string("released ") + r.when);
        Fresh();
        StartGame();
        ui().Score(30);
        Pointer ptr{engine()};
        SceneObject* piece = gp().blockQList.at(0);
        Vec3 slot = piece->GetComponent<BlockMoveMent>()->startPos;
        ptr.DownOn(*piece);
        ptr.Move(1.5f * 2 + 0.2f, 1.65f * 2 + 0.3f - 2.2f);  // over cell (2, 2) of the empty board
        ASSERT_GT(ShadowsShown(gp()), 0) << "the piece shows where it would land";
        auto board = gp().gamePlayBoard;
        size_t sounds = played.size();

        At("GamePlayPanel/Restart")->GetComponent<Button>()->Click();
        EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, nullptr);
        EXPECT_EQ(piece->localPosition, slot);
        EXPECT_FLOAT_EQ(piece->localScale.x, 0.75f);
        EXPECT_EQ(ShadowsShown(gp()), 0);
        Seconds(r.seconds);
        ptr.Up();
        EXPECT_EQ(gp().gamePlayBoard, board) << "nothing placed on the board about to be reset";
        EXPECT_EQ(ui().Score(), 30);
        EXPECT_EQ(piece->localPosition, slot);
        for (size_t i = sounds; i < played.size(); ++i)
            EXPECT_NE(played[i].clip, "SetSound") << "a placement sound under the restart's curtain";

        Seconds(2.2f - r.seconds);
        EXPECT_EQ(Panels(), (Names{"GamePlayPanel"}));
        EXPECT_EQ(gp().gamePlayBoard, decltype(board){}) << "the new game starts empty";
        EXPECT_EQ(ui().Score(), 0);
        EXPECT_EQ(gp().blockQList.size(), 3u);
        EXPECT_EQ(BlockMoveMent::curentBlockMoveMent, nullptr);
    }
}

}  // namespace
