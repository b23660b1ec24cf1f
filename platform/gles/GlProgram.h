#pragma once

#include <GLES3/gl3.h>

#include <string>

// Where linked programs may be kept from one run to the next (the desktop keeps them in the
// cache directory). A start that finds its programs there hands the driver its own binaries and
// never starts the GLSL compiler, whose setting itself up is most of what a software renderer
// spends on shaders before the first frame.
class ProgramStore {
public:
    virtual ~ProgramStore() = default;
    // A linked program made from what was kept for `name` with exactly these sources, or 0 when
    // nothing usable was kept.
    virtual GLuint Load(const char* name, const char* vertex, const char* fragment) = 0;
    // A program has just been linked from these sources: keep it for the next run.
    virtual void Keep(const char* name, const char* vertex, const char* fragment, GLuint program) = 0;
};

// A linked GLSL ES 3.00 program from a vertex and a fragment shader.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False with the compiler's or linker's message in `error`, which names the program and the
    // shader that failed. With a store, the program kept
    // under `name` is taken when there is one, and a program compiled here is handed to it.
    bool Build(const char* vertex, const char* fragment, std::string& error, ProgramStore* store = nullptr,
               const char* name = "");
    GLuint id() const { return id_; }
    // The context that held the program is gone (lost, or reset by the driver): the name is
    // dropped without being deleted, since it means nothing to the context made in its place.
    void Forget() { id_ = 0; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

private:
    GLuint id_ = 0;
};
