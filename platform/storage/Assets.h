#pragma once

#include <string>

// Where the shipped files (fonts, settings, pictures) are: $TESSALINE_ASSETS when set, else
// beside the executable, so that a build tree and an installed copy find theirs the same way:
// <exe dir>/assets in a build tree, <exe dir>/../share/tessaline/assets once installed. When
// neither holds them, the installed place, so that the error names what was expected.
namespace Assets {
constexpr const char* kMarker = "settings.json";  // every asset directory has it
std::string Find();
// The same search from a given executable directory, for tests.
std::string FindFrom(const std::string& exeDir);
}  // namespace Assets
