#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Backend.h"
#include "platform/gles/Damage.h"

class Engine;
class ProgramCache;
class SceneRenderer;
class UiRenderer;
class SdlInput;
struct SDL_Window;
struct _SDL_GameController;

// The desktop backend: an SDL2 window with an OpenGL ES 3 context (or SDL's offscreen driver
// over EGL), its input, the audio device and the device services.
class SdlBackend : public Backend {
public:
    struct Options {
        bool offscreen = false;
        int width = 540, height = 960;  // window units; the drawable may be larger (high DPI)
        bool fullscreen = false;        // desktop fullscreen: the screen's own mode, no mode change
        bool vsync = true;
        bool audio = true;      // open the audio device (otherwise sound is mixed into nothing)
        bool userInput = true;  // false: pointer and keys are ignored (a script plays)
        // Draw and present only the frames that change the screen (a window in real play);
        // scripted runs draw every frame.
        bool drawOnlyChanges = false;
        // Multisampling of a window's frame: -1 lets the renderer decide (none on a software
        // renderer, whose edges the shaders smooth instead; kHardwareSamples on a GPU).
        // Offscreen frames are single-sampled.
        int samples = 0;
        // On a surface that keeps its pixels from one frame to the next (offscreen), draw
        // again only what changed; false: every frame whole.
        bool redrawChanges = true;
        std::string assetDir;
        // Where the renderers' compiled programs are kept for the next run; empty: nowhere.
        std::string cacheDir;
    };

    static constexpr int kHardwareSamples = 4;
    // The smallest a player's window gets, either way: below it the interface's captions would
    // draw under 12 pixels.
    static constexpr int kPlayerWindowMin = 480;
    // Whether a GL_RENDERER string names a renderer that runs on the CPU (Mesa's llvmpipe and
    // softpipe, SwiftShader, ...), where multisampling costs more than it gives.
    static bool SoftwareRenderer(const std::string& renderer);

    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // What stopped Open: what the machine lacks (a video driver that can start, with the OpenGL
    // ES library it draws through; a window or surface; an OpenGL ES 3.0 context) or what is ours
    // (a shader or program of the renderers that does not build, a font that cannot be read).
    enum class Failure { None, NoDriver, NoSurface, NoContext, Program, Assets };
    // The words every message of a failure of that kind contains, so that whoever reads only
    // the message (a test of the game's binary) tells the kinds apart.
    static constexpr const char* Describe(Failure failure) {
        switch (failure) {
            case Failure::None:
                return "";
            case Failure::NoDriver:
                return "no video driver";
            case Failure::NoSurface:
                return "no surface to draw on";
            case Failure::NoContext:
                return "no OpenGL ES 3.0 context";
            case Failure::Program:
                return "the renderer cannot build its programs";
            case Failure::Assets:
                return "the renderer cannot read its fonts";
        }
        return "";
    }

    // Opens the window, the context and the renderers. False with a message for the player, and
    // failure() says which kind of failure it was.
    bool Open(const Options& options, std::string& error);
    Failure failure() const { return failure_; }
    // Connects the engine: the audio device and the vibration and link services.
    void Attach(Engine& engine);
    // Has the driver do now what it would do at the first frame's draws. Once, after Open and
    // before the first frame; it touches nothing a session reads, so one may be built meanwhile.
    void Prepare();
    // Lets go of the engine before it goes: the audio device stops pulling from its mixer.
    void Detach();

    Vec2 ScreenSize() const override { return screen_; }
    Vec2 WindowSize() const { return windowSize_; }  // in window units, which mouse events use
    void PollEvents(std::vector<InputEvent>& out) override;
    void Render(Engine& engine) override;
    // Shows the frame drawn last; nothing when the frame drew nothing new.
    void Present();
    // Waits for the next frame of real play: to the display's refresh when a frame was drawn
    // and the swap came back early; when nothing changed, until an event or until the next
    // thing that waits on a clock is due (for events alone when nothing waits).
    void WaitForNextFrame(const Engine& engine);
    // Draws the current state again and writes it to a PNG file.
    bool Screenshot(const std::string& file, std::string& error);
    // The frame's pixels, RGBA, the bottom row first: as the surface holds them, or the current
    // state drawn again whole first (what the surface must have shown).
    bool ReadFrame(std::vector<unsigned char>& rgba, bool drawnAgainWhole);
    // What the last frame drew: all of it, or one box of the surface (nothing if empty).
    const Damage& lastDamage() const { return lastDamage_; }
    // Called when a frame has been drawn, in the engine's render step, before anything else of
    // the frame runs: a test reads the frame back here, in the state it was drawn from.
    std::function<void()> onFrameDrawn;

    // Desktop fullscreen (the screen's own mode, no mode change) on and off; F11 does it.
    void ToggleFullscreen();
    bool fullscreen() const;
    // The size the window has when it is not fullscreen, in window units: what the next run opens at.
    Vec2 WindowedSize() const { return windowedSize_; }

    bool closeRequested() const;
    bool minimized() const;
    int drawCalls() const { return drawCalls_; }
    // The samples a pixel of the frame has (0: single-sampled), and the GL renderer's name.
    int samples() const { return samples_; }
    const std::string& renderer() const { return renderer_; }
    long verticesDrawn() const;
    long sceneTrianglesDrawn() const;

    // Makes every GPU resource again (programs, meshes, textures, the glyph atlas, the kept
    // frame) in the context the driver has current: what SDL_RENDER_DEVICE_RESET asks for. False
    // when the renderer cannot be made again (it is logged).
    bool RestoreContext();

private:
    void UpdateScreenSize();
    // A window's frame is drawn into framebuffers of our own, which keep their pixels: the
    // frame (multisampled or not) and, when multisampled, the plain one it resolves into.
    struct Target {
        unsigned fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
        bool texture = false;  // color is a texture (a renderbuffer otherwise)
    };
    bool MakeTarget(Target& t, int width, int height, int samples, bool depth);
    static void FreeTarget(Target& t);
    void SizeKeptFrame();
    void ShowKeptFrame();
    int DrawFrame(Engine& engine, bool whole);
    void Vibrate(int milliseconds);
    void KeepPrograms();
    void StartControllers();

    bool Fail(Failure failure, const std::string& why, std::string& error);

    Options options_;
    Failure failure_ = Failure::None;
    bool loadedGl_ = false;  // the OpenGL ES library, loaded by Open
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    unsigned audioDevice_ = 0;
    std::vector<_SDL_GameController*> controllers_;  // every one connected, opened as it comes
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    std::unique_ptr<ProgramCache> programs_;  // until the programs compiled in this run are written
    Engine* engine_ = nullptr;
    Vec2 screen_{1, 1};
    Vec2 windowSize_{1, 1};
    Vec2 windowedSize_{1, 1};
    std::unique_ptr<SdlInput> input_;
    int drawCalls_ = 0;
    int samples_ = 0;
    std::string renderer_;
    bool keptFrame_ = false;  // a window: drawn into `kept_`, copied to the window's buffer
    Target kept_, resolved_;
    // Single-sampled frames are kept as the window's buffer holds its pixels (BGRA, rows from the
    // top), so that showing one is a plain copy rather than a draw of every pixel.
    void (*flipY_)(unsigned target, unsigned name, int value) = nullptr;
    bool drew_ = false;
    bool controllersStarted_ = false;  // the game-controller subsystem
    void ControllerAdded(int deviceIndex);
    void ControllerRemoved(int instanceId);
    bool keepsPixels_ = false;  // the surface shows the last frame's pixels when the next begins
    Damage lastDamage_;
    bool markFirstFrame_ = false;    // TESSALINE_FIRST_FRAME_MARK: one stderr line at the first present
    double frameStart_ = 0;          // seconds on SDL's performance counter
    void* lastFrameDone_ = nullptr;  // offscreen: the fence of the frame presented last
};
