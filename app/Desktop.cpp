// The desktop runner: the game in a window, or scripted play on the real renderer.
#include "app/Desktop.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <system_error>
#include <thread>

#include "app/Recorder.h"
#include "app/ScriptSource.h"
#include "app/ScriptedPlay.h"
#include "app/Termination.h"
#include "app/WindowSize.h"
#include "core/GamePlay.h"
#include "platform/engine/Routine.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/storage/Log.h"

namespace {

constexpr float kScriptFrame = 1.f / 60.f;

int RunScripted(SdlBackend& backend, Engine& engine, ScriptSource& script, Recorder* recorder) {
    ScriptedPlay play(engine, std::cout, std::cerr);
    if (recorder) play.record = [recorder](const std::string& line) { recorder->Command(line); };
    play.frame = [&](float dt) {
        engine.Frame(dt);
        backend.Present();
        if (backend.closeRequested()) play.Stop();
    };
    play.screenshot = [&](const std::string& file, std::string& why) { return backend.Screenshot(file, why); };
    // A termination signal ends the run even while it waits for the script's next line.
    play.stopped = Termination::Requested;
    int code = play.Run(script);
    if (Termination::Requested()) Termination::Leave(engine);
    return code;
}

}  // namespace

SdlBackend::Options WindowOptions() {
    SdlBackend::Options o;
    o.drawOnlyChanges = true;
    // Multisampled on a GPU; on a software renderer, where it costs twice the frame time and
    // four times the CPU, single-sampled with the edges smoothed by the shaders.
    // TESSALINE_SAMPLES=N forces N samples (0: none), to measure and compare.
    o.samples = -1;
    if (const char* samples = std::getenv("TESSALINE_SAMPLES")) {
        int n = -1;
        if (std::sscanf(samples, "%d", &n) == 1 && n >= 0 && n <= 16) o.samples = n;
    }
    return o;
}

// Real play: real time between frames, until the window closes or the game quits.
int RunWindow(SdlBackend& backend, Engine& engine) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    float dt = kScriptFrame;
    while (!backend.closeRequested() && !engine.device.quitRequested) {
        engine.Frame(dt);
        backend.Present();
        backend.WaitForNextFrame(engine);
        auto now = Clock::now();
        // A minimized window stops the game's clocks: nothing moves while the player is away.
        dt = backend.minimized() ? 0.f : std::chrono::duration<float>(now - last).count();
        last = now;
    }
    // Leaving by the game's own quit is a trip to the background too: the game loses its focus
    // (so the reminder for the player's absence is scheduled) and gets its pause.
    if (engine.focused) engine.Dispatch(InputEvent::Focused(false));
    if (!engine.paused) engine.Dispatch(InputEvent::Paused(true));
    return 0;
}

int RunDesktop(AppOptions& o, ScriptSource* script) {
    const bool offscreen = o.offscreen;
    SessionOptions& options = o.session;
    const bool scripted = script != nullptr;
    SdlBackend::Options bo;
    bo.offscreen = offscreen;
    bo.fullscreen = o.fullscreen;
    if (offscreen) {
        bo.width = 1080;
        bo.height = 1920;
        bo.vsync = false;
        bo.audio = false;  // fixed frames keep game time; sound is mixed into nothing at that pace
    }
    // The window opens as the last run left it, unless asked for another size.
    const Paths paths = options.dataDir.empty() ? Paths::FromEnvironment() : Paths::Under(options.dataDir);
    const std::string sizeFile = paths.config + WindowSize::kFile;
    std::string sizeError;
    if (o.windowW > 0) {
        bo.width = o.windowW;
        bo.height = o.windowH;
    } else if (!scripted) {
        if (auto size = WindowSize::Load(sizeFile, sizeError)) {
            bo.width = size->width;
            bo.height = size->height;
        }
    }
    if (!offscreen) bo.samples = WindowOptions().samples;
    bo.userInput = !scripted;  // a script plays alone
    bo.drawOnlyChanges = !scripted;
    bo.assetDir = options.assetDir;
    bo.cacheDir = paths.cache;

    SdlBackend backend;
    std::string error;
    if (!backend.Open(bo, error)) {
        std::cerr << "tessaline: " << error << std::endl;
        return 1;
    }
    Termination::Install();  // after SDL has taken SIGTERM, so that its quit still comes
    options.logToStderr = true;
    options.waitForSounds = false;  // the window's first frame comes first; the music follows
    // The session is built on a thread of its own while the driver makes its code for the first
    // frame's draws (a software renderer's first draw takes some 8 ms), so that the first frame
    // waits for the longer of the two rather than for both. The renderer reads nothing the
    // session makes, and the thread has ended before the session is used.
    std::unique_ptr<Session> built;
    auto build = [&] { built = std::make_unique<Session>(&backend, options); };
    std::thread builder;
    try {
        builder = std::thread(build);
    } catch (const std::system_error&) {
        build();  // no thread to be had: one after the other
    }
    backend.Prepare();
    if (builder.joinable()) builder.join();
    Session& session = *built;
    if (!session.error().empty()) {
        std::cerr << "tessaline: " << session.error() << std::endl;
        return 1;
    }
    Engine& engine = session.engine();
    if (!sizeError.empty()) engine.log.Error(sizeError);
    if (!scripted) {
        Vec2 size = backend.WindowedSize();
        engine.log.Info("Window " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) +
                        (backend.fullscreen() ? ", fullscreen" : ""));
    }
    backend.Attach(engine);
    std::unique_ptr<Recorder> recorder;
    if (!o.record.empty()) recorder = std::make_unique<Recorder>(engine, o.record, *options.seed);
    int code = scripted ? RunScripted(backend, engine, *script, recorder.get()) : RunWindow(backend, engine);
    recorder.reset();  // written while the scene still stands
    if (!scripted) {
        Vec2 size = backend.WindowedSize();
        std::string why;
        if (!WindowSize::Save(sizeFile, {int(size.x), int(size.y)}, why)) engine.log.Error(why);
    }
    backend.Detach();  // before the session ends: the audio device reads the engine's mixer
    return code;
}
