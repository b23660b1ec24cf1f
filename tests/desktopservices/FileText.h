#pragma once

#include <string>

#include "platform/storage/Files.h"

// A file's text as the game would read it, or `otherwise` when it cannot be read.
inline std::string FileText(const std::string& path, const std::string& otherwise = "") {
    Files::Reading r = Files::Read(path, 1u << 24);
    return r.ok() ? r.text : otherwise;
}
