#pragma once

#include <cstddef>
#include <map>
#include <string>

class Log;

// The app's own settings, shipped beside it as one JSON object of strings (the store page,
// the leaderboard). Read once at start; the game only reads them.
class AppSettings {
public:
    // A few links and names: anything larger is not the shipped file.
    static constexpr size_t kLimit = 64 * 1024;
    // Reads the file over the values already set, which stand as the defaults. A missing or
    // damaged file, or a key of the wrong kind, keeps the defaults and writes one error line.
    void Load(const std::string& filePath, Log* log);
    std::string Get(const std::string& key, const std::string& defaultValue = "") const;
    void Set(const std::string& key, const std::string& value) { values_[key] = value; }
    bool Has(const std::string& key) const { return values_.count(key) != 0; }

private:
    std::map<std::string, std::string> values_;
};
