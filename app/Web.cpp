// The game in a browser: the canvas of the page, the saved files in IndexedDB, one frame per
// animation frame of the page, and scripted play for the page's own tests.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/ScriptedPlay.h"
#include "platform/engine/Engine.h"
#include "platform/services/LocalGameServices.h"
#include "platform/services/OnlineScoreClient.h"
#include "platform/storage/Files.h"
#include "platform/storage/Log.h"
#include "platform/web/WebBackend.h"
#include "platform/web/WebHttpClient.h"
#include "platform/web/WebLeaderboard.h"
#include "platform/web/WebOnlineStore.h"
#include "platform/web/WebShareSheet.h"
#include "scene/Session.h"

extern "C" {
void tessaline_web_flush(const char* path);
void tessaline_web_ready();
void tessaline_web_leaderboard_override(char* out, int size);
}

namespace {

struct Game {
    WebBackend backend;
    std::unique_ptr<Session> session;
    std::ostringstream out, err;
    std::unique_ptr<ScriptedPlay> play;
    std::string output;
    double lastFrame = -1;
    bool shown = false;
};
Game* game = nullptr;

// The score service: the page's own choice (a test's, on this machine) before the shipped one;
// empty: none, and the board is the page's own.
std::string LeaderboardAddress(const Engine& engine) {
    char named[1024] = {};
    tessaline_web_leaderboard_override(named, sizeof named);
    return named[0] ? std::string(named) : engine.appSettings.Get("leaderboardUrl");
}

void InstallWebServices(Engine& e) {
    e.services.shareSheet = std::make_unique<WebShareSheet>(e);
    // The page's own board, in IndexedDB: the one shown offline and with no service. A browser
    // has no login name, and none is wanted on a board.
    e.services.gameServices = std::make_unique<LocalGameServices>(
        e, std::make_unique<WebLeaderboard>(e.paths.data + "/leaderboard.json", e.log), "Player");
    const std::string address = LeaderboardAddress(e);
    if (address.empty()) return;
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) {
        e.log.Error("Leaderboard: " + address + " is no http:// or https:// address; the local board only");
        return;
    }
    // The player's secret and the scores not yet sent: in IndexedDB, beside the saved game.
    e.services.onlineBoard = std::make_unique<OnlineScoreClient>(
        e.log, e.mainThread, address, std::make_unique<WebHttpClient>(e, address),
        std::make_unique<WebOnlineStore>(e, e.paths.data + "/online.json", address));
}

EM_BOOL Tick(double now, void*) {
    Engine& engine = game->session->engine();
    // The page's clock is in milliseconds; the engine caps a long gap (a hidden tab) itself.
    float dt = game->lastFrame < 0 ? 1.f / 60.f : float((now - game->lastFrame) / 1000.0);
    game->lastFrame = now;
    game->backend.UpdateScreenSize();
    engine.Frame(dt);
    game->backend.FrameEnded(now);
    // The first frame is on the canvas: the page drops its cover and scripted play may begin.
    if (!game->shown) {
        game->shown = true;
        tessaline_web_ready();
    }
    return EM_TRUE;
}

}  // namespace

extern "C" {
// One command of scripted play; its printed line is read with tessaline_output. 0, or 2 for
// bad input (the output then says why).
EMSCRIPTEN_KEEPALIVE int tessaline_run(const char* command) {
    if (!game || !game->play) return 2;
    game->out.str("");
    game->err.str("");
    std::istringstream in(std::string(command) + "\n");
    // Its frames are not shown: the page's next frame draws what they did.
    struct Undrawn {
        WebBackend& backend;
        ~Undrawn() { backend.draw = true; }
    } undrawn{game->backend};
    game->backend.draw = false;
    int code = game->play->Run(in);
    game->backend.FlushConsole();  // a test reads the console beside the answer
    std::string text = code == 0 ? game->out.str() : game->err.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    game->output = text;
    return code;
}
EMSCRIPTEN_KEEPALIVE const char* tessaline_output() { return game ? game->output.c_str() : ""; }
}

int main() {
    game = new Game;  // lives as long as the page: main returns while the frames go on
    std::string error;
    if (!game->backend.Open("#canvas", "/assets", error)) {
        emscripten_log(EM_LOG_ERROR, "tessaline: %s", error.c_str());
        return 1;
    }
    // Every file the game writes goes on to IndexedDB, so that a closed tab keeps it.
    Files::SetChangeHook([](const std::string& path) { tessaline_web_flush(path.c_str()); });
    SessionOptions options;
    options.dataDir = "/data";  // IndexedDB's copy, loaded before main
    options.assetDir = "/assets";
    options.services = InstallWebServices;
    game->session = std::make_unique<Session>(&game->backend, options);
    if (!game->session->error().empty()) {
        emscripten_log(EM_LOG_ERROR, "tessaline: %s", game->session->error().c_str());
        return 1;
    }
    Engine& engine = game->session->engine();
    engine.log.sink = [](const Log::Entry& entry) { game->backend.Console(entry); };
    // What the set-up wrote before the console took the log (a damaged file's one line) goes
    // there first, in order.
    for (const Log::Entry& entry : engine.log.entries()) game->backend.Console(entry);
    game->backend.Attach(engine);
    game->play = std::make_unique<ScriptedPlay>(engine, game->out, game->err);
    emscripten_request_animation_frame_loop(Tick, nullptr);
    return 0;
}
