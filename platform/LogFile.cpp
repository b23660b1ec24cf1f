/*
 * Keeps the run's log text in memory and writes the whole of it to the file each time. Open sets
 * older runs aside, makes the first write and starts the writer thread; Add appends a line and
 * wakes that thread, or flushes at once for an error. m_ guards the text and its flags, io_ the
 * writing, and io_ is taken first where both are held.
 */
#include "platform/LogFile.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/Files.h"

LogFile::~LogFile() {
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
    // The writer leaves without writing when told to stop, so the last lines go out here.
    Flush();
}

bool LogFile::Open(const std::string& stateDir, const std::string& header, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string base = stateDir + "/" + kName;
    auto nth = [&](int i) { return i == 0 ? base : base + "." + std::to_string(i); };
    // Works from the oldest run down, so that no rename lands on a file still to be moved: with
    // three runs kept, ".2" goes, ".1" becomes ".2" and the bare name becomes ".1".
    fs::remove(nth(kRunsKept - 1), ec);
    for (int i = kRunsKept - 2; i >= 0; --i)
        if (fs::exists(nth(i), ec)) fs::rename(nth(i), nth(i + 1), ec);
    path_ = base;
    start_ = Clock::now();
    std::time_t now = std::time(nullptr);
    char when[64] = "";
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&now));
    {
        std::lock_guard lock(m_);
        text_ = header + ", started " + when + "\n";
        dirty_ = true;
    }
    if (!Flush(error)) {
        path_.clear();
        return false;
    }
    writer_ = std::thread([this] { Writer(); });
    return true;
}

void LogFile::Add(const Log::Entry& entry) {
    if (path_.empty()) return;
    double at = std::chrono::duration<double>(Clock::now() - start_).count();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%9.3f ", at);
    std::string line = stamp + std::string(entry.level == Log::Level::Error ? "error: " : "info: ") + entry.text + "\n";
    {
        std::lock_guard lock(m_);
        if (full_) return;
        if (text_.size() + line.size() > kMaxBytes) {
            text_ += "(the rest of this run's log is left out: the file keeps its start)\n";
            full_ = true;
        } else {
            text_ += line;
        }
        dirty_ = true;
    }
    // An error may come just before a crash: it goes to the disk before the game goes on.
    if (entry.level == Log::Level::Error)
        Flush();
    else
        wake_.notify_one();
}

bool LogFile::Flush(std::string* error) {
    if (path_.empty()) return true;
    // io_ is held through the write so that an older snapshot cannot replace a newer one; m_ is
    // held only for the copy, so lines can be added meanwhile.
    std::lock_guard io(io_);
    std::string snapshot;
    {
        std::lock_guard lock(m_);
        if (!dirty_) return true;
        snapshot = text_;
        dirty_ = false;
        written_ = Clock::now();
    }
    if (Files::WriteAtomic(path_, snapshot, error)) return true;
    std::lock_guard lock(m_);
    // Marked again so that the writer makes another try, about a second after this one began.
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
        Flush();
        lock.lock();
    }
}
