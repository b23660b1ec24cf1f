/*
 * Writes, reads and removes whole files through POSIX calls and turns their errno into messages. A
 * write runs in a fixed order: CreateTemporary, the write loop, fsync, close, rename, then a flush
 * of the directory; renaming before the fsync could put a name on content that a power cut loses.
 * Three process-wide functions sit behind these calls: one hears of changes, one names
 * temporaries, one injects faults. They are plain std::function objects, so set them before other
 * threads use these calls.
 */
#include "platform/storage/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace {
// Reads errno, so it must run right after the call that failed, before a close or an unlink can
// overwrite the value.
std::string Reason(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}
// A local static is made at first use, so the hook can be set even while other static objects are
// still being constructed.
std::function<void(const std::string&)>& ChangeHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}
// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can be opened as a
// directory in each case.
std::string DirOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::function<std::string(const std::string&)>& TemporaryNames() {
    static std::function<std::string(const std::string&)> names;
    return names;
}

std::function<int(Files::Step, const std::string&)>& Faults() {
    static std::function<int(Files::Step, const std::string&)> faults;
    return faults;
}

// True when a fault is injected at this step; errno then says which.
bool Fails(Files::Step step, const std::string& path) {
    // With no function set, errno is left alone and the caller goes on to the real system call.
    if (!Faults()) return false;
    int e = Faults()(step, path);
    if (e) errno = e;
    return e != 0;
}

std::string RandomTemporaryName(const std::string& path) {
    // Drawn afresh in a forked process, which would otherwise repeat its parent's names.
    thread_local pid_t drawnIn = 0;
    // One generator per thread, so drawing a name needs no lock. No process here has pid 0, so a
    // thread's first call seeds it.
    thread_local std::mt19937_64 draw;
    if (drawnIn != ::getpid()) {
        drawnIn = ::getpid();
        draw.seed(std::random_device{}() ^ (uint64_t(drawnIn) << 32));
    }
    // Holds the 5 characters of ".tmp-", 16 hex digits and the NUL, 22 bytes in all.
    // RemoveStaleTemporaries matches this exact shape, so change both together.
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".tmp-%016llx", static_cast<unsigned long long>(draw()));
    return path + suffix;
}

// A new file of our own next to `path`: made only where nothing stands (a file or a link of
// someone else's is left alone and another name drawn). -1 with `error` set on failure.
int CreateTemporary(const std::string& path, Files::Parent parent, std::string& tmp, std::string& error) {
    constexpr int kAttempts = 16;
    bool madeParent = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        tmp = TemporaryNames() ? TemporaryNames()(path) : RandomTemporaryName(path);
        int fd = Fails(Files::Step::Open, path)
                     ? -1
                     : ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        // O_EXCL refuses a link as well as a file, even a link that points nowhere; both arrive
        // here as EEXIST and cost one attempt.
        if (errno == EEXIST) continue;
        if (errno == ENOENT && parent == Files::Parent::Make && !madeParent) {
            madeParent = true;
            if (!Files::MakeDirectories(DirOf(path), error)) return -1;
            // Making the directory does not use up an attempt. The loop still ends, because
            // madeParent lets this branch run once; a second ENOENT is reported as an error.
            --attempt;
            continue;
        }
        error = Reason("cannot create", tmp);
        return -1;
    }
    error = "cannot create a temporary file beside " + path + ": every name tried was taken";
    return -1;
}
}  // namespace

namespace Files {

void SetFaults(std::function<int(Step, const std::string&)> faults) { Faults() = std::move(faults); }

void SetTemporaryNames(std::function<std::string(const std::string& path)> names) {
    TemporaryNames() = std::move(names);
}

bool WriteAtomic(const std::string& path, std::string_view content, std::string* error, Parent parent) {
    std::string tmp, why;
    int fd = CreateTemporary(path, parent, tmp, why);
    if (fd < 0) {
        if (error) *error = why;
        return false;
    }
    const char* p = content.data();
    size_t left = content.size();
    bool ok = true;
    while (left > 0) {
        // write may take fewer bytes than asked, so p and left move on by what it took; a signal
        // (EINTR) just repeats the call.
        ssize_t n = Fails(Step::Write, path) ? -1 : ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = Reason("cannot write", tmp);
            ok = false;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    if (ok && (Fails(Step::Flush, path) || ::fsync(fd) != 0)) {
        why = Reason("cannot flush", tmp);
        ok = false;
    }
    // Reached after a failed write too, so the descriptor is released on every path; an injected
    // fault still closes it for real. Testing `ok` last keeps the first failure's reason.
    if ((Fails(Step::Close, path) ? (::close(fd), -1) : ::close(fd)) != 0 && ok) {
        why = Reason("cannot close", tmp);
        ok = false;
    }
    if (ok && (Fails(Step::Rename, path) || ::rename(tmp.c_str(), path.c_str()) != 0)) {
        why = Reason("cannot replace", path);
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());  // ours: made by this write where nothing stood
        if (error) *error = why;
        return false;
    }
    // Runs as soon as the new content stands under its name, so the hook hears of the change even
    // when the directory flush below fails and the result is false. It runs on the writing thread,
    // which for the log file can be LogFile's own.
    if (ChangeHook()) ChangeHook()(path);
    // The rename itself must reach the disk too. When it cannot, the file already holds the
    // whole new content, but a power cut could still bring the old one back: say so.
    // Some file systems cannot flush a directory at all (EINVAL): there is nothing more to do.
    int dir = ::open(DirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool flushed = dir >= 0 && !Fails(Step::DirectoryFlush, path) && (::fsync(dir) == 0 || errno == EINVAL);
    if (!flushed) {
        why = Reason("cannot flush the directory of", path);
        if (dir >= 0) ::close(dir);
        if (error) *error = why;
        return false;
    }
    ::close(dir);
    return true;
}

Reading Read(const std::string& path, size_t limit) {
    Reading r;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        r.status = errno == ENOENT ? Reading::Status::Missing : Reading::Status::Failed;
        if (r.status == Reading::Status::Failed) r.error = Reason("cannot open", path);
        return r;
    }
    // Closes the file and drops any partial text, so a Failed reading carries a reason and no
    // content. The caller builds the message first, while errno still belongs to the failed call.
    auto fail = [&](std::string why) {
        ::close(fd);
        r.status = Reading::Status::Failed;
        r.text.clear();
        r.error = std::move(why);
        return r;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(Reason("cannot look at", path));
    if (!S_ISREG(st.st_mode)) return fail(path + " is not a regular file");
    const std::string tooLarge = path + " is larger than " + std::to_string(limit) + " bytes";
    if (uint64_t(st.st_size) > limit) return fail(tooLarge);
    // Read up to one byte past the limit: a file that grew meanwhile is still caught.
    size_t got = 0;
    // The extra byte also leaves room for the read that returns 0 and ends the loop. With a limit
    // of 100, a file of 100 bytes gets a buffer of 101: 100 bytes arrive, then end of file. If it
    // grew, byte 101 arrives and the reading fails as too large.
    r.text.resize(std::min(size_t(st.st_size), limit) + 1);
    for (;;) {
        if (got == r.text.size()) {
            if (got > limit) break;
            // Reached when the file outgrew the size fstat gave. The buffer starts with at least
            // one byte, so doubling makes progress: a reported size of 0 goes 1, 2, 4 and so on,
            // up to limit + 1.
            r.text.resize(std::min(2 * got, limit + 1));
        }
        ssize_t n = ::read(fd, r.text.data() + got, r.text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Reason("cannot read", path));
        }
        if (n == 0) break;
        got += size_t(n);
    }
    if (got > limit) return fail(tooLarge);
    ::close(fd);
    r.text.resize(got);
    r.status = Reading::Status::Read;
    return r;
}

// Follows links, so a link to nothing counts as absent. False can also mean that the path could
// not be examined, for instance for lack of permission.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A file that is already missing gives false, and the hook is not called.
bool Remove(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return false;
    if (ChangeHook()) ChangeHook()(path);
    return true;
}

int RemoveStaleTemporaries(const std::string& dir) {
    // The names RandomTemporaryName gives.
    auto temporary = [](const char* name) {
        constexpr size_t kSuffix = 5 + 16;  // ".tmp-" and the digits
        size_t n = std::strlen(name);
        // The name must be longer than the 21-character suffix: "a.tmp-0123456789abcdef" matches,
        // while the suffix alone does not.
        if (n <= kSuffix || std::strncmp(name + n - kSuffix, ".tmp-", 5) != 0) return false;
        for (const char* c = name + n - 16; *c; ++c)
            if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f'))) return false;
        return true;
    };
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(d)) {
        struct stat st;
        // Looks at the entry itself, not at what a link points to, and relative to the open
        // directory, so the check and the unlink use the same directory even if its path is
        // renamed meanwhile.
        if (!temporary(entry->d_name) || ::fstatat(::dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        if (::unlinkat(::dirfd(d), entry->d_name, 0) != 0) continue;
        ++removed;
        if (ChangeHook()) ChangeHook()(dir + "/" + entry->d_name);
    }
    ::closedir(d);
    return removed;
}

void SetChangeHook(std::function<void(const std::string& path)> hook) { ChangeHook() = std::move(hook); }

bool MakeDirectories(const std::string& path, std::string& error) {
    if (path.empty()) return true;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 steps over a leading slash: "/a/b" makes "/a", then "/a/b" when
        // no slash is left.
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        // EEXIST is accepted for a file as well as a directory. A file midway makes the next mkdir
        // fail, and one at the end is caught by the stat below.
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            error = Reason("cannot create directory", partial);
            return false;
        }
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "not a directory: " + path;
        return false;
    }
    return true;
}

}  // namespace Files
