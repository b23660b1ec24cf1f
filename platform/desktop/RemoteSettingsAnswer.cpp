#include "platform/desktop/RemoteSettingsAnswer.h"

#include <nlohmann/json.hpp>

std::optional<RemoteSettingsAnswer::Settings> RemoteSettingsAnswer::Parse(std::string_view text, std::string& error) {
    using json = nlohmann::json;
    bool tooDeep = false;
    // Whatever lies deeper than the limit is dropped while it is read, so that a long run of
    // brackets costs no memory and no recursion.
    auto depthLimit = [&tooDeep](int depth, json::parse_event_t, json&) {
        if (depth > kMaxDepth) tooDeep = true;
        return !tooDeep;
    };
    json doc = json::parse(text, depthLimit, false);
    auto fail = [&error](std::string what) {
        error = std::move(what);
        return std::nullopt;
    };
    if (tooDeep) return fail("settings nested more than " + std::to_string(kMaxDepth) + " levels deep");
    if (doc.is_discarded() || !doc.is_object()) return fail("no JSON object");
    Settings values;
    for (auto& [key, value] : doc.items()) {
        // A setting is a text; an answer with anything else is not one the game can trust.
        if (!value.is_string()) {
            std::string shown = value.dump(-1, ' ', false, json::error_handler_t::replace);
            if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
            return fail("the setting " + json(key).dump(-1, ' ', false, json::error_handler_t::replace) + " is " +
                        shown + ", not a text");
        }
        values[key] = value.get<std::string>();
    }
    return values;
}
