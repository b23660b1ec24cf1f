#pragma once

#include <functional>
#include <optional>
#include <string>

// File operations of the engine. Every write replaces the file atomically: a temporary file
// in the same directory is written, flushed to the disk and renamed over the old one, and the
// directory is flushed, so a crash leaves either the old content or the new, never a mix.
namespace Files {
// False on any failure; the old file is then untouched and `error` says why.
bool WriteAtomic(const std::string& path, const std::string& content, std::string* error = nullptr);
std::optional<std::string> Read(const std::string& path);
bool Exists(const std::string& path);
bool Remove(const std::string& path);
bool MakeDirectories(const std::string& path, std::string* error = nullptr);
// Called after every file the game replaced or removed, with its path. The browser keeps its
// files in memory and copies them to lasting storage from here.
void SetChangeHook(std::function<void(const std::string& path)> hook);
}  // namespace Files
