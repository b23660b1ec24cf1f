#pragma once

// The loaders read files: each input becomes the one file of a directory made for the run.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

inline const std::string& FuzzFile(const char* name) {
    static const std::string path = [name] {
        std::string tmpl = "/tmp/tessaline-fuzz-XXXXXX";
        if (!mkdtemp(tmpl.data())) abort();
        return tmpl + "/" + name;
    }();
    return path;
}

inline const std::string& WriteFuzzFile(const char* name, const uint8_t* data, size_t size) {
    const std::string& path = FuzzFile(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return path;
}
