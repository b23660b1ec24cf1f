#pragma once

#include <map>
#include <string>
#include <variant>

class Log;

// Integers and strings by key, kept in one file and written (atomically) at once whenever a
// value changes. A damaged file gives its defaults and one error line.
class Preferences {
public:
    void Open(const std::string& filePath, Log* log);
    int GetInt(const std::string& key, int defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
    void DeleteKey(const std::string& key);
    const std::string& path() const { return path_; }
    // How many times the store has been written to its file since it was opened.
    long diskWrites() const { return diskWrites_; }

private:
    void Write();
    std::map<std::string, std::variant<int, std::string>> values_;
    std::string path_;
    Log* log_ = nullptr;
    long diskWrites_ = 0;
};
