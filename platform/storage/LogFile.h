#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/storage/Log.h"

// The log of a run in a file of the state directory, for a player's bug report: this run's
// file beside those of the last few runs, each kept small. The file is replaced atomically like
// every file the game writes: at once for an error line; other lines within a second, by a
// writer thread of its own, so that the frame never waits on the disk for them. The file's text
// has its room taken at Open (kMaxBytes and the closing line), so that adding a line costs no
// heap memory; the room's pages cost memory only as lines fill them.
class LogFile {
public:
    static constexpr const char* kName = "tessaline.log";
    static constexpr int kRunsKept = 5;              // this run's file and four earlier ones
    static constexpr size_t kMaxBytes = 256 * 1024;  // the start of a run tells the most

    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile();

    // Moves the earlier runs' files along (tessaline.log becomes tessaline.log.1, and so on;
    // the oldest goes) and starts this run's with `header`. False with the reason.
    bool Open(const std::string& stateDir, const std::string& header, std::string& error);
    void Add(const Log::Entry& entry);
    // Writes what is not on the disk yet; false with the reason.
    bool Flush(std::string& error);
    const std::string& path() const { return path_; }

private:
    using Clock = std::chrono::steady_clock;
    void Writer();
    // A write that fails leaves the text to write: the next line or the next second tries
    // again, and the log has no other place to say why.
    void FlushOrRetry() {
        std::string error;
        Flush(error);
    }
    void Put(std::string_view part);  // m_ held; the caller has checked the room

    static constexpr std::string_view kLeftOut = "(the rest of this run's log is left out: the file keeps its start)\n";

    std::string path_;
    Clock::time_point start_{};
    std::mutex io_;  // one write at a time
    std::mutex m_;   // guards what follows
    std::condition_variable wake_;
    // The file's text, kMaxBytes and kLeftOut. It only grows, so a flush writes its first bytes
    // while lines go on being added after them.
    std::unique_ptr<char[]> text_;
    size_t size_ = 0;
    Clock::time_point written_{};
    bool dirty_ = false, full_ = false, stop_ = false;
    std::thread writer_;
};
