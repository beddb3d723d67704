// SPDX-License-Identifier: MIT
/* Preloaded into velmoran by the fault sweep: counts the program's file calls and makes the
 * Nth call of one family fail with a chosen errno, without doing its work (a failed close still
 * closes, as Linux's does). Only calls made after main starts count, so the counts describe
 * the run itself. glibc's own file access (the time zone, stdio's writes to the console) does
 * not pass through these symbols and is never counted.
 *
 *   VELMORAN_FAULT_CALL   family to fail: open, opendir, read, write, fsync, rename, close,
 *                         closedir, fstat, fcntl, readdir, stat, readlink, unlink, fchmod, fchown,
 *                         sync_file_range, new (operator new and new[], which then throw
 *                         std::bad_alloc) or thread (pthread_create, which then fails with the
 *                         errno as its result, starting nothing)
 *   VELMORAN_FAULT_AT     which call of that family fails, counting from 1
 *   VELMORAN_FAULT_UNTIL  if set, every call from VELMORAN_FAULT_AT up to this one fails too (a
 *                         file system that always refuses a call)
 *   VELMORAN_FAULT_ERRNO  the errno it fails with
 *   VELMORAN_FAULT_LOG    file that receives "fault ..." when the fault fires and "count ..."
 *                         lines at exit
 *   VELMORAN_FAULT_CLOCK  if set, CLOCK_REALTIME stands still at these seconds since 1970, so
 *                         that every run stamps its bulletins alike
 *   VELMORAN_FAULT_TRACE  file that receives "call FAMILY SYMBOL PATH" for every counted call, in
 *                         the order made (a rename's line ends in " -> " and the new name), so a
 *                         test can check the order of the calls that make a file durable
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum family {
  F_OPEN,
  F_OPENDIR,
  F_READ,
  F_WRITE,
  F_FSYNC,
  F_RENAME,
  F_CLOSE,
  F_CLOSEDIR,
  F_FSTAT,
  F_FCNTL,
  F_READDIR,
  F_STAT,
  F_READLINK,
  F_UNLINK,
  F_FCHMOD,
  F_FCHOWN,
  F_SYNC_RANGE,
  F_NEW,
  F_THREAD,
  F_COUNT
};

static const char* const family_names[F_COUNT] = {
    "open",     "opendir",  "read",   "write",  "fsync",           "rename",
    "close",    "closedir", "fstat",  "fcntl",  "readdir",         "stat",
    "readlink", "unlink",   "fchmod", "fchown", "sync_file_range", "new",
    "thread"};

static int armed;
static int chosen = -1;
static unsigned long fail_at;
static unsigned long fail_until;
static int fail_errno;
static unsigned long counts[F_COUNT];

/* What each descriptor and directory stream was opened on, for the log. */
#define MAX_FDS 1024
static char fd_paths[MAX_FDS][256];
#define MAX_DIRS 32
static struct {
  DIR* dir;
  char path[256];
} dirs[MAX_DIRS];

static void* next(const char* symbol) {
  void* found = dlsym(RTLD_NEXT, symbol);
  if (found == NULL) {
    static const char text[] = "fault shim: a symbol is missing\n";
    ssize_t ignored = write(2, text, sizeof text - 1);
    (void)ignored;
    _exit(125);
  }
  return found;
}
#define REAL(name, type) ((type)next(#name))

static void log_to(const char* path, const char* line) {
  int (*real_open)(const char*, int, ...) = REAL(open, int (*)(const char*, int, ...));
  ssize_t (*real_write)(int, const void*, size_t) =
      REAL(write, ssize_t(*)(int, const void*, size_t));
  int (*real_close)(int) = REAL(close, int (*)(int));
  int saved = errno;
  int fd = real_open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ssize_t ignored = real_write(fd, line, strlen(line));
    (void)ignored;
    real_close(fd);
  }
  errno = saved;
}

static void log_line(const char* line) {
  const char* path = getenv("VELMORAN_FAULT_LOG");
  if (path != NULL) log_to(path, line);
}

static void remember_fd(int fd, const char* path) {
  if (fd < 0 || fd >= MAX_FDS) return;
  // A longer path is only shown cut in the shim's log.
  snprintf(fd_paths[fd], sizeof fd_paths[fd], "%.*s", (int)(sizeof fd_paths[fd] - 1), path);
}

static const char* fd_path(int fd) {
  if (fd < 0 || fd >= MAX_FDS || fd_paths[fd][0] == '\0') return "?";
  return fd_paths[fd];
}

static const char* dir_path(DIR* dir) {
  for (int i = 0; i < MAX_DIRS; ++i) {
    if (dirs[i].dir == dir) return dirs[i].path;
  }
  return "?";
}

static void trace_line(enum family f, const char* symbol, const char* path, const char* to) {
  const char* trace = getenv("VELMORAN_FAULT_TRACE");
  if (trace == NULL) return;
  char line[1200];
  snprintf(line, sizeof line, "call %s %s %s%s%s\n", family_names[f], symbol, path,
           to != NULL ? " -> " : "", to != NULL ? to : "");
  log_to(trace, line);
}

/* Counts the call and traces it; true when this one is to fail (errno is then set and the log
 * written). `to` is the second name of a call that has two, else NULL. */
static int fault_of(enum family f, const char* symbol, const char* path, const char* to) {
  if (!armed) return 0;
  /* The program's own threads make calls too. */
  const unsigned long count = __atomic_add_fetch(&counts[f], 1, __ATOMIC_SEQ_CST);
  trace_line(f, symbol, path, to);
  if ((int)f != chosen || count < fail_at || count > fail_until) return 0;
  char line[600];
  snprintf(line, sizeof line, "fault %s %lu %s %d %s\n", family_names[f], count, symbol, fail_errno,
           path);
  log_line(line);
  errno = fail_errno;
  return 1;
}

static int fault(enum family f, const char* symbol, const char* path) {
  return fault_of(f, symbol, path, NULL);
}

/* The path an *at call names: a relative name joined to its folder when that is known. */
static void at_path(char* out, size_t size, int dirfd, const char* name) {
  if (name[0] == '/' || dirfd == AT_FDCWD) {
    snprintf(out, size, "%s", name);
  } else {
    snprintf(out, size, "%s/%s", fd_path(dirfd), name);
  }
}

__attribute__((constructor)) static void set_up(void) {
  const char* call = getenv("VELMORAN_FAULT_CALL");
  const char* at = getenv("VELMORAN_FAULT_AT");
  const char* error = getenv("VELMORAN_FAULT_ERRNO");
  if (call != NULL && at != NULL && error != NULL) {
    for (int f = 0; f < F_COUNT; ++f) {
      if (strcmp(call, family_names[f]) == 0) chosen = f;
    }
    fail_at = strtoul(at, NULL, 10);
    const char* until = getenv("VELMORAN_FAULT_UNTIL");
    fail_until = until != NULL ? strtoul(until, NULL, 10) : fail_at;
    fail_errno = atoi(error);
  }
}

__attribute__((destructor)) static void report_counts(void) {
  if (!armed) return;
  armed = 0;
  char line[64];
  for (int f = 0; f < F_COUNT; ++f) {
    snprintf(line, sizeof line, "count %s %lu\n", family_names[f], counts[f]);
    log_line(line);
  }
}

/* --- the start of main ------------------------------------------------------------------ */

typedef int (*main_function)(int, char**, char**);
static main_function real_main;

static int counting_main(int argc, char** argv, char** envp) {
  armed = 1;
  return real_main(argc, argv, envp);
}

int __libc_start_main(main_function main_fn, int argc, char** argv, void (*init)(void),
                      void (*fini)(void), void (*rtld_fini)(void), void* stack_end) {
  typedef int (*start_function)(main_function, int, char**, void (*)(void), void (*)(void),
                                void (*)(void), void*);
  real_main = main_fn;
  return REAL(__libc_start_main, start_function)(counting_main, argc, argv, init, fini, rtld_fini,
                                                 stack_end);
}

/* --- the clock ---------------------------------------------------------------------------- */

int clock_gettime(clockid_t clock, struct timespec* now) {
  const char* frozen = getenv("VELMORAN_FAULT_CLOCK");
  if (clock == CLOCK_REALTIME && frozen != NULL) {
    now->tv_sec = (time_t)strtoll(frozen, NULL, 10);
    now->tv_nsec = 0;
    return 0;
  }
  return REAL(clock_gettime, int (*)(clockid_t, struct timespec*))(clock, now);
}

/* --- opens ---------------------------------------------------------------------------------- */

static int mode_needed(int flags) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

#define DEFINE_OPEN(name)                                                   \
  int name(const char* path, int flags, ...) {                              \
    mode_t mode = 0;                                                        \
    if (mode_needed(flags)) {                                               \
      va_list ap;                                                           \
      va_start(ap, flags);                                                  \
      mode = (mode_t)va_arg(ap, int);                                       \
      va_end(ap);                                                           \
    }                                                                       \
    if (fault(F_OPEN, #name, path)) return -1;                              \
    int fd = REAL(name, int (*)(const char*, int, ...))(path, flags, mode); \
    remember_fd(fd, path);                                                  \
    return fd;                                                              \
  }
DEFINE_OPEN(open)
DEFINE_OPEN(open64)

#define DEFINE_OPENAT(name)                                                             \
  int name(int dirfd, const char* path, int flags, ...) {                               \
    mode_t mode = 0;                                                                    \
    if (mode_needed(flags)) {                                                           \
      va_list ap;                                                                       \
      va_start(ap, flags);                                                              \
      mode = (mode_t)va_arg(ap, int);                                                   \
      va_end(ap);                                                                       \
    }                                                                                   \
    char full[512];                                                                     \
    at_path(full, sizeof full, dirfd, path);                                            \
    if (fault(F_OPEN, #name, full)) return -1;                                          \
    int fd = REAL(name, int (*)(int, const char*, int, ...))(dirfd, path, flags, mode); \
    remember_fd(fd, full);                                                              \
    return fd;                                                                          \
  }
DEFINE_OPENAT(openat)
DEFINE_OPENAT(openat64)

int creat(const char* path, mode_t mode) { return open(path, O_CREAT | O_WRONLY | O_TRUNC, mode); }

DIR* opendir(const char* path) {
  if (fault(F_OPENDIR, "opendir", path)) return NULL;
  DIR* dir = REAL(opendir, DIR * (*)(const char*))(path);
  if (dir != NULL) {
    for (int i = 0; i < MAX_DIRS; ++i) {
      if (dirs[i].dir == NULL) {
        dirs[i].dir = dir;
        snprintf(dirs[i].path, sizeof dirs[i].path, "%s", path);
        break;
      }
    }
    remember_fd(dirfd(dir), path);
  }
  return dir;
}

/* --- reads and writes ------------------------------------------------------------------------ */

ssize_t read(int fd, void* buffer, size_t count) {
  if (fault(F_READ, "read", fd_path(fd))) return -1;
  return REAL(read, ssize_t(*)(int, void*, size_t))(fd, buffer, count);
}

#define DEFINE_PREAD(name, off)                                                        \
  ssize_t name(int fd, void* buffer, size_t count, off offset) {                       \
    if (fault(F_READ, #name, fd_path(fd))) return -1;                                  \
    return REAL(name, ssize_t(*)(int, void*, size_t, off))(fd, buffer, count, offset); \
  }
DEFINE_PREAD(pread, off_t)
DEFINE_PREAD(pread64, off64_t)

ssize_t write(int fd, const void* buffer, size_t count) {
  if (fault(F_WRITE, "write", fd_path(fd))) return -1;
  return REAL(write, ssize_t(*)(int, const void*, size_t))(fd, buffer, count);
}

#define DEFINE_PWRITE(name, off)                                                             \
  ssize_t name(int fd, const void* buffer, size_t count, off offset) {                       \
    if (fault(F_WRITE, #name, fd_path(fd))) return -1;                                       \
    return REAL(name, ssize_t(*)(int, const void*, size_t, off))(fd, buffer, count, offset); \
  }
DEFINE_PWRITE(pwrite, off_t)
DEFINE_PWRITE(pwrite64, off64_t)

int fsync(int fd) {
  if (fault(F_FSYNC, "fsync", fd_path(fd))) return -1;
  return REAL(fsync, int (*)(int))(fd);
}

int fdatasync(int fd) {
  if (fault(F_FSYNC, "fdatasync", fd_path(fd))) return -1;
  return REAL(fdatasync, int (*)(int))(fd);
}

/* Only sets the writing off: counted apart from the syncs, which wait for it. */
int sync_file_range(int fd, off64_t offset, off64_t count, unsigned int flags) {
  if (fault(F_SYNC_RANGE, "sync_file_range", fd_path(fd))) return -1;
  return REAL(sync_file_range, int (*)(int, off64_t, off64_t, unsigned int))(fd, offset, count,
                                                                             flags);
}

/* --- names ------------------------------------------------------------------------------------ */

int rename(const char* from, const char* to) {
  if (fault_of(F_RENAME, "rename", from, to)) return -1;
  return REAL(rename, int (*)(const char*, const char*))(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  char full[512];
  at_path(full, sizeof full, from_dir, from);
  char full_to[512];
  at_path(full_to, sizeof full_to, to_dir, to);
  if (fault_of(F_RENAME, "renameat", full, full_to)) return -1;
  return REAL(renameat, int (*)(int, const char*, int, const char*))(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  char full[512];
  at_path(full, sizeof full, from_dir, from);
  char full_to[512];
  at_path(full_to, sizeof full_to, to_dir, to);
  if (fault_of(F_RENAME, "renameat2", full, full_to)) return -1;
  return REAL(renameat2, int (*)(int, const char*, int, const char*, unsigned int))(
      from_dir, from, to_dir, to, flags);
}

int unlink(const char* path) {
  if (fault(F_UNLINK, "unlink", path)) return -1;
  return REAL(unlink, int (*)(const char*))(path);
}

int unlinkat(int dirfd, const char* path, int flags) {
  char full[512];
  at_path(full, sizeof full, dirfd, path);
  if (fault(F_UNLINK, "unlinkat", full)) return -1;
  return REAL(unlinkat, int (*)(int, const char*, int))(dirfd, path, flags);
}

ssize_t readlink(const char* path, char* buffer, size_t size) {
  if (fault(F_READLINK, "readlink", path)) return -1;
  return REAL(readlink, ssize_t(*)(const char*, char*, size_t))(path, buffer, size);
}

ssize_t readlinkat(int dirfd, const char* path, char* buffer, size_t size) {
  char full[512];
  at_path(full, sizeof full, dirfd, path);
  if (fault(F_READLINK, "readlinkat", full)) return -1;
  return REAL(readlinkat, ssize_t(*)(int, const char*, char*, size_t))(dirfd, path, buffer, size);
}

/* --- closes ----------------------------------------------------------------------------------- */

static void forget_fd(int fd) {
  if (fd >= 0 && fd < MAX_FDS) fd_paths[fd][0] = '\0';
}

int close(int fd) {
  char path[256];
  snprintf(path, sizeof path, "%s", fd_path(fd));
  int result = REAL(close, int (*)(int))(fd);
  forget_fd(fd);
  if (fault(F_CLOSE, "close", path)) return -1;
  return result;
}

int closedir(DIR* dir) {
  char path[256];
  snprintf(path, sizeof path, "%s", dir_path(dir));
  int fd = dirfd(dir);
  for (int i = 0; i < MAX_DIRS; ++i) {
    if (dirs[i].dir == dir) dirs[i].dir = NULL;
  }
  int result = REAL(closedir, int (*)(DIR*))(dir);
  forget_fd(fd);
  if (fault(F_CLOSEDIR, "closedir", path)) return -1;
  return result;
}

/* --- descriptors ------------------------------------------------------------------------------ */

int fstat(int fd, struct stat* st) {
  if (fault(F_FSTAT, "fstat", fd_path(fd))) return -1;
  return REAL(fstat, int (*)(int, struct stat*))(fd, st);
}

int fstat64(int fd, struct stat64* st) {
  if (fault(F_FSTAT, "fstat64", fd_path(fd))) return -1;
  return REAL(fstat64, int (*)(int, struct stat64*))(fd, st);
}

#define DEFINE_FCNTL(name)                                                           \
  int name(int fd, int command, ...) {                                               \
    va_list ap;                                                                      \
    va_start(ap, command);                                                           \
    /* Every fcntl argument travels in one register: an int, a long or a pointer. */ \
    void* argument = va_arg(ap, void*);                                              \
    va_end(ap);                                                                      \
    if (fault(F_FCNTL, #name, fd_path(fd))) return -1;                               \
    return REAL(name, int (*)(int, int, ...))(fd, command, argument);                \
  }
DEFINE_FCNTL(fcntl)
DEFINE_FCNTL(fcntl64)

int fchmod(int fd, mode_t mode) {
  if (fault(F_FCHMOD, "fchmod", fd_path(fd))) return -1;
  return REAL(fchmod, int (*)(int, mode_t))(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) {
  if (fault(F_FCHOWN, "fchown", fd_path(fd))) return -1;
  return REAL(fchown, int (*)(int, uid_t, gid_t))(fd, owner, group);
}

/* --- directory entries --------------------------------------------------------------------------
 */

struct dirent* readdir(DIR* dir) {
  if (fault(F_READDIR, "readdir", dir_path(dir))) return NULL;
  return REAL(readdir, struct dirent * (*)(DIR*))(dir);
}

struct dirent64* readdir64(DIR* dir) {
  if (fault(F_READDIR, "readdir64", dir_path(dir))) return NULL;
  return REAL(readdir64, struct dirent64 * (*)(DIR*))(dir);
}

/* --- names looked up: every stat-like symbol that glibc 2.36 exports -----------------------------
 */

#define DEFINE_STAT(name, buffer)                                      \
  int name(const char* path, struct buffer* st) {                      \
    if (fault(F_STAT, #name, path)) return -1;                         \
    return REAL(name, int (*)(const char*, struct buffer*))(path, st); \
  }
DEFINE_STAT(stat, stat)
DEFINE_STAT(stat64, stat64)
DEFINE_STAT(lstat, stat)
DEFINE_STAT(lstat64, stat64)

#define DEFINE_FSTATAT(name, buffer)                                                           \
  int name(int dirfd, const char* path, struct buffer* st, int flags) {                        \
    char full[512];                                                                            \
    at_path(full, sizeof full, dirfd, path);                                                   \
    if (fault(F_STAT, #name, full)) return -1;                                                 \
    return REAL(name, int (*)(int, const char*, struct buffer*, int))(dirfd, path, st, flags); \
  }
DEFINE_FSTATAT(fstatat, stat)
DEFINE_FSTATAT(fstatat64, stat64)

int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* st) {
  char full[512];
  at_path(full, sizeof full, dirfd, path);
  if (fault(F_STAT, "statx", full)) return -1;
  return REAL(statx, int (*)(int, const char*, int, unsigned int, struct statx*))(dirfd, path,
                                                                                  flags, mask, st);
}

/* --- memory ------------------------------------------------------------------------------------
 */

/* operator new(size_t) and operator new[](size_t): a failed one asks the real operator for more
 * than any machine has, so that the C++ runtime itself throws std::bad_alloc. */
#define DEFINE_NEW(name, symbol)                           \
  void* name(size_t size) {                                \
    void* (*real)(size_t) = REAL(name, void* (*)(size_t)); \
    if (fault(F_NEW, symbol, "-")) return real(SIZE_MAX);  \
    return real(size);                                     \
  }
DEFINE_NEW(_Znwm, "new")
DEFINE_NEW(_Znam, "new[]")

/* --- threads -----------------------------------------------------------------------------------
 */

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
  if (fault(F_THREAD, "pthread_create", "-")) return errno;
  return REAL(pthread_create, int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*))(
      thread, attributes, start, argument);
}
