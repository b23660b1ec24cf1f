/*
 * Turns a window size into one line of JSON and back. Save clamps each side to the range that Load
 * demands, so a size it wrote is accepted when read again.
 */
#include "app/WindowSize.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/storage/Files.h"

namespace WindowSize {

std::optional<Size> Load(const std::string& path, std::string& error) {
    Files::Reading file = Files::Read(path, 4096);
    // Returns with `error` untouched, so the caller can tell an absent file from a damaged one.
    if (file.status == Files::Reading::Status::Missing) return std::nullopt;
    auto fail = [&](const std::string& why) -> std::optional<Size> {
        error = path + " " + why + "; the default window size applies";
        return std::nullopt;
    };
    if (!file.ok()) return fail("cannot be read (" + file.error + ")");
    // With exceptions turned off, malformed text gives a discarded value, which the next check
    // catches.
    nlohmann::json j = nlohmann::json::parse(file.text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("is not a JSON object");
    auto side = [&](const char* key, int& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return false;
        // The range is checked at 64 bits, before narrowing: 4294967496 cut to a 32-bit int would
        // be 200 and pass.
        long long v = it->get<long long>();
        if (v < kMin || v > kMax) return false;
        out = int(v);
        return true;
    };
    Size s;
    if (!side("width", s.width) || !side("height", s.height))
        return fail("holds no width and height from " + std::to_string(kMin) + " to " + std::to_string(kMax));
    return s;
}

bool Save(const std::string& path, Size size, std::string& error) {
    nlohmann::ordered_json j;
    j["width"] = std::clamp(size.width, kMin, kMax);
    j["height"] = std::clamp(size.height, kMin, kMax);
    return Files::WriteAtomic(path, j.dump() + "\n", &error);
}

}  // namespace WindowSize
