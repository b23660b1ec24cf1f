#include "platform/sdl/ProgramCache.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/storage/Files.h"

namespace {

// A file of ours, and the layout it has: MAGIC, then the payload (the identity's length and the
// identity, the binary's format, its length and the binary, each number 4 bytes, little end
// first), then the CRC-32 of the payload.
constexpr char kMagic[8] = {'T', 'S', 'L', 'P', 'R', 'G', '0', '1'};
// Far above any program of ours (some tens of KiB): anything larger is not one of our files.
constexpr size_t kLimit = 16u << 20;

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

// Reads a number at `at` and moves past it; false when the text ends first.
bool GetU32(const std::string& in, size_t& at, uint32_t& v) {
    if (in.size() - at < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(in[at + size_t(i)])) << (8 * i);
    at += 4;
    return true;
}

uint32_t Crc(const char* data, size_t size) { return SDL_crc32(0, data, size); }

std::string GlText(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

}  // namespace

ProgramCache::ProgramCache(std::string dir) : dir_(std::move(dir)) {
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    usable_ = !dir_.empty() && formats > 0;
    if (usable_) driver_ = GlText(GL_VENDOR) + '\n' + GlText(GL_RENDERER) + '\n' + GlText(GL_VERSION);
}

std::string ProgramCache::PathOf(const char* name) const { return dir_ + "/program-" + name + ".bin"; }

std::string ProgramCache::Identity(const char* vertex, const char* fragment) const {
    std::string id = driver_;
    id += '\0';
    id += vertex;
    id += '\0';
    id += fragment;
    return id;
}

GLuint ProgramCache::Load(const char* name, const char* vertex, const char* fragment) {
    if (!usable_) return 0;
    const std::string path = PathOf(name);
    Files::Reading file = Files::Read(path, kLimit);
    if (file.status == Files::Reading::Status::Missing) return 0;
    if (!file.ok()) {
        errors_.push_back("Shaders: " + file.error + "; compiled again");
        return 0;
    }
    const std::string& in = file.text;
    const std::string damaged = "Shaders: the program kept in " + path + " is damaged; compiled again";
    // The whole file first: a cut or altered one is damaged, whatever it says.
    size_t at = sizeof kMagic;
    uint32_t crc = 0;
    if (in.size() < sizeof kMagic + 4 || std::memcmp(in.data(), kMagic, sizeof kMagic) != 0) {
        errors_.push_back(damaged);
        return 0;
    }
    size_t crcAt = in.size() - 4;
    if (!GetU32(in, crcAt, crc) || crc != Crc(in.data() + at, in.size() - 4 - at)) {
        errors_.push_back(damaged);
        return 0;
    }
    const std::string payload = in.substr(0, in.size() - 4);
    uint32_t idLength = 0, format = 0, length = 0;
    if (!GetU32(payload, at, idLength) || payload.size() - at < idLength) {
        errors_.push_back(damaged);
        return 0;
    }
    const std::string id = payload.substr(at, idLength);
    at += idLength;
    if (!GetU32(payload, at, format) || !GetU32(payload, at, length) || payload.size() - at != length) {
        errors_.push_back(damaged);
        return 0;
    }
    // Whole and ours, but of other sources or another driver: compiled again, and kept anew.
    if (id != Identity(vertex, fragment)) return 0;
    GLuint program = glCreateProgram();
    glProgramBinary(program, GLenum(format), payload.data() + at, GLsizei(length));
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        // The driver no longer takes its own binary (it was updated under the same names).
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

void ProgramCache::Keep(const char* name, const char* vertex, const char* fragment, GLuint program) {
    if (!usable_) return;
    GLint size = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &size);
    if (size <= 0) return;
    std::string binary(size_t(size), '\0');
    GLsizei got = 0;
    GLenum format = 0;
    glGetProgramBinary(program, size, &got, &format, binary.data());
    if (got <= 0) return;
    binary.resize(size_t(got));
    const std::string id = Identity(vertex, fragment);
    std::string content(kMagic, sizeof kMagic);
    PutU32(content, uint32_t(id.size()));
    content += id;
    PutU32(content, uint32_t(format));
    PutU32(content, uint32_t(binary.size()));
    content += binary;
    PutU32(content, Crc(content.data() + sizeof kMagic, content.size() - sizeof kMagic));
    pending_.push_back({PathOf(name), std::move(content)});
}

bool ProgramCache::Save(std::string& error) {
    while (!pending_.empty()) {
        if (!Files::WriteAtomic(pending_.front().path, pending_.front().content, &error, Files::Parent::Make)) {
            pending_.clear();
            return false;
        }
        pending_.erase(pending_.begin());
    }
    return true;
}

std::vector<std::string> ProgramCache::TakeErrors() { return std::exchange(errors_, {}); }
