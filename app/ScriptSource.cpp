/*
 * Turns a descriptor or an `istream` into numbered lines. Bytes go from `ReadSome` into `buffer_`,
 * `Read` cuts lines from it, and `Peek` parks them in `ahead_`, which `Next` empties before it
 * reads on, so peeking changes neither order nor numbering. A read failure is kept in `failure_`,
 * so one met by `Peek` still reaches `Next` after the lines before it.
 */
#include "app/ScriptSource.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {
constexpr size_t kChunk = 64 * 1024;
// How often a wait for input looks whether the run is to end.
constexpr int kStopCheckMs = 100;
}  // namespace

ScriptSource::~ScriptSource() {
    // Standard input is only borrowed, so it stays open.
    if (ownsFd_) close(fd_);
}

bool ScriptSource::Open(const std::string& file, std::string& error) {
    if (file.empty()) {
        fd_ = STDIN_FILENO;
        return true;
    }
    std::error_code ec;
    // Opening a directory for reading can succeed and fail only at the first read, so it is
    // refused here.
    if (std::filesystem::is_directory(file, ec)) {
        error = "line 0: cannot open script " + file + ": it is a directory";
        return false;
    }
    fd_ = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error = "line 0: cannot open script " + file;
        return false;
    }
    ownsFd_ = true;
    return true;
}

// Returns the number of bytes read, 0 at the end of the stream, -1 on a failure with `error` set,
// or -2 when `stopped` asked to end.
long ScriptSource::ReadSome(char* to, size_t most, std::string& error) {
    if (in_) {
        in_->read(to, std::streamsize(most));
        // A short read at the end sets the stream's fail bit too, so only `bad()` counts as an
        // error.
        if (in_->bad()) {
            error = "cannot read the script";
            return -1;
        }
        return long(in_->gcount());
    }
    for (;;) {
        if (stopped) {
            // Waits a little at a time, so that a run waiting for its next command still ends.
            pollfd p = {fd_, POLLIN, 0};
            int ready = poll(&p, 1, kStopCheckMs);
            // Asked after every wait, even when input is ready, so a stop wins over lines still to
            // come.
            if (stopped()) return -2;
            if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        }
        ssize_t n = read(fd_, to, most);
        if (n >= 0) return long(n);
        if (errno == EINTR) continue;
        // An inherited descriptor may be non-blocking: having nothing yet is not the end, and the
        // wait keeps the loop from spinning.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd p = {fd_, POLLIN, 0};
            poll(&p, 1, kStopCheckMs);
            continue;
        }
        error = std::string("cannot read the script: ") + std::strerror(errno);
        return -1;
    }
}

ScriptSource::Got ScriptSource::Read(std::string& line, std::string& error) {
    if (!failure_.empty()) {
        error = failure_;
        return Got::Error;
    }
    if (fd_ < 0 && !in_) return Got::End;
    for (;;) {
        size_t end = buffer_.find('\n', at_);
        // A last line without a line feed still counts: "a\nb" gives two lines, and "a\n" gives
        // one.
        if (end != std::string::npos || (ended_ && at_ < buffer_.size())) {
            if (end == std::string::npos) end = buffer_.size();
            if (end - at_ > kLongestLine) break;
            line.assign(buffer_, at_, end - at_);
            // Without a final line feed `end + 1` would pass the buffer's end, and the unsigned
            // `size() - at_` would wrap.
            at_ = std::min(end + 1, buffer_.size());
            ++read_;
            if (first_ && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
            first_ = false;
            return Got::Line;
        }
        if (ended_) return Got::End;
        // Checked before reading more, so input without line feeds cannot grow the buffer without
        // limit.
        if (buffer_.size() - at_ > kLongestLine) break;
        // What is taken goes before more is read, so that the buffer holds at most one line.
        buffer_.erase(0, at_);
        at_ = 0;
        size_t had = buffer_.size();
        buffer_.resize(had + kChunk);
        std::string why;
        long n = ReadSome(buffer_.data() + had, kChunk, why);
        // Cuts the buffer back to what arrived: 10 bytes held and 5 read leave 15. A negative
        // result counts as 0, keeping the unfinished line.
        buffer_.resize(had + size_t(std::max(n, 0L)));
        if (n == -2) return Got::Stopped;
        if (n < 0) {
            failure_ = "line " + std::to_string(read_ + 1) + ": " + why;
            error = failure_;
            return Got::Error;
        }
        if (n == 0) ended_ = true;
    }
    failure_ =
        "line " + std::to_string(read_ + 1) + ": the line is longer than " + std::to_string(kLongestLine) + " bytes";
    error = failure_;
    return Got::Error;
}

bool ScriptSource::Peek(size_t i, std::string& line) {
    // `Peek(2)` on an empty queue reads three lines; those read before a failure stay queued.
    while (ahead_.size() <= i) {
        std::string next, error;
        if (Read(next, error) != Got::Line) return false;
        ahead_.push_back(std::move(next));
    }
    line = ahead_[i];
    return true;
}

ScriptSource::Got ScriptSource::Next(std::string& line, int& number, std::string& error) {
    if (!ahead_.empty()) {
        line = std::move(ahead_.front());
        ahead_.pop_front();
        // Numbered when given out, not when read: after three lines are peeked, the first one
        // taken is still 1.
        number = ++taken_;
        return Got::Line;
    }
    Got got = Read(line, error);
    if (got == Got::Line) number = ++taken_;
    return got;
}
