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
    // Settings are strings; a member of another kind reads as its JSON text, and so is written
    // out again, which recurses: deeper answers are refused instead of running out of stack.
    static constexpr int kMaxDepth = 64;
    // The settings, or nothing (and why, for the log) when the text is not an answer.
    static std::optional<Settings> Parse(std::string_view text, std::string* why = nullptr);
};
