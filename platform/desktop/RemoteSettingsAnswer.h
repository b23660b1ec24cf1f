#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// What the remote settings' server answers, and what the cache keeps of it: one JSON object
// whose members are the settings. Outside input, so it is read on its own, where the fuzzer
// can reach it without the HTTP client.
class RemoteSettingsAnswer {
public:
    using Settings = std::map<std::string, std::string>;
    // Settings are strings: an answer with a member of another kind (a number, null, an array,
    // an object) is refused as a whole. Nesting is refused while it is read, before anything
    // deep is built.
    static constexpr int kMaxDepth = 64;
    // The settings, or nothing (and why, for the log) when the text is not an answer.
    static std::optional<Settings> Parse(std::string_view text, std::string& error);
};
