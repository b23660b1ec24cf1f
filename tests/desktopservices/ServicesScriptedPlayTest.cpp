// The services through the real binary's scripted play: remote settings from a server on
// 127.0.0.1, the leaderboard and the clipboard.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/desktop/LocalPlayer.h"
#include "platform/desktop/SqliteLeaderboard.h"
#include "platform/storage/Log.h"
#include "tests/Driver.h"
#include "tests/TestSession.h"
#include "tests/desktopservices/LocalHttpServer.h"

namespace {

struct Outcome {
    int code = -1;
    std::vector<std::string> out;
    std::string err;
};

Outcome Play(const std::string& dataDir, const std::string& script, const std::string& args,
             const std::string& env = "") {
    driver::Run run = driver::RunBinary("--headless --seed 4 --data-dir " + dataDir + " " + args, script, env);
    return {run.code, run.lines, run.err};
}

std::string RealGameDir(TempDir& dir) {
    std::filesystem::create_directories(dir.path + "/config");
    std::ofstream(dir.path + "/config/prefs.json") << "{\"Tutorial\": 1}";
    return dir.path;
}

// Frames until the settings' answer is in, then the prompt. The fetch runs on its own thread beside
// the frames, and a loaded machine can hold it back for longer than any fixed number of headless
// frames, so the script is fed a few frames at a time until the answer's log line shows (or ten
// seconds have gone by, and the test fails on the missing line).
Outcome PlayUntilAnswered(const std::string& dataDir, const std::string& args) {
    TempDir io;
    std::string out = io.path + "/out.txt", err = io.path + "/err.txt";
    std::string cmd = std::string(TESSALINE_BINARY) + " --headless --seed 4 --data-dir " + dataDir + " " + args +
                      " > " + out + " 2> " + err;
    FILE* in = popen(cmd.c_str(), "w");
    Outcome r;
    if (!in) return r;
    auto answered = [&] { return driver::ReadAll(err).find("New settings loaded this session") != std::string::npos; };
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!answered() && std::chrono::steady_clock::now() < until) {
        std::fputs("frames 30\n", in);
        std::fflush(in);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::fputs("frames 30\ninspect UpdatePanel\n", in);
    int status = pclose(in);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(driver::ReadAll(out));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) r.out.push_back(line);
    r.err = driver::ReadAll(err);
    return r;
}

TEST(ServicesScriptedPlay, TheUpdatePromptFollowsTheServedVersion) {
    struct Case {
        std::string version;
        bool shown;
    } cases[] = {{"9.9.9", true}, {TESSALINE_VERSION, false}, {"1.1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("served " + c.version + " to " + TESSALINE_VERSION);
        LocalHttpServer server([&](const std::string&) {
            return LocalHttpServer::Reply("200 OK", "{\"Version\": \"" + c.version + "\"}");
        });
        TempDir dir;
        Outcome r = PlayUntilAnswered(RealGameDir(dir), "--settings-url " + server.Url());
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_EQ(r.out.size(), 1u) << r.err;
        EXPECT_NE(r.err.find("New settings loaded this session; update values accordingly."), std::string::npos)
            << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out[0])["active"], c.shown) << r.out[0];
        EXPECT_EQ(server.requests, 1);
    }
}

TEST(ServicesScriptedPlay, TheLeaderboardOfAFirstRunAndTheClipboardAfterAShare) {
    TempDir dir;
    std::string script = "leaderboard\ntap HomePanel/Share\nframes 1\nclipboard\n";
    Outcome first = Play(RealGameDir(dir), script, "");
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(first.out.size(), 2u) << first.err;
    auto board = nlohmann::json::parse(first.out[0]);
    EXPECT_TRUE(board["player"].is_string());
    EXPECT_FALSE(board["player"].get<std::string>().empty());
    EXPECT_EQ(board["players"], nlohmann::json::array());
    EXPECT_EQ(board["gamesPlayed"], 0);
    std::string copied = nlohmann::json::parse(first.out[1]);
    EXPECT_TRUE(copied.starts_with("Tessaline3D\n")) << copied;
    EXPECT_TRUE(
        copied.ends_with("share with your friends,\nhttps://play.google.com/store/apps/details?id=com.tessaline.game"))
        << copied;
    EXPECT_TRUE(std::filesystem::exists(dir.path + "/cache/sharedImage.png"));
    EXPECT_TRUE(std::filesystem::exists(dir.path + "/leaderboard.db"));
}

// The command brings what the board shows, the best few players and the player's latest
// records, and the games played however the player ranks.
TEST(ServicesScriptedPlay, TheLeaderboardCommandBringsTheRowsTheBoardShows) {
    TempDir dir;
    const std::string data = RealGameDir(dir);
    std::ifstream settings(std::string(TESSALINE_ASSET_DIR) + "/settings.json");
    const std::string board = nlohmann::json::parse(settings)["leaderboardId"];
    {
        Log log;
        SqliteLeaderboard store(data + "/leaderboard.db", log);
        for (int i = 0; i < 20; ++i) store.Report(board, "p" + std::to_string(i), 1000 + i, "2026-01-01T00:00:00Z");
        for (int score = 1; score <= 9; ++score) store.Report(board, LocalPlayerName(), score, "2026-01-02T00:00:00Z");
    }
    Outcome r = Play(data, "leaderboard\n", "");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.out.size(), 1u) << r.err;
    auto shown = nlohmann::json::parse(r.out[0]);
    EXPECT_EQ(shown["players"].size(), Standings::kPlayersShown);
    EXPECT_EQ(shown["players"][0]["player"], "p19");
    ASSERT_EQ(shown["records"].size(), Standings::kRecordsShown);
    EXPECT_EQ(shown["records"][0]["score"], 5) << "the latest records, oldest first";
    EXPECT_EQ(shown["gamesPlayed"], 9);
}

TEST(ServicesScriptedPlay, ARunUnderItsOwnDirectoryLeavesTheUsersSessionAlone) {
    // A session with a user manager and a systemctl that writes down any call made to it.
    TempDir session;
    std::filesystem::create_directories(session.path + "/runtime/systemd");
    std::filesystem::create_directories(session.path + "/bin");
    std::ofstream(session.path + "/runtime/systemd/private") << "";
    std::string calls = session.path + "/calls";
    std::ofstream(session.path + "/bin/systemctl") << "#!/bin/sh\necho \"$*\" >> '" << calls << "'\n";
    std::filesystem::permissions(session.path + "/bin/systemctl", std::filesystem::perms::owner_all);
    std::string env = "XDG_RUNTIME_DIR=" + session.path + "/runtime XDG_CONFIG_HOME=" + session.path +
                      "/config PATH=" + session.path + "/bin:$PATH ";
    TempDir dir;
    Outcome r = Play(RealGameDir(dir), "focus lost\nframes 2\nquit\n", "", env);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path + "/reminder.json")) << r.err;
    EXPECT_FALSE(std::filesystem::exists(calls)) << "systemctl was called";
    EXPECT_FALSE(std::filesystem::exists(session.path + "/config/systemd"));
}

}  // namespace
