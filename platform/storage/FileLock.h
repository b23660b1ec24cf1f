#pragma once

#include <string>

// An exclusive lock on a file, held while the object lives (and dropped by the system when the
// process ends, however it ends). Two copies of the game on one data directory would write
// into each other's files; the second finds the lock taken and stops.
class FileLock {
public:
    // A result rather than an error report: the caller tells another copy of the game (Busy)
    // from a lock file it cannot use (Failed).
    enum class Result { Held, Busy, Failed };

    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Makes the lock file when missing and takes the lock without waiting: Busy when another
    // holder has it, Failed (with the reason) when the file cannot be opened.
    Result Acquire(const std::string& path, std::string& error);
    void Release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
