// The floor for the frames of a drag: a WebGL 2 page that draws what the game's board draws, in
// the plainest way, built with the same toolchain. A clear; the 64 slabs of an 8 x 8 board under
// an orthographic camera tilted 47 degrees; cubes on the board; three queued pieces and a held
// one that moves every frame; blended shadow quads under the held piece; three interface quads.
// One draw call per object, as the game's renderer makes, each with its own matrix and colour.
#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

namespace {
struct Mat {
    float m[16];
};

Mat Multiply(const Mat& a, const Mat& b) {
    Mat r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

Mat Identity() {
    Mat r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
    return r;
}

Mat Place(float x, float y, float z, float sx, float sy, float sz) {
    Mat r = Identity();
    r.m[0] = sx;
    r.m[5] = sy;
    r.m[10] = sz;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Mat Ortho(float l, float r, float b, float t, float n, float f) {
    Mat o = Identity();
    o.m[0] = 2 / (r - l);
    o.m[5] = 2 / (t - b);
    o.m[10] = -2 / (f - n);
    o.m[12] = -(r + l) / (r - l);
    o.m[13] = -(t + b) / (t - b);
    o.m[14] = -(f + n) / (f - n);
    return o;
}

// Looking down at the board from 47 degrees above it, from 20 units away.
Mat View() {
    const float a = 47 * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
    Mat rot = Identity();  // about x
    rot.m[5] = c;
    rot.m[6] = s;  // up comes toward the camera
    rot.m[9] = -s;
    rot.m[10] = c;
    Mat back = Place(0, 0, -20, 1, 1, 1);
    return Multiply(back, rot);
}

GLuint program = 0, cube = 0, quad = 0;
GLint mvpAt = -1, colourAt = -1, litAt = -1;
int width = 0, height = 0;
bool marked = false;

GLuint Shader(GLenum kind, const char* text) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
}

GLuint Mesh(const float* data, int floats) {
    GLuint vao, vbo;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, floats * 4, data, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
    return vao;
}

void MakeMeshes() {
    // A unit cube, 36 vertices with face normals.
    float c[36 * 6];
    int n = 0;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
            for (const auto& k : corners) {
                float p[3], nm[3] = {0, 0, 0};
                p[axis] = 0.5f * float(sign);
                p[u] = 0.5f * k[0] * float(sign);
                p[v] = 0.5f * k[1];
                nm[axis] = float(sign);
                for (float f : p) c[n++] = f;
                for (float f : nm) c[n++] = f;
            }
        }
    cube = Mesh(c, n);
    const float q[] = {-0.5f, 0, -0.5f, 0, 1, 0, 0.5f, 0, -0.5f, 0, 1, 0, 0.5f,  0, 0.5f, 0, 1, 0,
                       -0.5f, 0, -0.5f, 0, 1, 0, 0.5f, 0, 0.5f,  0, 1, 0, -0.5f, 0, 0.5f, 0, 1, 0};
    quad = Mesh(q, 36);
}

void Draw(GLuint mesh, int vertices, const Mat& viewProjection, const Mat& model, float r, float g, float b, float a,
          bool lit) {
    Mat mvp = Multiply(viewProjection, model);
    glUniformMatrix4fv(mvpAt, 1, GL_FALSE, mvp.m);
    glUniform4f(colourAt, r, g, b, a);
    glUniform1f(litAt, lit ? 1.f : 0.f);
    glBindVertexArray(mesh);
    glDrawArrays(GL_TRIANGLES, 0, vertices);
}

// A piece of four cubes (an L) at x, z, raised by y, each cube of size `size`.
void Piece(const Mat& vp, float x, float y, float z, float size, float r, float g, float b) {
    const int cells[4][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 2}};
    for (const auto& cell : cells)
        Draw(cube, 36, vp,
             Place(x + float(cell[0]) * size, y + size / 2, z + float(cell[1]) * size, size * 0.94f, size * 0.94f,
                   size * 0.94f),
             r, g, b, 1, true);
}

EM_BOOL Frame(double now, void*) {
    double cssW = 1, cssH = 1;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    double ratio = emscripten_get_device_pixel_ratio();
    int w = int(std::lround(cssW * ratio)), h = int(std::lround(cssH * ratio));
    if (w != width || h != height) {
        emscripten_set_canvas_element_size("#canvas", w, h);
        width = w;
        height = h;
    }
    glViewport(0, 0, w, h);
    glClearColor(0.11f, 0.14f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(program);
    // The board's width fills the narrow side of the screen, as the game's camera keeps it.
    const float aspect = float(w) / float(h), half = aspect < 1 ? 7 / aspect : 7;
    const Mat vp = Multiply(Ortho(-half * aspect, half * aspect, -half, half, 0.1f, 60), View());
    const float t = float(now / 1000.0);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const float x = float(c) - 3.5f, z = float(r) - 3.5f;
            Draw(cube, 36, vp, Place(x, -0.1f, z, 0.94f, 0.2f, 0.94f), 0.22f, 0.27f, 0.36f, 1, true);
            if ((r * 3 + c) % 4 == 0)
                Draw(cube, 36, vp, Place(x, 0.45f, z, 0.92f, 0.92f, 0.92f), 0.4f, 0.7f, 0.9f, 1, true);
        }
    // The queue below the board, and the held piece sweeping over it.
    for (int i = 0; i < 3; ++i) Piece(vp, -3.5f + float(i) * 3, 0, 5.5f, 0.55f, 0.95f, 0.6f, 0.3f);
    const float hx = 2.5f * std::sin(t * 1.7f), hz = 2.5f * std::cos(t * 1.3f) - 1;
    Piece(vp, hx, 1.2f, hz, 1, 0.95f, 0.72f, 0.29f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    const int cells[4][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 2}};
    for (const auto& cell : cells)
        Draw(quad, 6, vp,
             Place(std::round(hx + 3.5f) - 3.5f + float(cell[0]), 0.02f, std::round(hz + 3.5f) - 3.5f + float(cell[1]),
                   0.94f, 1, 0.94f),
             0.95f, 0.72f, 0.29f, 0.45f, false);
    // The interface: a score box and two buttons, flat on the screen.
    glDisable(GL_DEPTH_TEST);
    Mat ui = Identity();
    ui.m[5] = 0;  // the quad's x-z plane onto the screen's x-y
    ui.m[9] = -1;
    const float boxes[3][4] = {{0, 0.85f, 0.5f, 0.12f}, {-0.75f, -0.88f, 0.3f, 0.14f}, {0.75f, -0.88f, 0.3f, 0.14f}};
    for (const auto& bx : boxes)
        Draw(quad, 6, Identity(), Multiply(Place(bx[0], bx[1], 0, bx[2], bx[3], 1), ui), 0.9f, 0.9f, 0.95f, 0.85f,
             false);
    glDepthMask(GL_TRUE);
    if (!marked) {
        marked = true;
        EM_ASM(performance.mark('first-frame'); window.minimalReady = true;);
    }
    return EM_TRUE;
}
}  // namespace

int main() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.antialias = EM_TRUE;
    attrs.premultipliedAlpha = EM_FALSE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attrs);
    if (context <= 0) return 1;
    emscripten_webgl_make_context_current(context);
    program = glCreateProgram();
    glAttachShader(program, Shader(GL_VERTEX_SHADER, R"(#version 300 es
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 mvp;
out vec3 n;
void main() {
    n = normal;
    gl_Position = mvp * vec4(position, 1.0);
})"));
    glAttachShader(program, Shader(GL_FRAGMENT_SHADER, R"(#version 300 es
precision mediump float;
in vec3 n;
uniform vec4 colour;
uniform float lit;
out vec4 result;
void main() {
    float light = mix(1.0, 0.45 + 0.55 * max(dot(normalize(n), normalize(vec3(0.4, 0.9, 0.6))), 0.0), lit);
    result = vec4(colour.rgb * light, colour.a);
})"));
    glLinkProgram(program);
    mvpAt = glGetUniformLocation(program, "mvp");
    colourAt = glGetUniformLocation(program, "colour");
    litAt = glGetUniformLocation(program, "lit");
    MakeMeshes();
    emscripten_request_animation_frame_loop(Frame, nullptr);
    return 0;
}
