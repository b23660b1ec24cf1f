// Leaving the tutorial between a drop and its next step.
#include "tests/ui/ScreensTest.h"

namespace {

class TutorialLeaveTest : public ScreensTest {};

TEST_F(TutorialLeaveTest, GoingHomeBeforeTheNextStepKeepsItForTheNextPlay) {
    GamePlay::count = 0;
    Fresh({{"Tutorial", 0}});
    StartGame();
    ASSERT_EQ(GamePlay::count, 1);
    ASSERT_EQ(gp().tutorialMessageText->text, "Make Vertical Lines");
    // The piece is placed: the next challenge is due in 2 seconds. The player leaves at once.
    gp().RemoveBlock_BlockQList(gp().blockQList.at(0));
    Tap("GamePlayPanel/Home");
    Seconds(3);
    EXPECT_EQ(Panels(), Names{"HomePanel"});
    EXPECT_EQ(GamePlay::count, 1);  // nothing ran behind the home screen
    EXPECT_FALSE(gp().BoardStatus());
    StartGame();
    EXPECT_EQ(GamePlay::count, 2);
    EXPECT_EQ(gp().tutorialMessageText->text, "Make Horizontal Lines");
    EXPECT_EQ(Panels(), Names{"GamePlayPanel"});
}

}  // namespace
