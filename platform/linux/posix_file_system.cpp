// The record's file-system seam on the real system calls.
#include "platform/linux/posix_file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <random>

namespace linux_platform {

namespace {

// 0 for a call that succeeded, otherwise its errno.
int result_of(int returned) {
    return returned == -1 ? errno : 0;
}

int open_flags(files::OpenMode mode) {
    // O_NOFOLLOW makes a symbolic link in the last part of the path fail with ELOOP, and
    // O_NONBLOCK keeps the opening of a FIFO from waiting for its other end.
    constexpr int always = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    switch (mode) {
        case files::OpenMode::append_existing_or_new:
            // Opened for reading too, a FIFO without a reader still opens on Linux;
            // append_existing, which only writes, gets ENXIO for it.
            return always | O_RDWR | O_CREAT | O_APPEND;
        case files::OpenMode::append_existing:
            return always | O_WRONLY | O_APPEND;
        case files::OpenMode::create_new:
            // With O_EXCL a name already taken gives EEXIST, even if it is a dangling link.
            return always | O_WRONLY | O_CREAT | O_EXCL;
        case files::OpenMode::lock_existing_or_new:
            // flock needs no write access, so the lock file's content cannot be changed through
            // this descriptor.
            return always | O_RDONLY | O_CREAT;
        case files::OpenMode::read_existing:
            // The one mode that follows a link in the last part of the path.
            return O_CLOEXEC | O_NONBLOCK | O_RDONLY;
    }
    return always | O_RDONLY;
}

void fill_status(const struct stat& info, files::FileStatus& status) {
    status.size = info.st_size;
    status.kind = S_ISREG(info.st_mode)    ? files::FileKind::regular
                  : S_ISDIR(info.st_mode)  ? files::FileKind::directory
                  : S_ISFIFO(info.st_mode) ? files::FileKind::fifo
                                           : files::FileKind::other;
    status.device = info.st_dev;
    status.inode = info.st_ino;
    status.owner = info.st_uid;
    // Keeps the permission, set-id and sticky bits and drops the file type: 0100644 becomes 0644.
    status.permission_bits = info.st_mode & 07777;
}

class PosixFileSystem final : public files::FileSystem {
  public:
    int open(const char* path, files::OpenMode mode, mode_t mode_bits, int& fd) override {
        int opened;
        do {
            // mode_bits counts only when the call creates the file, and the umask is taken off it;
            // chmod below is not subject to the umask.
            opened = ::open(path, open_flags(mode), mode_bits);
        } while (opened == -1 && errno == EINTR);
        if (opened == -1) {
            return errno;
        }
        // Set on success only; after an error the caller's fd keeps its old value.
        fd = opened;
        return 0;
    }
    int write(int fd, const char* data, std::size_t size, std::size_t& written) override {
        // One call, not a loop: written can be less than size, and EINTR goes back to the caller
        // as an error.
        const ssize_t count = ::write(fd, data, size);
        if (count < 0) {
            written = 0;
            return errno;
        }
        written = static_cast<std::size_t>(count);
        return 0;
    }
    int pread(int fd, char* data, std::size_t size, off_t offset, std::size_t& got) override {
        // Leaves the descriptor's own offset alone. A result of 0 with got at 0 for a nonzero size
        // means the end of the file.
        const ssize_t count = ::pread(fd, data, size, offset);
        if (count < 0) {
            got = 0;
            return errno;
        }
        got = static_cast<std::size_t>(count);
        return 0;
    }
    int status(int fd, files::FileStatus& status) override {
        struct stat info {};
        if (::fstat(fd, &info) == -1) {
            return errno;
        }
        fill_status(info, status);
        return 0;
    }
    int path_status(const char* path, files::FileStatus& status) override {
        struct stat info {};
        // Follows links, so the status is that of the target, and a dangling link gives ENOENT.
        if (::stat(path, &info) == -1) {
            return errno;
        }
        fill_status(info, status);
        return 0;
    }
    int truncate(int fd, off_t size) override { return result_of(::ftruncate(fd, size)); }
    int fdatasync(int fd) override { return result_of(::fdatasync(fd)); }
    int fsync(int fd) override { return result_of(::fsync(fd)); }
    int chmod(int fd, mode_t mode_bits) override { return result_of(::fchmod(fd, mode_bits)); }
    int lock(int fd) override {
        int result;
        do {
            // The lock belongs to this opening of the file, so a second open conflicts even within
            // one process. LOCK_NB returns EWOULDBLOCK instead of waiting.
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (result == -1 && errno == EINTR);
        return result_of(result);
    }
    int rename(const char* from, const char* to) override { return result_of(::rename(from, to)); }
    int unlink(const char* path) override { return result_of(::unlink(path)); }
    int close(int fd) override { return result_of(::close(fd)); }
    std::uint64_t random_number() override {
        // The kernel's random source (getrandom), not a seeded generator another can replay.
        std::random_device source;
        // Each draw gives 32 bits: one fills the upper half, the other the lower.
        return (static_cast<std::uint64_t>(source()) << 32) ^ source();
    }
    // A write beyond the file size limit then returns EFBIG instead of ending the process. The
    // install function in signal_events.cpp passes over a signal it finds ignored.
    void ignore_file_size_signal() override { std::signal(SIGXFSZ, SIG_IGN); }
};

}  // namespace

files::FileSystem& posix_file_system() {
    static PosixFileSystem file_system;
    return file_system;
}

}  // namespace linux_platform
