#include "platform/sdl/SdlBackend.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Texture.h"
#include "platform/gles/SceneRenderer.h"
#include "platform/gles/UiRenderer.h"
#include "platform/input/Clipboard.h"
#include "platform/sdl/AssetLocator.h"
#include "platform/sdl/ProgramCache.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlInput.h"
#include "platform/storage/Files.h"
#include "platform/storage/Log.h"

namespace {
void AudioCallback(void* user, Uint8* stream, int bytes) {
    // The mixer locks itself; the callback runs on SDL's audio thread.
    static_cast<Mixer*>(user)->Render(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}
}  // namespace

SdlBackend::SdlBackend() : input_(std::make_unique<SdlInput>()) {}

bool SdlBackend::Fail(Failure failure, const std::string& why, std::string& error) {
    failure_ = failure;
    const std::string kind = Describe(failure);
    switch (failure) {
        case Failure::NoDriver:
        case Failure::NoSurface:
            error =
                "cannot open a window: " + kind + " (" + why + "); with no display, run with --headless or --offscreen";
            break;
        case Failure::NoContext:
            error = kind + " (" + why + ")";
            break;
        case Failure::Program:
            error = kind + ": " + why;
            break;
        case Failure::None:
        case Failure::Assets:
            error = why;  // the file is named, and that is all the player can act on
            break;
    }
    return false;
}

bool SdlBackend::closeRequested() const { return input_->quitRequested; }
bool SdlBackend::minimized() const { return input_->minimized; }
long SdlBackend::verticesDrawn() const { return scene_->verticesDrawn() + ui_->verticesDrawn(); }
long SdlBackend::sceneTrianglesDrawn() const { return scene_->trianglesDrawn(); }

SdlBackend::~SdlBackend() {
    // Sound first: the callback reaches into the engine's mixer.
    if (audioDevice_) SDL_CloseAudioDevice(audioDevice_);
    for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
    if (gl_) {
        if (lastFrameDone_) glDeleteSync(static_cast<GLsync>(lastFrameDone_));
        FreeTarget(kept_);
        FreeTarget(resolved_);
        ui_.reset();
        scene_.reset();
        SDL_GL_DeleteContext(gl_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (loadedGl_) SDL_GL_UnloadLibrary();
    SDL_Quit();
}

bool SdlBackend::Open(const Options& options, std::string& error) {
    // What needs no context is read and built on a thread of its own while SDL opens the window
    // and the driver makes the context (some 45 ms with a software renderer): the fonts, the
    // scene's meshes and the renderers themselves (the glyph atlas is a MiB of memory to clear).
    // It is waited for before any of it is used, and on the way out.
    const std::string dir = options.assetDir;
    UiRenderer::Fonts fonts;
    SceneRenderer::Meshes meshes;
    std::unique_ptr<SceneRenderer> scene;
    std::unique_ptr<UiRenderer> ui;
    auto load = [&] {
        fonts = UiRenderer::LoadFonts(dir + "/" + AssetLocator::kTextFont, dir + "/" + AssetLocator::kIconFont);
        meshes = SceneRenderer::BuildMeshes();
        scene = std::make_unique<SceneRenderer>();
        ui = std::make_unique<UiRenderer>();
    };
    std::jthread loader;
    try {
        loader = std::jthread(load);
    } catch (const std::system_error&) {
        load();  // no thread to be had: at once
    }
    options_ = options;
    input_->userInput = options.userInput;
    // The start-up benchmark times launch to the first frame on screen, the same way for the
    // game and its floor program; read once here so that a present without it costs a branch.
    const char* mark = std::getenv("TESSALINE_FIRST_FRAME_MARK");
    markFirstFrame_ = mark && *mark;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool driverChosen = asked && *asked;
    if (options.offscreen) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    failure_ = Failure::None;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return Fail(Failure::NoDriver, SDL_GetError(), error);
    // With no display SDL falls back to a driver that shows nothing: a window nobody sees, and
    // a game that never ends. Unless the user asked for that driver, say how to run instead.
    if (!options.offscreen && !driverChosen) {
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver == "offscreen" || driver == "dummy")
            return Fail(Failure::NoDriver, "no display: SDL found only its " + driver + " driver", error);
    }
    // A surface nobody sees never has the focus that a window's controllers wait for.
    if (const char* d = SDL_GetCurrentVideoDriver(); d && (std::string(d) == "offscreen" || std::string(d) == "dummy"))
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // A window's frame has its depth in the framebuffer it is drawn into.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.offscreen ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The library the driver draws through, loaded once the profile is asked for (by which the
    // driver picks EGL or GLX) and before the window, so that a machine without one is told
    // apart from a window the driver would not make.
    if (SDL_GL_LoadLibrary(nullptr) != 0)
        return Fail(Failure::NoDriver, std::string("no OpenGL ES library: ") + SDL_GetError(), error);
    loadedGl_ = true;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (options.offscreen ? 0 : SDL_WINDOW_RESIZABLE);
    if (options.fullscreen && !options.offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The window's own surface is single-sampled: the frame is drawn into a framebuffer of our
    // own (multisampled there when it is), which keeps its pixels from one frame to the next.
    // A size remembered from a larger screen or asked on the command line is fitted, in its own
    // shape, to the part of the display that windows may use: larger, it would open partly off
    // the screen, and take memory for pixels nobody sees.
    int width = options.width, height = options.height;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect usable;
    if (!options.offscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (width > usable.w || height > usable.h)) {
        const double scale = std::min(double(usable.w) / width, double(usable.h) / height);
        width = std::max(1, int(width * scale));
        height = std::max(1, int(height * scale));
        x = usable.x + (usable.w - width) / 2;
        y = usable.y + (usable.h - height) / 2;
    }
    // A player's window is never made smaller than its captions can be read at (a script's may
    // be: its runs take pictures at any size).
    if (!options.offscreen && options.userInput) {
        width = std::max(width, kPlayerWindowMin);
        height = std::max(height, kPlayerWindowMin);
    }
    window_ = SDL_CreateWindow("Tessaline", x, y, width, height, flags);
    if (!window_) return Fail(Failure::NoSurface, SDL_GetError(), error);
    if (!options.offscreen && options.userInput) SDL_SetWindowMinimumSize(window_, kPlayerWindowMin, kPlayerWindowMin);
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) return Fail(Failure::NoContext, SDL_GetError(), error);
    windowedSize_ = {float(width), float(height)};
    const GLubyte* name = glGetString(GL_RENDERER);
    renderer_ = name ? reinterpret_cast<const char*>(name) : "";
    keptFrame_ = !options.offscreen;
    if (keptFrame_) {
        int samples = options.samples >= 0 ? options.samples : SoftwareRenderer(renderer_) ? 0 : kHardwareSamples;
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        samples_ = std::clamp(samples, 0, int(most));
    }
    // SDL's offscreen driver draws into an EGL pixel buffer, which a swap leaves as it is: the
    // next frame starts on this one's pixels. A window's buffers come back with no promise, so
    // a window keeps its frame in a framebuffer of its own.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (keptFrame_ && samples_ == 0 && SoftwareRenderer(renderer_) && !std::getenv("TESSALINE_PLAIN_KEPT_FRAME") &&
        SDL_GL_ExtensionSupported("GL_MESA_framebuffer_flip_y") &&
        SDL_GL_ExtensionSupported("GL_EXT_texture_format_BGRA8888"))
        flipY_ =
            reinterpret_cast<void (*)(unsigned, unsigned, int)>(SDL_GL_GetProcAddress("glFramebufferParameteriMESA"));
    // A multisampled frame (a GPU's) is drawn whole: its edges reach past the boxes that a
    // part drawn again is cut to, and a GPU draws a whole frame for next to nothing.
    keepsPixels_ = options.redrawChanges && ((keptFrame_ && samples_ == 0) ||
                                             (options.offscreen && driver && std::string(driver) == "offscreen"));
    if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    UpdateScreenSize();
    if (keptFrame_ && !kept_.fbo)
        return Fail(Failure::NoSurface, "cannot make the framebuffer the window's frame is drawn into", error);

    programs_ = std::make_unique<ProgramCache>(options.cacheDir);
    if (loader.joinable()) loader.join();
    scene_ = std::move(scene);
    std::string why;
    if (!scene_->Init(why, programs_.get(), meshes)) return Fail(Failure::Program, why, error);
    scene_->SetSmoothEdges(samples_ == 0);
    ui_ = std::move(ui);
    const bool fontsRead = fonts.error.empty();
    if (!ui_->Init(std::move(fonts), why, programs_.get()))
        return Fail(fontsRead ? Failure::Program : Failure::Assets, why, error);
    return true;
}

void SdlBackend::Prepare() { ui_->Prepare(screen_); }

void SdlBackend::Attach(Engine& engine) {
    engine_ = &engine;
    engine.device.onVibrate = [this](int ms) { Vibrate(ms); };
    // A window nobody sees opens no browser either: an offscreen run's links are only recorded,
    // as a headless run's are.
    if (!options_.offscreen)
        engine.device.onOpenURL = [&engine](const std::string& url) {
            if (SDL_OpenURL(url.c_str()) != 0)
                engine.log.Info(std::string("Cannot open ") + url + ": " + SDL_GetError());
        };
    engine.services.clipboard = std::make_unique<SdlClipboard>();
    // An answer of a service's thread wakes a loop asleep until its next event.
    engine.mainThread.wake = [] {
        SDL_Event ev{};
        ev.type = SDL_USEREVENT;
        SDL_PushEvent(&ev);
    };
    if (!options_.audio) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{}, have{};
        want.freq = engine.audio.sampleRate();
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = AudioCallback;
        want.userdata = &engine.audio;
        audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (!audioDevice_) {
        engine.log.Info(std::string("No audio device (") + SDL_GetError() + "): running silent");
        options_.audio = false;
        return;
    }
    SDL_PauseAudioDevice(audioDevice_, 0);
}

void SdlBackend::Detach() {
    if (audioDevice_) SDL_CloseAudioDevice(audioDevice_);
    audioDevice_ = 0;
    if (engine_) {
        engine_->device.onVibrate = nullptr;
        engine_->device.onOpenURL = nullptr;
        engine_->mainThread.wake = nullptr;  // SDL goes with the backend
    }
    engine_ = nullptr;
}

void SdlBackend::Vibrate(int milliseconds) {
    // Asked for only where the vibration switch allows it: every controller in play rumbles.
    bool felt = false;
    for (SDL_GameController* c : controllers_)
        felt = SDL_GameControllerRumble(c, 0xc000, 0xc000, Uint32(milliseconds)) == 0 || felt;
    if (felt) return;
    if (engine_) engine_->log.Info("Vibrate " + std::to_string(milliseconds) + " ms");
}

bool SdlBackend::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlBackend::ToggleFullscreen() {
    if (!window_ || options_.offscreen) return;
    const bool leaving = fullscreen();
    if (SDL_SetWindowFullscreen(window_, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 && engine_)
        engine_->log.Info(std::string("Cannot switch fullscreen: ") + SDL_GetError());
    // Back to the size the player gave the window, whether or not the window manager keeps it.
    if (leaving) SDL_SetWindowSize(window_, int(windowedSize_.x), int(windowedSize_.y));
    UpdateScreenSize();
}

void SdlBackend::UpdateScreenSize() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    windowSize_ = {float(std::max(w, 1)), float(std::max(h, 1))};
    Uint32 flags = SDL_GetWindowFlags(window_);
    if (!(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) windowedSize_ = windowSize_;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    screen_ = {float(std::max(w, 1)), float(std::max(h, 1))};
    input_->SetSizes(windowSize_, screen_);
    if (keptFrame_) SizeKeptFrame();
}

bool SdlBackend::SoftwareRenderer(const std::string& renderer) {
    std::string r = renderer;
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader", "basic render"})
        if (r.find(cpu) != std::string::npos) return true;
    return false;
}

bool SdlBackend::MakeTarget(Target& t, int width, int height, int samples, bool depth) {
    FreeTarget(t);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (flipY_ && samples == 0) {
        // A software renderer copies a frame to the window with no draw only when the two hold
        // their pixels alike: the same channel order, and rows from the top (as a window's are).
        constexpr GLenum kBgra = 0x80E1;   // GL_BGRA_EXT
        constexpr GLenum kFlipY = 0x8BBB;  // GL_FRAMEBUFFER_FLIP_Y_MESA
        t.texture = true;
        glGenTextures(1, &t.color);
        glBindTexture(GL_TEXTURE_2D, t.color);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(kBgra), width, height, 0, kBgra, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        flipY_(GL_FRAMEBUFFER, kFlipY, GL_TRUE);
    } else {
        glGenRenderbuffers(1, &t.color);
        glBindRenderbuffer(GL_RENDERBUFFER, t.color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    }
    if (depth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    t.width = width;
    t.height = height;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    FreeTarget(t);
    return false;
}

void SdlBackend::FreeTarget(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color && t.texture) glDeleteTextures(1, &t.color);
    if (t.color && !t.texture) glDeleteRenderbuffers(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = {};
}

void SdlBackend::SizeKeptFrame() {
    const int w = int(screen_.x), h = int(screen_.y);
    if (kept_.fbo && kept_.width == w && kept_.height == h) return;
    // A new size starts with nothing kept: the renderers see the size change and draw it all.
    bool made = MakeTarget(kept_, w, h, samples_, true) && (samples_ == 0 || MakeTarget(resolved_, w, h, 0, false));
    if (!made && flipY_) {
        // The window's own kind of framebuffer is not to be had: a plain one is copied by a draw.
        flipY_ = nullptr;
        made = MakeTarget(kept_, w, h, samples_, true);
    }
    if (!made && samples_ > 0) {
        // No multisampled framebuffer to be had at this size: a plain one will do.
        FreeTarget(resolved_);
        samples_ = 0;
        made = MakeTarget(kept_, w, h, 0, true);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, made ? kept_.fbo : 0);
}

void SdlBackend::ShowKeptFrame() {
    // The window's buffer keeps nothing from one frame to the next: the whole frame goes to it.
    // A multisampled frame is resolved first into a plain one of our own, whose format the
    // window's buffer need not share.
    const int w = kept_.width, h = kept_.height;
    GLuint from = kept_.fbo;
    if (samples_ > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, kept_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.fbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        from = resolved_.fbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, kept_.fbo);
}

void SdlBackend::PollEvents(std::vector<InputEvent>& out) {
    SDL_Event ev;
    input_->FollowTextFocus(engine_ && engine_->input.TextFocus());
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_RENDER_DEVICE_RESET) {
            RestoreContext();
            continue;
        }
        // A controller plugged in mid-game plays at once: its events come once it is open.
        if (ev.type == SDL_CONTROLLERDEVICEADDED) ControllerAdded(ev.cdevice.which);
        input_->Translate(ev, engine_ && engine_->paused, out);
        if (ev.type == SDL_CONTROLLERDEVICEREMOVED) ControllerRemoved(ev.cdevice.which);
        if (input_->fullscreenAsked) {
            input_->fullscreenAsked = false;
            ToggleFullscreen();
        }
        if (input_->sizeChanged) {
            input_->sizeChanged = false;
            UpdateScreenSize();
            if (engine_) engine_->RequestRedraw();
        }
        if (input_->exposed) {
            input_->exposed = false;
            if (engine_) engine_->RequestRedraw();
        }
    }
    input_->Tick(double(SDL_GetTicks64()) / 1000.0, out);
}

void SdlBackend::ControllerAdded(int deviceIndex) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_GameController* c : controllers_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;  // opened already
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) controllers_.push_back(c);
}

void SdlBackend::ControllerRemoved(int instanceId) {
    std::erase_if(controllers_, [instanceId](SDL_GameController* c) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != instanceId) return false;
        SDL_GameControllerClose(c);
        return true;
    });
}

bool SdlBackend::RestoreContext() {
    // The driver has lost the context's objects, or made a new context in its place (Android
    // does when the app comes back from the background): every name the renderers and the kept
    // frame hold is gone. The context the driver now has current is the one to draw with.
    if (SDL_GLContext current = SDL_GL_GetCurrentContext()) gl_ = current;
    SDL_GL_MakeCurrent(window_, gl_);
    lastFrameDone_ = nullptr;  // the fence went with its context
    kept_ = {};
    resolved_ = {};
    if (keptFrame_) SizeKeptFrame();
    if (options_.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!options_.vsync) SDL_GL_SetSwapInterval(0);
    std::string error;
    const bool restored = scene_->RestoreContext(error) && ui_->RestoreContext(error);
    if (engine_) {
        if (restored)
            engine_->log.Info("OpenGL context restored");
        else
            engine_->log.Error("OpenGL context reset, and the renderer could not be made again: " + error);
        engine_->RequestRedraw();
    }
    return restored;
}

int SdlBackend::DrawFrame(Engine& engine, bool whole) {
    // Only a surface that keeps its pixels compares one frame with the next.
    scene_->Collect(engine, screen_, keepsPixels_);
    ui_->Collect(engine, screen_, keepsPixels_);
    Damage damage;
    damage.whole = whole || !keepsPixels_;
    scene_->AddDamage(damage);
    ui_->AddDamage(damage);
    damage.Settle(int(screen_.x), int(screen_.y));
    // Only the box changed: the rest of the surface still shows it as it is now.
    const bool part = !damage.whole && !damage.box.Empty();
    if (part) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(damage.box.x0, damage.box.y0, damage.box.x1 - damage.box.x0, damage.box.y1 - damage.box.y0);
    }
    int calls = scene_->Render(damage);
    calls += ui_->Render(damage);
    if (part) glDisable(GL_SCISSOR_TEST);
    if (keptFrame_) ShowKeptFrame();
    if (keepsPixels_) {
        scene_->Keep();
        ui_->Keep();
    }
    lastDamage_ = damage;
    return calls;
}

void SdlBackend::Render(Engine& engine) {
    drew_ = !options_.drawOnlyChanges || engine.frameChanged();
    if (drew_) {
        drawCalls_ = DrawFrame(engine, false);
        if (onFrameDrawn) onFrameDrawn();
    }
    if (!audioDevice_) {
        // No device: mix into nothing at the game's pace so that players still finish on time.
        engine.audio.SkipTime(engine.unscaledDeltaTime);
    }
}

void SdlBackend::Present() {
    if (!drew_) return;
    SDL_GL_SwapWindow(window_);
    if (markFirstFrame_) {
        // Straight to stderr, not through the game's log: the bench reads this one line, and
        // CLOCK_MONOTONIC is the clock its time.monotonic_ns() reads on Linux.
        markFirstFrame_ = false;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "first frame presented %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    }
    // An offscreen surface's swap hands nothing to a display, so nothing ever waits for the
    // frame: the software renderer would queue some seventy frames in memory (a third of a MiB
    // each) before it held the game back. As a display does, hold it one frame behind: the
    // frame before this one is finished before the next is made.
    if (options_.offscreen) {
        GLsync done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
        if (lastFrameDone_) {
            GLsync previous = static_cast<GLsync>(lastFrameDone_);
            glClientWaitSync(previous, 0, GL_TIMEOUT_IGNORED);
            glDeleteSync(previous);
        }
        lastFrameDone_ = done;
    }
    if (programs_) KeepPrograms();
    StartControllers();
}

void SdlBackend::StartControllers() {
    // The game-controller subsystem (some milliseconds of device probing) starts once the first
    // frame is out rather than before it; the controllers there already say so as they would
    // when plugged in, and are opened then.
    if (controllersStarted_) return;
    controllersStarted_ = true;
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlBackend::KeepPrograms() {
    // Once the first frame is out, so that a start with nothing kept is not held back by the
    // writes, and with the engine's session (and the data directory's lock) in place.
    if (!engine_) return;
    for (const std::string& line : programs_->TakeErrors()) engine_->log.Error(line);
    std::string why;
    if (!programs_->Save(why))
        engine_->log.Error("Shaders: cannot keep the compiled programs for the next run: " + why);
    programs_.reset();
}

void SdlBackend::WaitForNextFrame(const Engine& engine) {
    const double frequency = double(SDL_GetPerformanceFrequency());
    auto now = [&] { return double(SDL_GetPerformanceCounter()) / frequency; };
    // Leaving: the loop ends at once (the close has been read already, so no event would come).
    if (closeRequested() || engine.device.quitRequested) return;
    if (!drew_) {
        // Nothing changed: only an event, or the next thing that waits on a clock, can change
        // the screen. Until then the loop sleeps, focused or not; the audio thread keeps the
        // music playing meanwhile, and the services' threads wake the loop with their answers.
        const double wait = engine.SecondsToNextChange();
        if (wait == std::numeric_limits<double>::infinity())
            SDL_WaitEvent(nullptr);
        else if (wait > 0.0005)
            SDL_WaitEventTimeout(nullptr, std::max(1, int(wait * 1000)));
        frameStart_ = now();
        return;
    }
    int refresh = 60;
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate >= 24) refresh = mode.refresh_rate;
    const double period = 1.0 / refresh;
    double t = now();
    double next = frameStart_ + period;
    if (next < t - period) next = t;  // far behind (a stall): the pace starts again from now
    // A frame was drawn and the swap did not wait for the display: hold the pace.
    if (t < next - 0.0005) SDL_Delay(Uint32(std::max(1, int((next - t) * 1000))));
    frameStart_ = next;
}

bool SdlBackend::ReadFrame(std::vector<unsigned char>& pixels, bool drawnAgainWhole) {
    if (!engine_) return false;
    int w = int(screen_.x), h = int(screen_.y);
    // A window's frame is drawn once more into framebuffers of the same kind (multisampled as
    // its own, then resolved), so that what it keeps and what the window shows stay as they
    // are; what the window shows is read from the window's buffer itself. The offscreen
    // surface is drawn whole where it is and read from there.
    Target whole, plain;
    bool made = true;
    if (drawnAgainWhole && keptFrame_) {
        made = MakeTarget(whole, w, h, samples_, true) && (samples_ == 0 || MakeTarget(plain, w, h, 0, false));
        if (made) {
            glBindFramebuffer(GL_FRAMEBUFFER, whole.fbo);
            scene_->Draw(*engine_, screen_);
            ui_->Draw(*engine_, screen_);
            if (samples_ > 0) {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, whole.fbo);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, plain.fbo);
                glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, samples_ > 0 ? plain.fbo : whole.fbo);
        }
    } else if (drawnAgainWhole) {
        DrawFrame(*engine_, true);
    } else if (keptFrame_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    pixels.resize(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (made) glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    bool read = made && glGetError() == GL_NO_ERROR;
    FreeTarget(whole);
    FreeTarget(plain);
    if (keptFrame_) glBindFramebuffer(GL_FRAMEBUFFER, kept_.fbo);
    return read;
}

bool SdlBackend::Screenshot(const std::string& file, std::string& error) {
    if (!engine_) {
        error = "no engine attached";
        return false;
    }
    int w = int(screen_.x), h = int(screen_.y);
    std::vector<unsigned char> pixels;
    if (!ReadFrame(pixels, true)) {
        error = "cannot read the frame back";
        return false;
    }
    // GL rows run bottom up; the file's top down. The frame is opaque whatever the blending left.
    Texture picture;
    picture.width = w;
    picture.height = h;
    picture.rgba.resize(pixels.size());
    for (int y = 0; y < h; ++y)
        std::copy_n(&pixels[size_t(h - 1 - y) * size_t(w) * 4], size_t(w) * 4,
                    &picture.rgba[size_t(y) * size_t(w) * 4]);
    for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    // Encoded whole in memory, then written as every file is: a full disk leaves the old
    // picture, or none, never a cut one reported as written.
    const std::string png = picture.EncodeToPNG();
    if (png.empty()) {
        error = "cannot encode the frame as PNG";
        return false;
    }
    return Files::WriteAtomic(file, png, &error);
}
