// The smallest SDL2 + OpenGL ES 3 program we can write: opens a window, presents one cleared
// frame and exits. The game's figures are measured against it, run beside it with the same
// surface.
//   --offscreen   SDL's offscreen driver at 1080 x 1920 (otherwise a 540 x 960 window)
//   --samples N   a multisampled surface of N samples, as the game's window may ask for
//   --idle        after the first frame, wait for events and redraw only when exposed, until
//                 the window closes (the floor of a window at rest)
//   --frames N    present N cleared frames, each finished, before leaving (the floor of memory
//                 over a long run)
// With TESSALINE_FIRST_FRAME_MARK set it writes "first frame presented <ns>" to stderr when the
// first swap returns, as the game does, so that the bench times both from launch to that frame.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    bool offscreen = false, idle = false;
    int samples = 0, frames = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--offscreen") == 0)
            offscreen = true;
        else if (std::strcmp(argv[i], "--idle") == 0)
            idle = true;
        else if (std::strcmp(argv[i], "--samples") == 0 && i + 1 < argc)
            samples = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::atoi(argv[++i]);
    }
    if (offscreen) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "minimal_gl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    if (samples > 0) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    }
    int w = offscreen ? 1080 : 540, h = offscreen ? 1920 : 960;
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "minimal_gl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) {
        std::fprintf(stderr, "minimal_gl: %s\n", SDL_GetError());
        return 1;
    }
    // As the game does with the same variable: the moment the first swap returns, on the
    // clock the bench reads (CLOCK_MONOTONIC).
    const char* mark = std::getenv("TESSALINE_FIRST_FRAME_MARK");
    bool markFirstFrame = mark && *mark;
    auto draw = [&] {
        glClearColor(0.11f, 0.14f, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        if (markFirstFrame) {
            markFirstFrame = false;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(stderr, "first frame presented %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
        }
        glFinish();
    };
    for (int i = 0; i < frames; ++i) draw();
    if (idle) {
        SDL_Event ev;
        bool running = true;
        while (running && SDL_WaitEvent(&ev)) {
            if (ev.type == SDL_QUIT) running = false;
            if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_EXPOSED) draw();
        }
    }
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
