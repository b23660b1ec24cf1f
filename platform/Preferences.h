#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <variant>

class Log;

// Integers and strings by key, kept in one file and written (atomically) at once whenever a
// value changes. A damaged file gives its defaults and one error line.
class Preferences {
public:
    // A handful of keys; a larger file is not ours and is not read.
    static constexpr size_t kFileLimit = 1024 * 1024;
    void Open(const std::string& filePath, Log* log);
    int GetInt(const std::string& key, int defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
    void DeleteKey(const std::string& key);
    const std::string& path() const { return path_; }

private:
    void Write();
    std::map<std::string, std::variant<int, std::string>> values_;
    std::string path_;
    Log* log_ = nullptr;
    bool keepFile_ = false;  // the file could not be read: it is not ours to replace
};
