// Put in front of the C library (LD_PRELOAD) for the test of what reaches the disk: every
// fsync, fdatasync, rename, renameat and renameat2 the process makes, from our code or from a
// library such as SQLite, is done by the C library and then written down, one line each, to
// the file that TESSALINE_SYNC_TRACE names, its fields apart by tabs:
//   fsync PATH RESULT        (fdatasync likewise; PATH is what the descriptor names now)
//   rename FROM TO RESULT    (renameat and renameat2 likewise, with their paths made whole)
// RESULT is 0 or the errno of a failure.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void Note(const char* what, const char* a, const char* b, int result) {
    const char* trace = getenv("TESSALINE_SYNC_TRACE");
    if (!trace || !*trace) return;
    char line[3 * PATH_MAX];
    int n = b ? snprintf(line, sizeof line, "%s\t%s\t%s\t%d\n", what, a, b, result)
              : snprintf(line, sizeof line, "%s\t%s\t%d\n", what, a, result);
    if (n <= 0 || n >= (int)sizeof line) return;
    int fd = open(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // One write a line: lines of two threads never mix.
    ssize_t ignored = write(fd, line, (size_t)n);
    (void)ignored;
    close(fd);
}

// What a descriptor names: a file, a directory; "fd:N" when it cannot be told.
static void NameOf(int fd, char* out, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, out, size - 1);
    if (n < 0) n = snprintf(out, size, "fd:%d", fd);
    out[n] = 0;
}

// A path as seen from a directory descriptor, made whole.
static void Whole(int dirfd, const char* path, char* out, size_t size) {
    if (path[0] == '/') {
        snprintf(out, size, "%s", path);
        return;
    }
    char dir[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (!getcwd(dir, sizeof dir)) snprintf(dir, sizeof dir, ".");
    } else {
        NameOf(dirfd, dir, sizeof dir);
    }
    if (snprintf(out, size, "%s/%s", dir, path) >= (int)size) snprintf(out, size, "%s", path);
}

// The C library's own function of that name, in `real`.
#define REAL(name, params)                        \
    typedef int(*Fn) params;                      \
    static Fn real;                               \
    if (!real) real = (Fn)dlsym(RTLD_NEXT, name); \
    if (!real) {                                  \
        errno = ENOSYS;                           \
        return -1;                                \
    }

int fsync(int fd) {
    REAL("fsync", (int));
    int result = real(fd);
    int saved = errno;
    char name[PATH_MAX];
    NameOf(fd, name, sizeof name);
    Note("fsync", name, NULL, result == 0 ? 0 : saved);
    errno = saved;
    return result;
}

int fdatasync(int fd) {
    REAL("fdatasync", (int));
    int result = real(fd);
    int saved = errno;
    char name[PATH_MAX];
    NameOf(fd, name, sizeof name);
    Note("fdatasync", name, NULL, result == 0 ? 0 : saved);
    errno = saved;
    return result;
}

int rename(const char* from, const char* to) {
    REAL("rename", (const char*, const char*));
    char a[PATH_MAX], b[PATH_MAX];
    Whole(AT_FDCWD, from, a, sizeof a);
    Whole(AT_FDCWD, to, b, sizeof b);
    int result = real(from, to);
    int saved = errno;
    Note("rename", a, b, result == 0 ? 0 : saved);
    errno = saved;
    return result;
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    REAL("renameat", (int, const char*, int, const char*));
    char a[PATH_MAX], b[PATH_MAX];
    Whole(fromDir, from, a, sizeof a);
    Whole(toDir, to, b, sizeof b);
    int result = real(fromDir, from, toDir, to);
    int saved = errno;
    Note("rename", a, b, result == 0 ? 0 : saved);
    errno = saved;
    return result;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    REAL("renameat2", (int, const char*, int, const char*, unsigned int));
    char a[PATH_MAX], b[PATH_MAX];
    Whole(fromDir, from, a, sizeof a);
    Whole(toDir, to, b, sizeof b);
    int result = real(fromDir, from, toDir, to, flags);
    int saved = errno;
    Note("rename", a, b, result == 0 ? 0 : saved);
    errno = saved;
    return result;
}
