/*
 * Reads whole files, and replaces them through POSIX calls so that each step can be checked and
 * flushed. WriteAtomic fills a temporary file beside the target and renames it over the old one
 * only when writing, flushing and closing have all succeeded. A successful replacement or removal
 * is then reported through one shared hook, which runs on the caller's thread before the call
 * returns.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {
// Reads errno, so it must run right after the failed call, before another call can change it.
std::string Reason(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}
std::function<void(const std::string&)>& ChangeHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}
// For example "a/b" gives "a", "/b" gives "/" and "b" gives ".".
std::string DirOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
}  // namespace

namespace Files {

bool WriteAtomic(const std::string& path, const std::string& content, std::string* error) {
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = Reason("cannot create", tmp);
        return false;
    }
    const char* p = content.data();
    size_t left = content.size();
    bool ok = true;
    std::string why;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = Reason("cannot write", tmp);
            ok = false;
            break;
        }
        // A write may take only part of the bytes; the loop goes on with the rest.
        p += n;
        left -= size_t(n);
    }
    if (ok && ::fsync(fd) != 0) {
        why = Reason("cannot flush", tmp);
        ok = false;
    }
    // Closed even after a failure, but the first reason is the one kept.
    if (::close(fd) != 0 && ok) {
        why = Reason("cannot close", tmp);
        ok = false;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        why = Reason("cannot replace", path);
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        if (error) *error = why;
        return false;
    }
    // The rename itself must reach the disk too.
    int dir = ::open(DirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    if (ChangeHook()) ChangeHook()(path);
    return true;
}

std::optional<std::string> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool Remove(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return false;
    if (ChangeHook()) ChangeHook()(path);
    return true;
}

void SetChangeHook(std::function<void(const std::string& path)> hook) { ChangeHook() = std::move(hook); }

bool MakeDirectories(const std::string& path, std::string* error) {
    if (path.empty()) return true;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 steps over a leading slash: "/a/b" gives "/a", then "/a/b" when
        // no slash is left.
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            if (error) *error = Reason("cannot create directory", partial);
            return false;
        }
    }
    // EEXIST also comes back when a plain file has the name, so the finished path is checked to be
    // a directory.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error) *error = "not a directory: " + path;
        return false;
    }
    return true;
}

}  // namespace Files
