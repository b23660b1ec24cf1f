// Leaving a game keeps it; restarting throws it away.
#include <filesystem>

#include "tests/ui/ScreensTest.h"

TEST_F(ScreensTest, HomeKeepsTheGameAndRestartThrowsItAway) {
    Fresh();
    StartGame();
    std::string file = engine().paths.data + "/GameData.txt";
    SaveData::I()->DeleteData();
    ASSERT_TRUE(std::filesystem::exists(file)) << file << ": the emptied saved game is still a file";
    // Written within the press, before the curtain has covered anything.
    Tap("GamePlayPanel/Home");
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    EXPECT_EQ(Panels(), Names{"GamePlayPanel"});
    Seconds(2.1f);
    StartGame();
    Tap("GamePlayPanel/Restart");
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}
