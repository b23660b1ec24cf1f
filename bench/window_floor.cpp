// The floor of the game's frame in a window: the smallest SDL2 + OpenGL ES 3 program that draws
// the game's kind of frame, whole, every frame. A clear, 64 slabs under the game's orthographic
// camera (47 degrees down), placed cubes, three queued pieces and a held one that moves each
// frame, blended shadow quads under the held piece and three blended interface quads; lit once
// per vertex, one instanced draw per kind of thing.
//   --size WxH    the window (default 540x960)
//   --samples N   a multisampled surface of N samples (default none)
//   --paced       hold 60 frames a second, as the game's loop does when the swap does not wait
//   --seconds S   how long to measure, after a second of warming up (default 3)
// Prints one JSON line: frames, frame_ms (wall time per frame) and cpu_ms (CPU time of all the
// process's threads per frame, the renderer's included).
#include <GLES3/gl3.h>
#include <SDL.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Each clock has its own starting point, so a reading means something only when subtracted from
// another of the same clock.
double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Boxes are only moved and scaled, never turned, so the normal is used as it is. Light runs from
// 0.55 on faces turned away up to a cap of 1: an upward face gets about 0.55 + 0.6 * 0.87 = 1.07,
// cut to 1.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iPlace;  // centre, then a uniform scale
layout(location = 3) in vec3 iSize;   // the box's sides, before the scale
layout(location = 4) in vec4 iColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vec3 world = iPlace.xyz + aPos * iSize * iPlace.w;
    gl_Position = uViewProj * vec4(world, 1.0);
    float light = min(0.55 + 0.6 * max(dot(aNormal, normalize(vec3(0.3, 0.9, -0.4))), 0.0), 1.0);
    vColor = vec4(iColor.rgb * light, iColor.a);
}
)";

const char* kFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
uniform vec4 uRect;  // x, y, width, height in clip units
out vec2 vLocal;
void main() {
    gl_Position = vec4(uRect.xy + aPos * uRect.zw, 0.0, 1.0);
    vLocal = aPos * 2.0 - 1.0;
}
)";

// A rounded box's distance, smoothed over its edge, as the game's interface draws its panels.
const char* kUiFragment = R"(#version 300 es
precision highp float;
in vec2 vLocal;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    vec2 q = abs(vLocal) - vec2(0.7);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - 0.3;
    fragColor = vec4(uColor.rgb, uColor.a * clamp(0.5 - d * 40.0, 0.0, 1.0));
}
)";

// Needs a current GL context. A compile error prints the driver's log and ends the process, so
// callers never get a shader that failed to compile.
GLuint Compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "window_floor: %s\n", log);
        std::exit(1);
    }
    return s;
}

GLuint Program(const char* vertex, const char* fragment) {
    GLuint p = glCreateProgram();
    glAttachShader(p, Compile(GL_VERTEX_SHADER, vertex));
    glAttachShader(p, Compile(GL_FRAGMENT_SHADER, fragment));
    glLinkProgram(p);
    return p;
}

// Six packed floats; main's attribute pointers rely on the normal starting three floats in.
struct Vertex {
    float p[3], n[3];
};
// Read by attributes 2, 3 and 4 of kVertex. A change of fields or their order must be matched in
// the offsets and sizes tables in main.
struct Instance {
    float place[4], size[3], color[4];
};

// A unit box: 6 faces of 4 corners, wound clockwise seen from outside as the game's view needs.
void Box(std::vector<Vertex>& v, std::vector<unsigned short>& idx) {
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            int u = (axis + 1) % 3, w = (axis + 2) % 3;
            // Index of this face's first corner. Corners are not shared between faces, because
            // each face needs its own normal: 24 vertices for 8 positions.
            unsigned short base = (unsigned short)v.size();
            for (int c = 0; c < 4; ++c) {
                Vertex x{};
                x.p[axis] = 0.5f * float(sign);
                // The corners go round the face in (u, w): (-,-), (+,-), (+,+), (-,+). Corners 0
                // and 2 are therefore opposite, and both triangles share that diagonal.
                x.p[u] = (c == 1 || c == 2) ? 0.5f : -0.5f;
                x.p[w] = (c >= 2) ? 0.5f : -0.5f;
                x.n[axis] = float(sign);
                v.push_back(x);
            }
            if (sign > 0)
                idx.insert(idx.end(), {base, (unsigned short)(base + 2), (unsigned short)(base + 1), base,
                                       (unsigned short)(base + 3), (unsigned short)(base + 2)});
            else
                idx.insert(idx.end(), {base, (unsigned short)(base + 1), (unsigned short)(base + 2), base,
                                       (unsigned short)(base + 2), (unsigned short)(base + 3)});
        }
}

}  // namespace

int main(int argc, char** argv) {
    int w = 540, h = 960, samples = 0;
    bool paced = false;
    double seconds = 3;
    for (int i = 1; i < argc; ++i) {
        // An option that takes a value is ignored when it is the last argument, and unknown
        // arguments are skipped. A size without its second number, such as 800, changes only the
        // width.
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &w, &h);
        else if (std::strcmp(argv[i], "--samples") == 0 && i + 1 < argc)
            samples = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--paced") == 0)
            paced = true;
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof(argv[++i]);
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "window_floor: %s\n", SDL_GetError());
        return 1;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (samples > 0) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    }
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    // A failed window also leaves gl null, so the single check below covers both failures.
    SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!gl) {
        std::fprintf(stderr, "window_floor: %s\n", SDL_GetError());
        return 1;
    }
    // Without pacing the swap is asked not to wait for the display, so the frame time shows the
    // work and not the refresh rate.
    SDL_GL_SetSwapInterval(paced ? 1 : 0);
    // On a high-density display the surface has more pixels than the requested size. From here w
    // and h are pixels, as the viewport and the aspect ratio need.
    SDL_GL_GetDrawableSize(window, &w, &h);

    GLuint scene = Program(kVertex, kFragment), ui = Program(kUiVertex, kUiFragment);
    std::vector<Vertex> vertices;
    std::vector<unsigned short> indices;
    Box(vertices, indices);
    GLuint vao, vbo, ibo, ibuf;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)(3 * sizeof(float)));
    glGenBuffers(1, &ibo);
    // The vertex array object records this index buffer binding, so vao must still be bound here.
    // The GL_ARRAY_BUFFER binding is not recorded; each attribute keeps the buffer that was bound
    // when its pointer was set.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ibuf);
    glBindBuffer(GL_ARRAY_BUFFER, ibuf);
    const GLsizei stride = sizeof(Instance);
    const size_t offsets[3] = {offsetof(Instance, place), offsetof(Instance, size), offsetof(Instance, color)};
    const GLint sizes[3] = {4, 3, 4};
    for (GLuint a = 0; a < 3; ++a) {
        glEnableVertexAttribArray(2 + a);
        glVertexAttribPointer(2 + a, sizes[a], GL_FLOAT, GL_FALSE, stride, (void*)offsets[a]);
        // A divisor of 1 advances these attributes once per instance instead of once per vertex.
        glVertexAttribDivisor(2 + a, 1);
    }
    GLuint quadVao, quadVbo;
    const float quad[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    glGenVertexArrays(1, &quadVao);
    glBindVertexArray(quadVao);
    glGenBuffers(1, &quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    // The game's camera: 47 degrees down, looking at the board and the queue, 12 units half high
    // or wider on a narrow screen.
    const float pitch = 47 * 3.14159265f / 180;
    // The camera's forward (0, fy, fz) and up (0, uy, uz) are perpendicular unit vectors; its
    // right is the world's x.
    const float fy = -std::sin(pitch), fz = std::cos(pitch), uy = std::cos(pitch), uz = std::sin(pitch);
    const float aspect = float(w) / float(h);
    // Keeps at least 13.5 units of width in view. At 540x960 the aspect is 0.5625 and both terms
    // give 12; at 540x1200 it is 0.45 and the half height grows to 15.
    const float half = std::fmax(12.f, 13.5f * 0.5f / aspect);
    const float lx = 5.25f, ly = 0, lz = 4.4f;
    // The eye stands 40 units back from the look point against the forward direction. In an
    // orthographic view this changes depth only, not size.
    const float ex = lx, ey = ly - fy * 40, ez = lz - fz * 40;
    // Scales from world units to clip units; depth maps distances of 0.1 to 200 along the view
    // onto -1 to 1.
    const float sx = 1 / (half * aspect), sy = 1 / half, depth = 2 / (200 - 0.1f);
    // Stored column by column, as GL expects: each group of four is what x, y, z and the
    // translation add to the clip position.
    const float viewProj[16] = {sx,
                                0,
                                0,
                                0,
                                0,
                                uy * sy,
                                fy * depth,
                                0,
                                0,
                                uz * sy,
                                fz * depth,
                                0,
                                -ex * sx,
                                -(ey * uy + ez * uz) * sy,
                                -(ey * fy + ez * fz) * depth - 0.1f * depth - 1,
                                1};
    const GLint viewProjAt = glGetUniformLocation(scene, "uViewProj");
    const GLint rectAt = glGetUniformLocation(ui, "uRect"), colorAt = glGetUniformLocation(ui, "uColor");

    std::vector<Instance> slabs, cubes, shadows;
    // Slabs are 1.5 by 1.65 apart and 1.4 by 1.55 in size, leaving gaps of 0.1. Centred at -0.12
    // and 0.24 high, their tops lie at y = 0.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            slabs.push_back(
                {{1.5f * float(c), -0.12f, 1.65f * float(r), 1}, {1.4f, 0.24f, 1.55f}, {0.2f, 0.23f, 0.3f, 1}});
    // Expects the scene program and vao to be bound. It must bind ibuf itself, since setup leaves
    // quadVbo bound and the upload would overwrite the quad. All kinds share this one buffer,
    // which is refilled before each draw.
    auto draw = [&](const std::vector<Instance>& list) {
        glBindBuffer(GL_ARRAY_BUFFER, ibuf);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.size() * sizeof(Instance)), list.data(), GL_STREAM_DRAW);
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr,
                                GLsizei(list.size()));
    };
    long frame = 0;
    auto render = [&] {
        // Placed cubes, the queue (three pieces of four at three quarters size) and a held piece
        // of four that circles over the board.
        cubes.clear();
        shadows.clear();
        // Fills columns 1 to 5 of rows 2 and 3: i = 7 gives column 3, row 3, so x = 4.5 and z =
        // 4.95.
        for (int i = 0; i < 10; ++i)
            cubes.push_back(
                {{1.5f * float(i % 5 + 1), 0.6f, 1.65f * float(i / 5 + 2), 1}, {1.3f, 1.3f, 1.3f}, {1, 0.5f, 0, 1}});
        for (int q = 0; q < 3; ++q)
            for (int k = 0; k < 4; ++k)
                cubes.push_back({{1.5f + 4.25f * float(q) + 0.9f * float(k), 0.5f, -4.6f, 0.75f},
                                 {1.3f, 1.3f, 1.3f},
                                 {0.3f, 0.8f, 1, 1}});
        // One turn takes 120 frames, which is two seconds at 60 a second. Motion follows the frame
        // count and not the clock, so frame N looks the same in every run.
        const float a = float(frame) * 6.2831853f / 120.f;
        const float hx = 6 + 1.6f * std::cos(a), hz = 4 + 1.6f * std::sin(a) + 2.2f;
        for (int k = 0; k < 4; ++k) {
            cubes.push_back(
                {{hx + 1.5f * float(k % 2), 2, hz + 1.6f * float(k / 2), 1}, {1.3f, 1.3f, 1.3f}, {1, 0.8f, 0.3f, 1}});
            shadows.push_back({{hx + 1.5f * float(k % 2), 0.01f, hz + 1.6f * float(k / 2), 1},
                               {1.7f, 0.001f, 1.8f},
                               {0.02f, 0.03f, 0.05f, 0.45f}});
        }
        glViewport(0, 0, w, h);
        glClearColor(0.11f, 0.14f, 0.2f, 1);
        glClearDepthf(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(scene);
        glUniformMatrix4fv(viewProjAt, 1, GL_FALSE, viewProj);
        glBindVertexArray(vao);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        draw(cubes);
        draw(slabs);
        glEnable(GL_BLEND);
        // Alpha has its own factors so that the surface stays opaque: a shadow over alpha 1 gives
        // 0.45 + 1 * 0.55 = 1.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Shadows are tested against the scene's depth but do not write their own.
        glDepthMask(GL_FALSE);
        draw(shadows);
        // Must be back on before the next frame, because glClear leaves the depth buffer untouched
        // while depth writes are off.
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        // Two buttons and the score's box.
        glUseProgram(ui);
        glBindVertexArray(quadVao);
        const float rects[3][4] = {
            {-0.93f, 0.8f, 0.3f, 0.18f}, {0.63f, 0.8f, 0.3f, 0.18f}, {-0.2f, 0.82f, 0.4f, 0.14f}};
        for (const auto& r : rects) {
            glUniform4fv(rectAt, 1, r);
            glUniform4f(colorAt, 0.3f, 0.4f, 0.6f, 0.9f);
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        glDisable(GL_BLEND);
        SDL_GL_SwapWindow(window);
        ++frame;
    };
    const double period = 1.0 / 60;
    double next = Seconds(CLOCK_MONOTONIC);
    // Keeps a schedule of deadlines one period apart, so a frame that runs a little late is made
    // up by a shorter sleep after the next.
    auto pace = [&] {
        if (!paced) return;
        // As the game holds its pace when the swap came back early: sleep to the next period.
        next += period;
        double now = Seconds(CLOCK_MONOTONIC);
        // More than a period behind, the schedule restarts from now; otherwise a long stall would
        // be followed by a burst of frames without sleep.
        if (next < now - period) next = now;
        // The cast drops the fraction, so 12.9 ms sleeps for 12. The error does not add up, since
        // next advances by exact periods.
        if (next > now) SDL_Delay(Uint32((next - now) * 1000));
    };
    // Events are drained and dropped, so input or a close request does not cut a measurement
    // short.
    auto events = [] {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
        }
    };
    // One second of the same loop, kept out of the result, so first-use costs do not count.
    for (double end = Seconds(CLOCK_MONOTONIC) + 1; Seconds(CLOCK_MONOTONIC) < end;) {
        events();
        render();
        pace();
    }
    // The counter is not reset, so the held piece carries on its circle; the measured frames are
    // the difference from here.
    const long first = frame;
    const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    while (Seconds(CLOCK_MONOTONIC) < wall0 + seconds) {
        events();
        render();
        pace();
    }
    const double frames = double(frame - first);
    // The last frame may end past the requested time, so the real elapsed time is divided, not
    // seconds. Sleeping and waiting count in wall but not in cpu, while several busy threads can
    // push cpu above wall.
    const double wall = Seconds(CLOCK_MONOTONIC) - wall0, cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    std::printf("{\"frames\": %.0f, \"frame_ms\": %.3f, \"cpu_ms\": %.3f}\n", frames, wall / frames * 1000,
                cpu / frames * 1000);
    // The context goes before its window, and both before SDL shuts down.
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
