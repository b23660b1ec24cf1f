// The floor the browser build is measured against: the least a WebGL 2 page built with the same
// toolchain does for a frame. A context on the canvas at the device's pixels, one shader, one
// triangle a frame, the same first-frame mark as the game.
#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

namespace {
GLuint program = 0, vao = 0;
int width = 0, height = 0;
bool marked = false;

GLuint Shader(GLenum kind, const char* text) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
}

EM_BOOL Frame(double now, void*) {
    double cssW = 1, cssH = 1;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    double ratio = emscripten_get_device_pixel_ratio();
    int w = int(std::lround(cssW * ratio)), h = int(std::lround(cssH * ratio));
    // Only when it changed, as the game does: setting the canvas's size, even to the same
    // value, makes the page recompute its style every frame.
    if (w != width || h != height) {
        emscripten_set_canvas_element_size("#canvas", w, h);
        width = w;
        height = h;
    }
    glViewport(0, 0, w, h);
    glClearColor(0.11f, 0.14f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glUniform1f(glGetUniformLocation(program, "turn"), float(now / 1000.0));
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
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
    attrs.antialias = EM_TRUE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attrs);
    if (context <= 0) return 1;
    emscripten_webgl_make_context_current(context);
    program = glCreateProgram();
    glAttachShader(program, Shader(GL_VERTEX_SHADER, R"(#version 300 es
uniform float turn;
void main() {
    float a = turn + float(gl_VertexID) * 2.0944;
    gl_Position = vec4(0.6 * cos(a), 0.6 * sin(a), 0.0, 1.0);
})"));
    glAttachShader(program, Shader(GL_FRAGMENT_SHADER, R"(#version 300 es
precision mediump float;
out vec4 colour;
void main() { colour = vec4(0.95, 0.72, 0.29, 1.0); })"));
    glLinkProgram(program);
    glGenVertexArrays(1, &vao);
    emscripten_request_animation_frame_loop(Frame, nullptr);
    return 0;
}
