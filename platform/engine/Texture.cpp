/*
 * Turns PNG files into RGBA pixels and pixels back into PNG bytes, using stb for both directions.
 * The two readers share one size-limited file read and report failure through the error string,
 * while encoding reports it with an empty result. Buffers that stb allocates are copied into a
 * vector or string and released before returning.
 */
#include "platform/engine/Texture.h"

#include "platform/storage/Files.h"

// Kept inside this file, so that no other user of stb meets a second copy of its code.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {
// A shipped picture; a few MiB at most, so anything far larger is not ours.
constexpr size_t kMaxPngBytes = 16u << 20;

// The path-based message is used only when the file layer gave no reason of its own.
bool ReadFile(const std::string& path, Files::Reading& read, std::string& error) {
    read = Files::Read(path, kMaxPngBytes);
    if (read.ok()) return true;
    error = read.error.empty() ? "cannot read " + path : read.error;
    return false;
}
}  // namespace

bool Texture::ProbePng(const std::string& path, std::string& error) {
    Files::Reading read;
    if (!ReadFile(path, read, error)) return false;
    int w = 0, h = 0, channels = 0;
    // Only the header is parsed here, so a file cut off after it passes this check and can still
    // fail in LoadPng.
    if (stbi_info_from_memory(reinterpret_cast<const unsigned char*>(read.text.data()), int(read.text.size()), &w, &h,
                              &channels) &&
        w > 0 && h > 0)
        return true;
    error = path + " is not a PNG picture";
    return false;
}

std::shared_ptr<Texture> Texture::LoadPng(const std::string& path, std::string& error) {
    Files::Reading read;
    if (!ReadFile(path, read, error)) return nullptr;
    const std::string* bytes = &read.text;
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb expand any picture to RGBA; `channels` still receives the file's own
    // count.
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes->data()),
                                                  int(bytes->size()), &w, &h, &channels, 4);
    if (!pixels) {
        error = path + " is not a PNG picture";
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return t;
}

std::string Texture::EncodeToPNG() const {
    // The encoder reads through a bare pointer, so the buffer must match the dimensions exactly: 2
    // x 3 pixels need 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return {};
    int length = 0;
    unsigned char* png = stbi_write_png_to_mem(rgba.data(), width * 4, width, height, 4, &length);
    if (!png) return {};
    std::string out(reinterpret_cast<const char*>(png), size_t(length));
    STBIW_FREE(png);
    return out;
}
