#pragma once

#include <GLES3/gl3.h>

#include <string>

// A linked GLSL ES 3.00 program from a vertex and a fragment shader.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False with the compiler's or linker's message in `error`.
    bool Build(const char* vertex, const char* fragment, std::string& error);
    GLuint id() const { return id_; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

private:
    GLuint id_ = 0;
};
