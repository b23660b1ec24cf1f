// The preferences file as the game finds it: missing, unreadable, damaged as a whole or in one
// key. Only a missing file is a first run; nothing the file held is lost by a rewrite.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/storage/Log.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"
#include "ui/AudioManager.h"

namespace fs = std::filesystem;

namespace {

class PrefsFileTest : public GameTest {
protected:
    std::string Config() const { return dir.path + "/config"; }
    std::string File() const { return Config() + "/prefs.json"; }
    void BootOver(const std::function<void()>& plant) {
        session.reset();
        fs::remove_all(Config());
        fs::create_directories(Config());
        plant();
        SessionOptions o;
        o.dataDir = dir.path;
        o.seed = 5;
        session = std::make_unique<Session>(&backend, o);
    }
    std::vector<std::string> ErrorsAbout(const std::string& what) {
        std::vector<std::string> out;
        for (auto& l : engine().log.entries())
            if (l.level == Log::Level::Error && l.text.find(what) != std::string::npos) out.emplace_back(l.text);
        return out;
    }
    // What the config directory holds besides the preferences file.
    std::vector<std::string> Beside() {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(Config()))
            if (e.path().filename() != "prefs.json") out.push_back(e.path().filename().string());
        return out;
    }
    // What a player's first minutes change: a best score (the tutorial raises none) and a switch.
    void Play() {
        Frames(2);
        UIManager::I()->HighScore(9);
        AudioManager::I()->Music(0);
        Frames(2);
    }
};

TEST_F(PrefsFileTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> plant;
        std::function<std::string(const std::string&)> look;  // what stands there, to compare
    };
    auto mode = [](const std::string& p) {
        struct stat st {};
        lstat(p.c_str(), &st);
        return std::to_string(st.st_mode);
    };
    std::vector<Case> cases = {
        {"a loop of links", [](const std::string& p) { fs::create_symlink("prefs.json", p); },
         [&](const std::string& p) { return mode(p) + " -> " + fs::read_symlink(p).string(); }},
        {"a directory", [](const std::string& p) { fs::create_directory(p); },
         [&](const std::string& p) { return mode(p); }},
    };
    if (geteuid() != 0)  // the superuser reads whatever the permissions say
        cases.push_back({"a file without read permission",
                         [](const std::string& p) {
                             std::ofstream(p) << R"({"Tutorial": 1, "HighScore": 500})";
                             chmod(p.c_str(), 0);
                         },
                         [&](const std::string& p) {
                             chmod(p.c_str(), 0600);
                             std::string text = driver::ReadAll(p);
                             chmod(p.c_str(), 0);
                             return mode(p) + text;
                         }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BootOver([&] { c.plant(File()); });
        const std::string before = c.look(File());
        EXPECT_EQ(ErrorsAbout("prefs.json").size(), 1u);
        // The defaults, as on a first run: the tutorial comes first.
        EXPECT_EQ(engine().prefs.GetInt("Tutorial", -1), -1);
        StartGame();
        EXPECT_EQ(gp().gameType, GameType::Tutorial);
        Play();
        // The changes hold for the run, in memory, and the file stays as it was.
        EXPECT_EQ(engine().prefs.GetInt("HighScore", 0), 9);
        EXPECT_EQ(engine().prefs.GetInt("Music", 1), 0);
        EXPECT_EQ(c.look(File()), before);
        EXPECT_EQ(Beside(), std::vector<std::string>{});
        EXPECT_EQ(ErrorsAbout("prefs.json").size(), 1u) << "one line, not one per change";
        session.reset();
        chmod(File().c_str(), 0600);
    }
}

TEST_F(PrefsFileTest, AStartUpWithNothingChangedWritesNothing) {
    const std::string text =
        R"({"CurentTheme": 2, "HighScore": 40, "Music": 0, "Sound": 1, "Tutorial": 1, "Vaibrate": 1})";
    BootOver([&] { std::ofstream(File()) << text; });
    struct stat st {};
    ASSERT_EQ(stat(File().c_str(), &st), 0);
    const ino_t inode = st.st_ino;
    Frames(30);
    ASSERT_EQ(stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inode) << "the file was replaced";
    EXPECT_EQ(driver::ReadAll(File()), text);
    EXPECT_EQ(engine().prefs.GetInt("CurentTheme", 0), 2);
    EXPECT_EQ(UIManager::I()->homeHighScoreText->text, "40");
    // A real change is written (coalesced: when flushed, as at a pause or a game's end).
    UIManager::I()->Score(41);
    engine().prefs.Flush();
    EXPECT_EQ(nlohmann::json::parse(driver::ReadAll(File()))["HighScore"], 41);
}

// One bad value spoils only its own key, with one line; the file's text is kept aside, once,
// before the first write over it.
TEST_F(PrefsFileTest, ABadValueCountsAsAbsentForItsKeyAlone) {
    const std::string good = R"("Tutorial": 1, "HighScore": 30, "CurentTheme": 2, "Music": 0)";
    struct Case {
        std::string text;
        std::string badKey;  // empty: the whole file is damaged
        bool tutorial;       // whether the defaults bring the tutorial back
    } cases[] = {
        {R"({"HighScore": -3, "Tutorial": 1, "CurentTheme": 2, "Music": 0})", "HighScore", false},
        {R"({"HighScore": 12.5, "Tutorial": 1, "CurentTheme": 2, "Music": 0})", "HighScore", false},
        {R"({"HighScore": "12", "Tutorial": 1, "CurentTheme": 2, "Music": 0})", "HighScore", false},
        {R"({"HighScore": 99999999999, "Tutorial": 1, "CurentTheme": 2, "Music": 0})", "HighScore", false},
        {R"({"Tutorial": 2, "HighScore": 30, "CurentTheme": 2, "Music": 0})", "Tutorial", true},
        {R"({"Tutorial": 7, "HighScore": 30, "CurentTheme": 2, "Music": 0})", "Tutorial", true},
        {R"({"Tutorial": -1, "HighScore": 30, "CurentTheme": 2, "Music": 0})", "Tutorial", true},
        {R"({"Tutorial": true, "HighScore": 30, "CurentTheme": 2, "Music": 0})", "Tutorial", true},
        {R"({"CurentTheme": 4, "Tutorial": 1, "HighScore": 30, "Music": 0})", "CurentTheme", false},
        {R"({"CurentTheme": -1, "Tutorial": 1, "HighScore": 30, "Music": 0})", "CurentTheme", false},
        {R"({"Music": 2, "Tutorial": 1, "HighScore": 30, "CurentTheme": 2})", "Music", false},
        {R"({"Music": "off", "Tutorial": 1, "HighScore": 30, "CurentTheme": 2})", "Music", false},
        {R"({"Sound": -1, )" + good + "}", "Sound", false},
        {R"({"Vaibrate": [1], )" + good + "}", "Vaibrate", false},
        {"{" + good + ", \"Tutorial\"", "", true},
        {"[" + good + "]", "", true},
    };
    // The defaults, and the values the good keys hold.
    const std::map<std::string, std::pair<int, int>> keys = {{"Tutorial", {0, 1}},    {"HighScore", {0, 30}},
                                                             {"CurentTheme", {0, 2}}, {"Music", {1, 0}},
                                                             {"Sound", {1, 1}},       {"Vaibrate", {1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BootOver([&] { std::ofstream(File()) << c.text; });
        auto errors = ErrorsAbout(c.badKey.empty() ? "prefs.json" : "Preferences: " + c.badKey + " is ");
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_EQ(ErrorsAbout("Preferences").size(), 1u);
        for (auto& [key, values] : keys) {
            const bool absent = c.badKey.empty() || c.badKey == key;
            EXPECT_EQ(engine().prefs.GetInt(key, values.first), absent ? values.first : values.second) << key;
        }
        StartGame();
        EXPECT_EQ(gp().gameType, c.tutorial ? GameType::Tutorial : GameType::RealGame);
        EXPECT_FALSE(gp().blockQList.empty()) << "a game with no piece never ends";
        EXPECT_FALSE(fs::exists(File() + ".damaged") && driver::ReadAll(File()) == c.text)
            << "copied aside, yet not written";

        // The first write over the file keeps its text aside first; a second does not copy it again.
        UIManager::I()->HighScore(31);
        engine().prefs.Flush();  // the file follows the store coalesced
        EXPECT_EQ(driver::ReadAll(File() + ".damaged"), c.text);
        auto now = nlohmann::json::parse(driver::ReadAll(File()));
        EXPECT_EQ(now["HighScore"], 31);
        // The bad value is gone from the file; its key holds the default if anything.
        if (!c.badKey.empty() && c.badKey != "HighScore") {
            const int fallback = keys.at(c.badKey).first;
            EXPECT_EQ(now.value(c.badKey, fallback), fallback) << now.dump();
        }
        fs::remove(File() + ".damaged");
        UIManager::I()->HighScore(32);
        EXPECT_FALSE(fs::exists(File() + ".damaged"));
    }

    // A sound file is never copied aside.
    BootOver([&] { std::ofstream(File()) << "{" + good + "}"; });
    EXPECT_EQ(ErrorsAbout("Preferences").size(), 0u);
    UIManager::I()->HighScore(31);
    EXPECT_EQ(Beside(), std::vector<std::string>{});
}

}  // namespace
