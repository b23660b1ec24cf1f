#pragma once

#include <string>

#include "platform/UiLayout.h"

// Finds the directory of the shipped files: $TESSALINE_ASSETS when set, else the directory the
// build was made with, else beside the executable (<exe dir>/assets, then
// <exe dir>/../share/tessaline/assets), so that an installed copy works too.
class AssetLocator {
public:
    static std::string Find(const std::string& builtIn);
    static constexpr const char* kTextFont = UiFonts::kTextFile;
    static constexpr const char* kIconFont = UiFonts::kIconFile;
};
