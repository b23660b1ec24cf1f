/*
 * Fills a string map from a JSON file and answers lookups from it. A file that cannot be used
 * leaves the map as it was.
 */
#include "platform/storage/AppSettings.h"

#include <nlohmann/json.hpp>

#include "platform/storage/Files.h"
#include "platform/storage/Log.h"

void AppSettings::Load(const std::string& filePath, Log* log) {
    auto fail = [&](const std::string& why) {
        if (log) log->Error("AppSettings: " + filePath + " " + why);
    };
    Files::Reading file = Files::Read(filePath, kLimit);
    if (file.status == Files::Reading::Status::Missing) return fail("is missing; defaults apply");
    if (!file.ok()) return fail("cannot be read (" + file.error + "); defaults apply");
    // With exceptions turned off by the false, malformed text comes back as a discarded value,
    // tested below.
    auto doc = nlohmann::json::parse(file.text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail("is damaged; defaults apply");
    // Take the good values first, so that one bad key spoils only itself.
    bool skipped = false;
    for (auto& [key, value] : doc.items()) {
        if (value.is_string())
            values_[key] = value.get<std::string>();
        else
            skipped = true;
    }
    if (skipped) fail("has values that are not strings; their defaults apply");
}

// A key stored with an empty string counts as found, so the default does not replace it.
std::string AppSettings::Get(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}
