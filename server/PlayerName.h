#pragma once

#include <optional>
#include <string>

// A name shown on the boards: 3 to 16 characters of printable UTF-8, no control or formatting
// characters, no space at either end.
class PlayerName {
public:
    // The reason a name is refused, or nothing when it is fine.
    static std::optional<std::string> Refusal(const std::string& name);
};
