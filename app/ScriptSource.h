#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <istream>
#include <string>

#include "persistence/SaveData.h"

// A script read once, from one stream, a line at a time: a file, a pipe, a FIFO, standard input
// or text in memory. The start of a recording is read ahead of the play from the same stream, so
// that nothing a pipe gave is lost between the two.
class ScriptSource {
public:
    // The longest line a script can need: `saved` with the largest saved game, and some room.
    static constexpr size_t kLongestLine = 6 + SaveData::kFileLimit + 4096;

    ScriptSource() = default;
    explicit ScriptSource(std::istream& in) : in_(&in) {}
    ~ScriptSource();
    ScriptSource(const ScriptSource&) = delete;
    ScriptSource& operator=(const ScriptSource&) = delete;

    // Opens the file, or takes standard input when the name is empty; false with the answer for
    // the player ("line 0: cannot open script ...").
    bool Open(const std::string& file, std::string& error);

    // A result rather than an error report: the reader goes on, ends or stops by it.
    enum class Got { Line, End, Stopped, Error };
    // The next line, without its line feed, and its number from 1. Error: `error` holds the
    // answer ("line N: ..."). Stopped: `stopped` said so while the stream had nothing to give.
    Got Next(std::string& line, int& number, std::string& error);
    // The i-th line not yet taken by Next (from 0), read ahead and kept for Next; false at the
    // end of the stream or on an error (which Next then reports in its turn).
    bool Peek(size_t i, std::string& line);
    // Asked while waiting for input: true ends the wait (a termination signal).
    std::function<bool()> stopped;

private:
    Got Read(std::string& line, std::string& error);
    long ReadSome(char* to, size_t most, std::string& error);

    std::istream* in_ = nullptr;
    int fd_ = -1;
    bool ownsFd_ = false;
    std::string buffer_;
    size_t at_ = 0;
    bool ended_ = false;
    bool first_ = true;  // a byte-order mark is skipped at the very start only
    int read_ = 0;       // lines read from the stream
    int taken_ = 0;      // lines given out by Next
    std::deque<std::string> ahead_;
    std::string failure_;  // an error met while reading ahead, for Next to report
};
