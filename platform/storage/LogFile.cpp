/*
 * Keeps a run's log in memory and rewrites the whole file from it. Open must succeed first: it
 * moves the older files, writes the header and starts the thread; until then Add and Flush do
 * nothing. Add appends under m_, then flushes an error itself or wakes Writer for other lines.
 * Flush takes io_ before m_, and any new code must keep that order.
 */
#include "platform/storage/LogFile.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/storage/Files.h"

// stop_ is set under m_ so that Writer cannot miss it between testing its condition and going to
// sleep. Writer leaves without flushing, so the last lines are written here, after the join.
LogFile::~LogFile() {
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
    FlushOrRetry();
}

bool LogFile::Open(const std::string& stateDir, const std::string& header, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string base = stateDir + "/" + kName;
    auto nth = [&](int i) { return i == 0 ? base : base + "." + std::to_string(i); };
    fs::remove(nth(kRunsKept - 1), ec);
    // Goes from the oldest down so that no file is overwritten: ".3" becomes ".4" first, and the
    // unnumbered file becomes ".1" last.
    for (int i = kRunsKept - 2; i >= 0; --i)
        if (fs::exists(nth(i), ec)) fs::rename(nth(i), nth(i + 1), ec);
    path_ = base;
    start_ = Clock::now();
    std::time_t now = std::time(nullptr);
    char when[64] = "";
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&now));
    {
        std::lock_guard lock(m_);
        text_.reset(new char[kMaxBytes + kLeftOut.size()]);
        size_ = 0;
        const std::string first = header + ", started " + when + "\n";
        Put(std::string_view(first).substr(0, kMaxBytes));
        dirty_ = true;
    }
    if (!Flush(error)) {
        path_.clear();
        return false;
    }
    // Started last, since the thread reads path_ without a lock.
    writer_ = std::thread([this] { Writer(); });
    return true;
}

void LogFile::Put(std::string_view part) {
    part.copy(text_.get() + size_, part.size());
    size_ += part.size();
}

void LogFile::Add(const Log::Entry& entry) {
    if (path_.empty()) return;
    double at = std::chrono::duration<double>(Clock::now() - start_).count();
    char stamp[32];
    const int stampSize = std::snprintf(stamp, sizeof stamp, "%9.3f ", at);
    const std::string_view parts[] = {std::string_view(stamp, size_t(std::clamp(stampSize, 0, int(sizeof stamp) - 1))),
                                      entry.level == Log::Level::Error ? "error: " : "info: ", entry.text, "\n"};
    size_t size = 0;
    for (std::string_view p : parts) size += p.size();
    {
        std::lock_guard lock(m_);
        if (full_) return;
        if (size_ + size > kMaxBytes) {
            // Fits even when size_ equals kMaxBytes, as the block has this line's size on top.
            // full_ then refuses shorter lines too, so the kept text has no gaps.
            Put(kLeftOut);
            full_ = true;
        } else {
            for (std::string_view p : parts) Put(p);
        }
        dirty_ = true;
    }
    // An error may come just before a crash: it goes to the disk before the game goes on.
    if (entry.level == Log::Level::Error)
        FlushOrRetry();
    else
        wake_.notify_one();
}

bool LogFile::Flush(std::string& error) {
    if (path_.empty()) return true;
    std::lock_guard io(io_);
    size_t size;
    {
        std::lock_guard lock(m_);
        if (!dirty_) return true;
        size = size_;
        // Cleared before the write, not after, so that a line added during it marks the text dirty
        // again.
        dirty_ = false;
        written_ = Clock::now();
    }
    // The first `size` bytes stay as they are: lines added meanwhile go after them.
    if (Files::WriteAtomic(path_, std::string_view(text_.get(), size), &error)) return true;
    std::lock_guard lock(m_);
    dirty_ = true;
    return false;
}

void LogFile::Writer() {
    std::unique_lock lock(m_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || dirty_; });
        if (stop_) return;
        // A burst of lines goes out in one write, a second after the last one.
        wake_.wait_until(lock, written_ + std::chrono::seconds(1), [&] { return stop_; });
        if (stop_) return;
        lock.unlock();
        FlushOrRetry();
        lock.lock();
    }
}
