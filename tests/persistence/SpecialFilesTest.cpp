// Something other than a plain file of a sensible size where the game keeps its files: a FIFO,
// a device, a directory, a huge file. Each reads as damaged with one error line, and the game
// plays on; none hangs it or fills its memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "persistence/GameData.h"
#include "persistence/SaveData.h"
#include "platform/storage/AppSettings.h"
#include "platform/storage/Log.h"
#include "platform/storage/Preferences.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"

namespace fs = std::filesystem;

namespace {

// Runs `body` in a child process, so that a hang is a failure after `seconds` instead of a
// test that never ends; what the child prints comes back.
struct Guarded {
    bool finished = false;
    std::string out;
};
Guarded RunGuarded(unsigned seconds, const std::function<std::string()>& body) {
    TempDir io;
    const std::string file = io.path + "/out.txt";
    pid_t child = fork();
    if (child == 0) {
        alarm(seconds);
        std::string out = body();
        std::ofstream(file) << out;
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Guarded g;
    g.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    g.out = driver::ReadAll(file);
    return g;
}

// A saved game with cell (0, 0) filled, no queue, and the score 5.
std::string SavedGame() {
    GameData g;
    g.blockData.resize(64);
    g.blockData[0].blockStatus = 1;
    g.score = 5;
    return g.ToText() + "\n";
}

// The text padded with spaces to `size` bytes: still what it was, only larger.
std::string PaddedTo(std::string text, size_t size) {
    text.resize(size, ' ');
    return text;
}

struct Target {
    const char* name;  // the file's name, as its error line gives it
    std::string (*path)(const std::string& dataDir, const std::string& assetDir);
    std::string good;  // a content that reads as something
    size_t limit;
};

const Target kTargets[] = {
    {"GameData.txt", [](const std::string& d, const std::string&) { return d + "/GameData.txt"; }, SavedGame(),
     SaveData::kFileLimit},
    {"prefs.json", [](const std::string& d, const std::string&) { return d + "/config/prefs.json"; },
     R"({"Tutorial": 1, "HighScore": 77})", Preferences::kFileLimit},
    {"settings.json", [](const std::string&, const std::string& a) { return a + "/settings.json"; },
     R"({"leaderboardId": "board_x"})", AppSettings::kLimit},
};

struct Stand {
    const char* what;
    std::function<void(const std::string& path, const Target& t)> make;
    bool readable;  // whether the file's content counts
};

const Stand kStands[] = {
    {"a FIFO", [](const std::string& p, const Target&) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, false},
    {"a link to a device", [](const std::string& p, const Target&) { fs::create_symlink("/dev/null", p); }, false},
    {"a directory", [](const std::string& p, const Target&) { fs::create_directory(p); }, false},
    {"a file one byte over the limit",
     [](const std::string& p, const Target& t) { std::ofstream(p) << PaddedTo(t.good, t.limit + 1); }, false},
    {"a file at the limit",
     [](const std::string& p, const Target& t) { std::ofstream(p) << PaddedTo(t.good, t.limit); }, true},
};

TEST(SpecialFiles, ReadAsDamagedWithOneErrorLineAndTheGamePlaysOn) {
    for (const Target& t : kTargets) {
        for (const Stand& s : kStands) {
            SCOPED_TRACE(std::string(s.what) + " in place of " + t.name);
            TempDir data, assets;
            fs::create_directories(data.path + "/config");
            if (std::string(t.name) != "prefs.json")
                std::ofstream(data.path + "/config/prefs.json") << R"({"Tutorial": 1})";
            if (std::string(t.name) != "settings.json")
                fs::copy_file(std::string(TESSALINE_ASSET_DIR) + "/settings.json", assets.path + "/settings.json");
            s.make(t.path(data.path, assets.path), t);

            Guarded run = RunGuarded(10, [&] {
                HeadlessBackend backend;
                SessionOptions o;
                o.dataDir = data.path;
                o.assetDir = assets.path;
                o.seed = 3;
                Session session(&backend, o);
                Engine& e = session.engine();
                UIManager::I()->PenalOn(DisplayPanel::GamePlayPanel);
                GamePlay::I()->CreateGameBoard();
                for (int i = 0; i < 3; ++i) e.Frame(HeadlessBackend::kFrameTime);
                std::ostringstream out;
                for (auto& line : e.log.entries())
                    if (line.level == Log::Level::Error && line.text.find(t.name) != std::string::npos)
                        out << "error: " << line.text << "\n";
                out << "highScore " << e.prefs.GetInt("HighScore", 0) << "\n";
                out << "score " << UIManager::I()->score << "\n";
                out << "leaderboard " << e.appSettings.Get("leaderboardId") << "\n";
                out << "queue " << GamePlay::I()->blockQList.size() << "\n";
                return out.str();
            });
            if (!run.finished) {
                ADD_FAILURE() << "the game hung or crashed";
                continue;
            }
            std::istringstream lines(run.out);
            int errors = 0;
            std::map<std::string, std::string> seen;
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("error: ", 0) == 0)
                    ++errors;
                else
                    seen[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
            }
            EXPECT_EQ(errors, s.readable ? 0 : 1) << run.out;
            const std::string name = t.name;
            // The restored score is a new best.
            const bool game = name == "GameData.txt" && s.readable;
            EXPECT_EQ(seen["highScore"], name == "prefs.json" && s.readable ? "77" : game ? "5" : "0") << run.out;
            EXPECT_EQ(seen["score"], name == "GameData.txt" && s.readable ? "5" : "0") << run.out;
            EXPECT_EQ(seen["leaderboard"] == "board_x", name == "settings.json" && s.readable) << run.out;
            // A fresh game deals three pieces and the saved one had none left; without the
            // preferences the tutorial's first challenge, one piece, comes first.
            const char* queue = name == "GameData.txt" && s.readable  ? "0"
                                : name == "prefs.json" && !s.readable ? "1"
                                                                      : "3";
            EXPECT_EQ(seen["queue"], queue) << run.out;
        }
    }
}

}  // namespace
