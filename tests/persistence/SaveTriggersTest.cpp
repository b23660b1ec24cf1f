// When the saved game is written, kept and emptied: pause and resume, the keyboard's keys, the
// end of a game, the tutorial, and a disk that refuses the write.
#include <sys/stat.h>

#include <functional>

#include "platform/storage/Files.h"
#include "platform/storage/Log.h"
#include "tests/persistence/SaveTest.h"

namespace {
bool HasScore(const std::optional<std::string>& text, int score) {
    return text && text->ends_with(",\"score\":" + std::to_string(score) + "}\n");
}
}  // namespace

TEST_F(SaveTest, PauseAndResumeWriteTheGameButNotOnTheHomeScreen) {
    Boot();
    StartGame();
    ui().Score(5);
    Pause(true);
    EXPECT_TRUE(HasScore(FileText(), 5)) << FileText().value_or("(no file)");
    EXPECT_TRUE(save().IsDataAvialbel());

    ui().Score(9);
    Pause(false);
    EXPECT_TRUE(HasScore(FileText(), 9)) << FileText().value_or("(no file)");

    // Home: the board is hidden and the file keeps the game it holds.
    const auto before = FileText();
    gp().BoardStatus(false);
    ui().Score(11);
    engine().log.Clear();
    Pause(true);
    Pause(false);
    EXPECT_EQ(FileText(), before);
    EXPECT_FALSE(engine().log.Contains("DeletData"));
}

TEST_F(SaveTest, NoSaveOfAnEndedGameOrOfTheTutorial) {
    struct Case {
        const char* name;
        std::function<void()> set;
    } cases[] = {
        {"game over", [this] { gp().isGameOver = true; }},
        {"game-over panel showing", [this] { ui().allPanels[size_t(DisplayPanel::GameOverPanel)]->SetActive(true); }},
        {"tutorial", [this] { gp().gameType = GameType::Tutorial; }},
        // Just after the tutorial's end: the real game is on, but its board is still the tutorial's.
        {"tutorial's blocked cells", [this] { gp().gamePlayBoard[4][5] = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boot();
        StartGame();
        ui().Score(3);
        save().Save();
        const auto before = FileText();
        ASSERT_TRUE(HasScore(before, 3));

        c.set();
        ui().Score(8);
        engine().log.Clear();
        Pause(true);
        Pause(false);
        Press(Key::S);
        Frames(1);
        EXPECT_EQ(FileText(), before);
        EXPECT_FALSE(engine().log.Contains("DeletData"));
    }
}

TEST_F(SaveTest, PauseBeforeTheFirstGameKeepsTheSavedOne) {
    Boot();
    const std::string earlier = "an earlier run's game\n";
    WriteFile(earlier);
    // Straight after start the board has never been built.
    Pause(true);
    Pause(false);
    EXPECT_EQ(FileText(), earlier);
}

TEST_F(SaveTest, DeleteDataLeavesAnEmptyFile) {
    Boot();
    for (bool hadGame : {false, true}) {
        SCOPED_TRACE(hadGame ? "over a saved game" : "no file yet");
        if (!hadGame) {
            ASSERT_FALSE(std::filesystem::exists(FilePath()));
        } else {
            StartGame();
            save().Save();
            ASSERT_TRUE(save().IsDataAvialbel());
        }
        engine().log.Clear();
        save().DeleteData();
        EXPECT_EQ(FileText(), std::string());
        EXPECT_TRUE(std::filesystem::exists(FilePath()));
        EXPECT_EQ(engine().log.Count("DeletData"), 1);
        EXPECT_FALSE(save().IsDataAvialbel());
    }
    save().DeleteFile();
    EXPECT_FALSE(std::filesystem::exists(FilePath()));
}

TEST_F(SaveTest, KeysSaveLoadAndEmptyInThatOrderInOneFrame) {
    Boot();
    StartGame();
    ui().Score(6);
    engine().log.Clear();
    // Pressed in the opposite order: the game still looks at S, then L, then D.
    Press(Key::D);
    Press(Key::L);
    Press(Key::S);
    Frames(1);

    int saved = LineIndex(dir.path + "/GameData.txt");
    int loaded = LineIndex("Data is loaded");
    int emptied = LineIndex("DeletData", saved + 1);
    EXPECT_GE(saved, 0);
    EXPECT_GT(loaded, saved);
    EXPECT_GT(emptied, loaded);
    ASSERT_TRUE(save().gameDataRe.has_value());
    EXPECT_EQ(save().gameDataRe->score, 6);
    EXPECT_EQ(FileText(), std::string());

    // Alone, each key does its one thing.
    Press(Key::S);
    Frames(1);
    EXPECT_TRUE(HasScore(FileText(), 6));
    ui().Score(0);
    Press(Key::L);
    Frames(1);
    EXPECT_EQ(ui().Score(), 6);
    Press(Key::D);
    Frames(1);
    EXPECT_EQ(FileText(), std::string());
}

TEST_F(SaveTest, FailedWriteKeepsTheOldFile) {
    Boot();
    StartGame();
    ui().Score(2);
    save().Save();
    const auto old = FileText();
    ASSERT_TRUE(HasScore(old, 2));
    ui().Score(12);

    // The temporary file cannot be made: a directory stands at every name the writes draw.
    std::filesystem::create_directory(FilePath() + ".tmp");
    struct FixedNames {
        FixedNames() {
            Files::SetTemporaryNames([](const std::string& path) { return path + ".tmp"; });
        }
        ~FixedNames() { Files::SetTemporaryNames(nullptr); }
    } fixed;
    for (auto [name, act] : {std::pair<const char*, void (SaveData::*)()>{"Save", &SaveData::Save},
                             {"DeleteData", &SaveData::DeleteData}}) {
        SCOPED_TRACE(name);
        engine().log.Clear();
        (save().*act)();
        EXPECT_EQ(FileText(), old);
        EXPECT_EQ(Errors().size(), 1u);
        EXPECT_FALSE(engine().log.Contains(dir.path + "/GameData.txt"));
    }
    EXPECT_TRUE(save().IsDataAvialbel());
    std::filesystem::remove(FilePath() + ".tmp");
    Files::SetTemporaryNames(nullptr);

    // The file cannot be replaced: its path is a directory. Nothing is left behind.
    std::filesystem::remove(FilePath());
    std::filesystem::create_directory(FilePath());
    engine().log.Clear();
    save().Save();
    EXPECT_TRUE(std::filesystem::is_directory(FilePath()));
    for (auto& e : std::filesystem::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename().string().find("GameData.txt."), std::string::npos) << e.path();
    EXPECT_EQ(Errors().size(), 1u);
    // Whatever stands there is no saved game, and looking at it does not crash.
    save().Load();
    EXPECT_FALSE(save().IsDataAvialbel());
}

// A link planted beside the saved game, at the name its temporary file once always had, is
// not followed: the save leaves the link's target alone and the saved game stays a plain file.
TEST_F(SaveTest, APlantedLinkIsNotFollowed) {
    Boot();
    StartGame();
    TempDir elsewhere;
    const std::string target = elsewhere.path + "/precious";
    std::ofstream(target) << "precious";
    std::filesystem::create_symlink(target, FilePath() + ".tmp");
    ui().Score(3);
    engine().log.Clear();
    save().Save();
    EXPECT_TRUE(Errors().empty());
    std::stringstream kept;
    kept << std::ifstream(target).rdbuf();
    EXPECT_EQ(kept.str(), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(FilePath()));
    EXPECT_TRUE(HasScore(FileText(), 3));
    save().DeleteData();
    EXPECT_EQ(FileText(), std::string());
    EXPECT_FALSE(std::filesystem::is_symlink(FilePath()));
    kept.str("");
    kept << std::ifstream(target).rdbuf();
    EXPECT_EQ(kept.str(), "precious");
}

// The data directory removed while the game runs: the next write makes it again, for the saved
// game and the preferences alike.
TEST_F(SaveTest, ARemovedDataDirectoryIsMadeAgainAtTheNextWrite) {
    Boot();
    StartGame();
    ui().Score(5);
    std::filesystem::remove_all(dir.path);
    engine().log.Clear();
    Pause(true);
    EXPECT_TRUE(HasScore(FileText(), 5));
    std::filesystem::remove_all(dir.path);
    save().DeleteData();
    EXPECT_EQ(FileText(), std::string());
    std::filesystem::remove_all(dir.path);
    ui().Score(6);           // a new best score
    engine().prefs.Flush();  // reaches the disk coalesced, at once on pause or game end
    std::stringstream prefs;
    prefs << std::ifstream(dir.path + "/config/prefs.json").rdbuf();
    EXPECT_NE(prefs.str().find("\"HighScore\": 6"), std::string::npos) << prefs.str();
    EXPECT_TRUE(Errors().empty()) << Errors()[0];
}
