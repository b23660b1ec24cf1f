#pragma once

// The storage room, storage/: files written whole or not at all, the directories of a run, the
// preferences, the log and its file, the lock of the data directory, the shipped settings and
// where the shipped files are. It stands on math/ alone: what the engine keeps, it keeps here.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// File operations of the engine. Every write replaces the file atomically: a temporary file
// in the same directory is written, flushed to the disk and renamed over the old one, and the
// directory is flushed, so a crash leaves either the old content or the new, never a mix.
namespace Files {

// Whether a write may make its file's directory when that has gone (removed while the game ran).
enum class Parent { MustExist, Make };

// False on any failure; the old file is then untouched and `error` says why. The temporary
// file has a name of its own for every write, made only where nothing stands yet, so two
// writers never share one and a link planted in the way is never followed.
bool WriteAtomic(const std::string& path, std::string_view content, std::string* error = nullptr,
                 Parent parent = Parent::MustExist);

struct Reading {
    // A result rather than an error report: a missing file gives the defaults quietly, a failed
    // read says why.
    enum class Status { Read, Missing, Failed };
    Status status = Status::Missing;
    std::string text;   // the whole file, when read
    std::string error;  // why it failed
    bool ok() const { return status == Status::Read; }
};
// Reads a regular file of at most `limit` bytes. A missing file is Missing; anything else that
// is not such a file (a directory, a FIFO, a device, a larger file, a read error) has Failed.
// The file is opened without blocking, so a FIFO in its place cannot hang the game.
Reading Read(const std::string& path, size_t limit);

bool Exists(const std::string& path);
bool Remove(const std::string& path);
// Removes the temporary files a killed writer left in `dir` (not below it): regular files named
// as a write names its temporary, "NAME.tmp-" and sixteen hex digits, and nothing else; a
// directory or a link of such a name stays. Only for a directory no other writer uses (the
// instance lock held). Returns how many went.
int RemoveStaleTemporaries(const std::string& dir);
bool MakeDirectories(const std::string& path, std::string& error);
// Called after every file the game replaced or removed, with its path. The browser keeps its
// files in memory and copies them to lasting storage from here.
void SetChangeHook(std::function<void(const std::string& path)> hook);

// The steps of an atomic write, each of which can fail on a real disk.
enum class Step { Open, Write, Flush, Close, Rename, DirectoryFlush };
// Asked before each step of every write with the file's path: a non-zero errno makes that step
// fail as the system would have (a full disk, an I/O error). Tests inject disk faults this way;
// an empty function injects none.
void SetFaults(std::function<int(Step step, const std::string& path)> faults);

// Where the temporary file of a write to `path` goes. Tests set it to plant things in the way;
// an empty function gives the usual random names.
void SetTemporaryNames(std::function<std::string(const std::string& path)> names);

}  // namespace Files
