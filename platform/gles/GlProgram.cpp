/*
 * Builds a GL program from two shader sources, or takes a ready one from a store and skips
 * compiling. A store miss falls through to compile, link and then hand the result back to the
 * store. Each failure path deletes the GL objects it made and leaves the driver's log in the error
 * string. A context must be current for building and for destruction with a live id.
 */
#include "platform/gles/GlProgram.h"

#include <vector>

namespace {
// "the scene program", or "a program" for one without a name.
std::string Named(const char* name) { return *name ? std::string("the ") + name + " program" : "a program"; }

GLuint Compile(GLenum type, const char* source, const char* name, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so the log reads as an empty string when the driver reports no
        // length.
        std::vector<char> log(size_t(len > 0 ? len : 1), 0);
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = Named(name) + "'s " + (type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader does not compile: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const char* vertex, const char* fragment, std::string& error, ProgramStore* store,
                      const char* name) {
    if (store) {
        // A loaded program is owned from here on just like a linked one, and the destructor
        // deletes it.
        id_ = store->Load(name, vertex, fragment);
        if (id_) return true;
    }
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, name, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, name, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    // Asked before the link: a driver may give no binary of a program linked without it.
    if (store) glProgramParameteri(id_, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(id_);
    // GL only flags attached shaders for deletion, so they live on until the program itself goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(len > 0 ? len : 1), 0);
        glGetProgramInfoLog(id_, len, nullptr, log.data());
        error = Named(name) + " does not link: " + log.data();
        glDeleteProgram(id_);
        // Zeroed so that id() shows no program and the destructor does not delete the name again.
        id_ = 0;
        return false;
    }
    if (store) store->Keep(name, vertex, fragment, id_);
    return true;
}
