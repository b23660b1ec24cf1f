#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class Log;

// Integers and strings by key, kept in one file (written atomically). The file is outside
// input: a damaged file gives its defaults, a bad value counts as absent for its key alone,
// each with one error line; what the file held is copied aside before it is first written
// over. Only a missing file is a first run: one that stands but cannot be read is never
// written over in that run.
// A value is in the store the moment it is set; the file follows coalesced, since a best
// score passed point by point would otherwise reach the disk at every point: changes wait
// until the oldest of them is kWriteDelay seconds old (by Tick's clock), or until Flush (the
// app pauses, loses focus, quits, a game ends), or until the store goes.
class Preferences {
public:
    static constexpr double kWriteDelay = 5;
    Preferences() = default;
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // A handful of keys; a larger file is not ours and is not read.
    static constexpr size_t kFileLimit = 1024 * 1024;

    // The integers a key may hold, from `min` to `max`; `expected` says so in the error line.
    struct Rule {
        std::string key;
        int min = 0;
        int max = 0;
        std::string expected;  // e.g. "not 0 or 1"
    };

    void Open(const std::string& filePath, Log* log, std::vector<Rule> rules = {});
    int GetInt(const std::string& key, int defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
    const std::string& path() const { return path_; }
    // How many times the store has been written to its file since it was opened.
    long diskWrites() const { return diskWrites_; }
    // Writes the changes not yet in the file, if any.
    void Flush();
    // The clock moves on (seconds of real time); changes old enough are written.
    void Tick(double now);
    bool unwritten() const { return dirty_; }
    // From now on the store lives in memory only and never writes its file: a run whose files
    // nobody keeps (a replay in a directory of its own) spends no time on the disk.
    void KeepInMemoryOnly() { memoryOnly_ = true; }
    // When, by Tick's clock, the changes not yet written are due to be (infinity: none are).
    double writeDue() const;

private:
    void Changed();
    using Value = std::variant<int, std::string>;
    void Set(const std::string& key, Value value);
    void Write();
    std::map<std::string, Value> values_;
    std::string path_;
    Log* log_ = nullptr;
    long diskWrites_ = 0;
    bool dirty_ = false;
    double now_ = 0, dirtySince_ = 0;
    bool memoryOnly_ = false;
    bool keepFile_ = false;               // the file could not be read: it is not ours to replace
    std::optional<std::string> damaged_;  // what a damaged file held, until it is copied aside
};
