#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The engine's log: plain lines at information or error level. Tests read the lines back.
class Log {
public:
    enum class Level { Info, Error };
    struct Entry {
        Level level;
        std::string text;
    };

    // By value: a line built for the call is moved in, not copied.
    void Info(std::string text) { Write(Level::Info, std::move(text)); }
    void Error(std::string text) { Write(Level::Error, std::move(text)); }
    void Write(Level level, std::string text);

    const std::deque<Entry>& entries() const { return entries_; }
    // Lines written since the last call.
    std::vector<Entry> TakeNew();
    bool Contains(const std::string& text) const;
    int Count(const std::string& text) const;
    void Clear() {
        entries_.clear();
        read_ = 0;
    }

    // Where lines go besides the buffer (standard error in the app); none in tests.
    std::function<void(const Entry&)> sink;
    size_t keep = 10000;  // the latest lines kept for readers; older ones are dropped

private:
    std::deque<Entry> entries_;
    size_t read_ = 0;
};
