#pragma once

#include <optional>
#include <string>

// The window's size as the last run left it: a small file in the preferences directory, so
// that the game opens where the player sized it.
namespace WindowSize {
struct Size {
    int width = 0, height = 0;
};
constexpr const char* kFile = "/window.json";
constexpr int kMin = 200, kMax = 16384;
// The stored size; none when there is no file, or (with the reason in `error`) when the file is
// damaged or holds a size outside kMin to kMax.
std::optional<Size> Load(const std::string& path, std::string& error);
// Replaces the file at once (the storage layer's atomic write); false with the reason.
bool Save(const std::string& path, Size size, std::string& error);
}  // namespace WindowSize
