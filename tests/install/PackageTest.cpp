// The game as a packager ships it: `cmake --install` lays out a desktop game that validates and
// plays from its own tree, and `cpack -G DEB` makes a Debian package of the same files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/TestSession.h"
#include "tests/desktop/VideoDriverSkip.h"

namespace {

// Installs or packages the build into a scratch directory, then checks the result from outside
// with shell commands. Sh runs each command and returns a Ran, whose code stays -1 if the command
// could not be started. The tests check the code first and use the output as the failure message.
// Installed makes a fresh install for each of its tests, while the Debian test builds one package
// and lists, queries, unpacks and plays it.
struct Ran {
    int code = -1;
    std::string out;  // standard output and error together
};
// The redirection is added at the end of the command, so in "cd / && env ..." it covers the env
// part and not the cd.
Ran Sh(const std::string& cmd) {
    Ran r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    // Reading to the end before pclose keeps a command with much output from blocking on a full
    // pipe. Each chunk is appended by its length, so a short last one is right.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    int status = pclose(p);
    // An end by signal counts as -1. A tool that is not installed gives the shell's 127, so the
    // checks for 0 catch both.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
// Quotes a path for the shell, so that spaces and dollar signs stay literal. The string must hold
// no single quote itself, as that would end the quoting.
std::string Q(const std::string& s) { return "'" + s + "'"; }

// What every installed copy holds, below its prefix.
const char* const kInstalled[] = {
    "bin/tessaline",
    "share/tessaline/assets/settings.json",
    "share/tessaline/assets/fonts/Comfortaa-Bold.ttf",
    "share/tessaline/assets/fonts/MaterialIcons-Regular.ttf",
    "share/applications/com.tessaline.game.desktop",
    "share/metainfo/com.tessaline.game.metainfo.xml",
    "share/man/man6/tessaline.6.gz",
    "share/icons/hicolor/48x48/apps/com.tessaline.game.png",
    "share/icons/hicolor/128x128/apps/com.tessaline.game.png",
    "share/icons/hicolor/256x256/apps/com.tessaline.game.png",
    "share/icons/hicolor/scalable/apps/com.tessaline.game.svg",
};

// A PNG's width and height from its header.
bool PngSize(const std::string& path, int& w, int& h) {
    // The first 24 bytes are enough: signature, chunk length and chunk type fill 16, then come
    // width and height at four bytes each. On false, w and h are left as they were.
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    if (head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return false;
    // Big-endian: the bytes 0, 0, 4, 56 give 4 * 256 + 56 = 1080.
    w = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
    h = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
    return true;
}

// A script that goes from the home screen into a game and describes it.
const char* kPlay = "tap HomePanel/Play\nwait 2.1\nstate\n";

class Installed : public ::testing::Test {
protected:
    // A failed assertion here keeps the test's body from running, so the tests can rely on the
    // tree under prefix.
    void SetUp() override {
        prefix = dir.path + "/prefix";
        Ran r = Sh("cmake --install " + Q(TESSALINE_BUILD_DIR) + " --prefix " + Q(prefix));
        ASSERT_EQ(r.code, 0) << r.out;
    }
    // Runs the installed game from somewhere else, with nothing pointing it at its files.
    Ran Play(const std::string& bin, const std::string& args, const std::string& script) {
        // The temporary stream closes at the end of this statement, so the script is fully written
        // before the game opens it. Each call overwrites the script but shares the data directory,
        // so a second run in one test sees what the first saved.
        std::ofstream(dir.path + "/script") << script;
        return Sh("cd / && env -u TESSALINE_ASSETS " + Q(bin) + " " + args + " --data-dir " + Q(dir.path + "/data") +
                  " --script " + Q(dir.path + "/script"));
    }
    TempDir dir;
    std::string prefix;
};

TEST_F(Installed, EveryFileIsInItsStandardPlace) {
    for (const char* file : kInstalled)
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/" + file)) << "missing: " << file;
    // An icon's directory promises its size, so the picture's real size is checked against it.
    for (int size : {48, 128, 256}) {
        std::string png = prefix + "/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                          "/apps/com.tessaline.game.png";
        int w = 0, h = 0;
        ASSERT_TRUE(PngSize(png, w, h)) << png;
        EXPECT_EQ(w, size) << png;
        EXPECT_EQ(h, size) << png;
    }
}

TEST_F(Installed, DesktopEntryMetadataAndManualValidate) {
    Ran desktop = Sh("desktop-file-validate " + Q(prefix + "/share/applications/com.tessaline.game.desktop"));
    EXPECT_EQ(desktop.code, 0) << desktop.out;
    // The validator can print warnings or hints and still exit with 0, so its output must be empty
    // too.
    EXPECT_EQ(desktop.out, "") << "desktop-file-validate has remarks";
    std::string entry;
    // With a NUL as the delimiter, getline reads the whole text file at once. A missing file
    // leaves the string empty, and the searches below fail.
    std::getline(std::ifstream(prefix + "/share/applications/com.tessaline.game.desktop"), entry, '\0');
    // The newline closing each string makes the value match to its end: "Exec=tessaline
    // --headless" would not pass.
    for (const char* line : {"Type=Application\n", "Categories=Game;LogicGame;\n", "Exec=tessaline\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << "the entry lacks " << line;
    // Without network access, the result does not hang on whether the links in the metadata
    // answer.
    Ran meta = Sh("appstreamcli validate --no-net " + Q(prefix + "/share/metainfo/com.tessaline.game.metainfo.xml"));
    EXPECT_EQ(meta.code, 0) << meta.out;
    std::string xml;
    std::getline(std::ifstream(prefix + "/share/metainfo/com.tessaline.game.metainfo.xml"), xml, '\0');
    // The closing quote keeps a longer version that merely begins with this one from matching.
    EXPECT_NE(xml.find(std::string("<release version=\"") + TESSALINE_VERSION + "\""), std::string::npos)
        << "the metadata's release is not the project's version " << TESSALINE_VERSION;
    // lexgrog parses the page's name section, the line that manual indexes show.
    Ran man = Sh("lexgrog " + Q(prefix + "/share/man/man6/tessaline.6.gz"));
    EXPECT_EQ(man.code, 0) << man.out;
    EXPECT_NE(man.out.find("tessaline - a 3D block puzzle"), std::string::npos) << man.out;
}

TEST_F(Installed, TheInstalledGamePlaysFromItsOwnTree) {
    Ran r = Play(prefix + "/bin/tessaline", "--headless", kPlay);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("error:"), std::string::npos) << r.out;
    // The closing bracket is part of the match, so another panel open beside this one fails the
    // test.
    EXPECT_NE(r.out.find("\"panels\":[\"GamePlayPanel\"]"), std::string::npos) << r.out;
    // It reads the settings of its own tree, not the sources': a damaged copy there is named.
    std::ofstream(prefix + "/share/tessaline/assets/settings.json", std::ios::trunc) << "{ damaged";
    // Damaged settings do not stop the game: it still exits with 0. This run comes last because
    // the tree's settings are now spoiled.
    Ran damaged = Play(prefix + "/bin/tessaline", "--headless", "quit\n");
    EXPECT_EQ(damaged.code, 0) << damaged.out;
    EXPECT_NE(damaged.out.find(prefix + "/share/tessaline/assets/settings.json"), std::string::npos) << damaged.out;
}

TEST_F(Installed, TheInstalledGameFindsItsFontsOffscreen) {
    Ran r = Play(prefix + "/bin/tessaline", "--offscreen", "frames 2\nscreenshot " + dir.path + "/home.png\n");
    // Both skips come before the exit code is asserted, so a build without a window or a machine
    // without a video driver is reported as skipped, not failed.
    if (r.out.find("this build has no window") != std::string::npos) GTEST_SKIP() << r.out;
    SKIP_WITHOUT_VIDEO_DRIVER(r.code != 0 && NoVideoDriver(r.out), r.out);
    ASSERT_EQ(r.code, 0) << r.out;
    int w = 0, h = 0;
    EXPECT_TRUE(PngSize(dir.path + "/home.png", w, h));
    EXPECT_EQ(w, 1080);
}

TEST(DebianPackage, HoldsTheInstalledFilesDependsOnItsLibrariesAndPlays) {
    TempDir dir;
    Ran made = Sh("cpack -G DEB -B " + Q(dir.path) + " --config " +
                  Q(std::string(TESSALINE_BUILD_DIR) + "/CPackConfig.cmake"));
    ASSERT_EQ(made.code, 0) << made.out;
    // This name fits amd64 only. On another architecture the directory is searched for a .deb; if
    // there is none, the name stays as it is and the assertion below fails.
    std::string deb = dir.path + "/tessaline_" + TESSALINE_VERSION + "_amd64.deb";
    if (!std::filesystem::exists(deb))
        for (auto& e : std::filesystem::directory_iterator(dir.path))
            if (e.path().extension() == ".deb") deb = e.path().string();
    ASSERT_TRUE(std::filesystem::exists(deb)) << made.out;

    Ran files = Sh("dpkg-deb -c " + Q(deb));
    ASSERT_EQ(files.code, 0) << files.out;
    // The leading space and the newline pin both ends of the path in the listing, so a longer name
    // does not pass for it.
    for (const char* file : kInstalled)
        EXPECT_NE(files.out.find(std::string(" ./usr/") + file + "\n"), std::string::npos)
            << "the package lacks " << file;

    // Values are matched as substrings, so one field can be checked for several packages and
    // version limits do not matter: "libc6 (>= 2.34)" holds "libc6".
    struct Field {
        const char* name;
        std::string value;  // the field holds this
    } fields[] = {
        {"Package", "tessaline"},       {"Version", TESSALINE_VERSION}, {"Section", "games"},
        {"Depends", "libsdl2-2.0-0"},   {"Depends", "libgles2"},        {"Depends", "libc6"},
        {"Depends", "libgl1-mesa-dri"}, {"Depends", "libcurl4"},        {"Recommends", "libnotify-bin"},
    };
    for (const auto& f : fields) {
        Ran r = Sh("dpkg-deb -f " + Q(deb) + " " + f.name);
        EXPECT_NE(r.out.find(f.value), std::string::npos)
            << "field " << f.name << "\nexpected to hold: " << f.value << "\nactual: " << r.out;
    }

    // Unpacked into a scratch root, it plays from there.
    std::string root = dir.path + "/root";
    // Extracting needs no root and installs no dependencies, so the game runs on the libraries
    // this machine already has.
    Ran unpacked = Sh("dpkg-deb -x " + Q(deb) + " " + Q(root));
    ASSERT_EQ(unpacked.code, 0) << unpacked.out;
    std::ofstream(dir.path + "/script") << kPlay;
    Ran played = Sh("cd / && env -u TESSALINE_ASSETS " + Q(root + "/usr/bin/tessaline") + " --headless --data-dir " +
                    Q(dir.path + "/data") + " --script " + Q(dir.path + "/script"));
    ASSERT_EQ(played.code, 0) << played.out;
    EXPECT_EQ(played.out.find("error:"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("\"panels\":[\"GamePlayPanel\"]"), std::string::npos) << played.out;

    // The reminder it schedules names an icon the package installs. A user manager is a
    // socket under the runtime directory, and systemctl a stand-in that accepts everything.
    std::string home = dir.path + "/home";
    std::filesystem::create_directories(home + "/runtime/systemd");
    std::filesystem::create_directories(home + "/bin");
    std::ofstream(home + "/runtime/systemd/private");
    std::ofstream(home + "/bin/systemctl") << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(home + "/bin/systemctl", std::filesystem::perms::owner_all);
    std::ofstream(dir.path + "/away") << "focus lost\nquit\n";
    Ran away = Sh("cd / && env -u TESSALINE_ASSETS HOME=" + Q(home) + " XDG_DATA_HOME=" + Q(home + "/data") +
                  " XDG_CONFIG_HOME=" + Q(home + "/config") + " XDG_CACHE_HOME=" + Q(home + "/cache") +
                  " XDG_STATE_HOME=" + Q(home + "/state") + " XDG_RUNTIME_DIR=" + Q(home + "/runtime") +
                  " PATH=" + Q(home + "/bin") + ":\"$PATH\" " + Q(root + "/usr/bin/tessaline") +
                  " --headless --script " + Q(dir.path + "/away"));
    ASSERT_EQ(away.code, 0) << away.out;
    std::string unit;
    std::getline(std::ifstream(home + "/config/systemd/user/tessaline-reminder.service"), unit, '\0');
    size_t at = unit.find("\"--icon=");
    ASSERT_NE(at, std::string::npos) << "no reminder with an icon:\n" << unit << away.out;
    // The marker is 8 characters long. With it at 20 and the closing quote at 46, the name starts
    // at 28 and is 46 - 28 = 18 characters, as in com.tessaline.game.
    std::string icon = unit.substr(at + 8, unit.find('"', at + 8) - at - 8);
    for (const char* size : {"48x48", "128x128", "256x256"})
        EXPECT_NE(files.out.find(std::string(" ./usr/share/icons/hicolor/") + size + "/apps/" + icon + ".png\n"),
                  std::string::npos)
            << "the reminder's icon " << icon << " is not installed at " << size;
}

}  // namespace
