// A saved game that stands but cannot be read is no saved game, yet it is not ours to replace:
// a whole run plays over it (placements, pause and resume, the S and D keys, home, restart)
// and leaves it exactly as it was, with one error line. Only a missing file is no game at all.
//
// The superuser reads any file whatever its mode, so a file without read permission is tried
// by a game process of an unprivileged user: as root the child process drops to "nobody"
// (setresuid) before the game starts.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "persistence/GameData.h"
#include "persistence/SaveData.h"
#include "platform/storage/Log.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"

namespace fs = std::filesystem;

namespace {

std::string SavedGame() {
    GameData g;
    g.blockData.resize(64);
    g.blockData[9].blockStatus = 1;
    g.score = 31;
    return g.ToText() + "\n";
}

// What stands at a path, as far as a write over it would change it.
std::string Look(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "(nothing)";
    std::ostringstream out;
    out << "mode " << std::oct << st.st_mode << std::dec << ", inode " << st.st_ino;
    if (S_ISLNK(st.st_mode)) out << ", link to " << fs::read_symlink(path).string();
    if (S_ISREG(st.st_mode)) out << ", " << st.st_size << " bytes: " << driver::ReadAll(path).substr(0, 200);
    return out.str();
}

// Runs a game in a child process, as an unprivileged user when the test runs as root, and
// returns what the child printed; "(failed)" when it did not end well.
std::string PlayAsAPlayer(const std::string& dataDir, const std::function<std::string()>& body) {
    const bool root = ::geteuid() == 0;
    uid_t uid = 65534;
    gid_t gid = 65534;
    if (const passwd* nobody = ::getpwnam("nobody")) uid = nobody->pw_uid, gid = nobody->pw_gid;
    if (root)  // the player's own directory: everything in it but the saved game is theirs
        for (auto& e : fs::recursive_directory_iterator(dataDir))
            if (e.path().filename() != "GameData.txt") (void)::lchown(e.path().c_str(), uid, gid);
    if (root) (void)::chown(dataDir.c_str(), uid, gid);
    TempDir io;
    (void)::chmod(io.path.c_str(), 0777);
    const std::string out = io.path + "/out.txt";
    pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20);
        if (root &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0))
            ::_exit(3);
        std::string text = body();
        std::ofstream(out) << text;
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "(failed: " + std::to_string(status) + ")";
    return driver::ReadAll(out);
}

struct Stand {
    const char* what;
    std::function<void(const std::string& path)> make;
};

TEST(UnreadableSavedGame, IsLeftAsItIsForTheWholeRunWithOneErrorLine) {
    const Stand stands[] = {
        {"a file without read permission",
         [](const std::string& p) {
             std::ofstream(p) << SavedGame();
             ::chmod(p.c_str(), 0);
         }},
        {"a directory", [](const std::string& p) { fs::create_directory(p); }},
        {"a loop of links", [](const std::string& p) { fs::create_symlink("GameData.txt", p); }},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a file over the size limit",
         [](const std::string& p) {
             std::string text = SavedGame();
             text.resize(SaveData::kFileLimit + 1, ' ');
             std::ofstream(p) << text;
         }},
    };
    for (const Stand& s : stands) {
        SCOPED_TRACE(s.what);
        TempDir data;
        StorePrefs(data.path, {{"Tutorial", 1}});
        const std::string path = data.path + "/GameData.txt";
        s.make(path);
        const std::string before = Look(path);

        std::string run = PlayAsAPlayer(data.path, [&] {
            HeadlessBackend backend;
            SessionOptions o;
            o.dataDir = data.path;
            o.seed = 3;
            Session session(&backend, o);
            Engine& e = session.engine();
            auto frames = [&](int n) {
                for (int i = 0; i < n; ++i) e.Frame(HeadlessBackend::kFrameTime);
            };
            std::ostringstream out;
            UIManager::I()->PlayButton();
            frames(150);
            GamePlay& gp = *GamePlay::I();
            out << "score " << UIManager::I()->score << "\nqueue " << gp.blockQList.size() << "\n";
            // Every way the game writes its saved game: a placement, pause and resume, the keys,
            // the home button, a restart.
            out << "placed " << bool(driver::Drop(e, gp.blockQList.at(0), 0, 0)) << "\n";
            frames(90);
            e.Dispatch(InputEvent::Paused(true));
            e.Dispatch(InputEvent::Paused(false));
            e.PushEvent(InputEvent::KeyDown(Key::S));
            e.PushEvent(InputEvent::KeyDown(Key::D));
            frames(1);
            UIManager::I()->HomeButton(2);
            frames(150);
            UIManager::I()->PlayButton();
            frames(150);
            UIManager::I()->RestartGame();
            frames(150);
            for (auto& line : e.log.entries())
                if (line.level == Log::Level::Error) out << "error: " << line.text << "\n";
            return out.str();
        });
        std::istringstream lines(run);
        int errors = 0, naming = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("error: ", 0) != 0) continue;
            ++errors;
            naming += line.find(path) != std::string::npos;
        }
        EXPECT_EQ(errors, 1) << run;
        EXPECT_EQ(naming, 1) << "the error line names the file\n" << run;
        // No saved game: a new game of three pieces from score 0, whose first piece is placed.
        EXPECT_NE(run.find("score 0\nqueue 3\nplaced 1\n"), std::string::npos) << run;
        EXPECT_EQ(Look(path), before) << run;
        ::chmod(path.c_str(), 0600);
    }
}

}  // namespace
