// The one seam through which the record reaches the file system, so that a full disk, a
// failing medium, a short or a slow write can be tested with a fake.
//
// Calls that can fail give 0 on success or the errno value; nothing here throws. Every file is
// opened close-on-exec, without following a symbolic link at the last step of its path (ELOOP)
// and without waiting (O_NONBLOCK), so that a planted link or FIFO can neither redirect nor
// hold the record.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace files {

enum class OpenMode {
    append_existing_or_new,  // read and write, appending; created if missing
    append_existing,         // write only, appending; a FIFO without a reader fails (ENXIO)
    create_new,              // write only; fails (EEXIST) when anything is at the path
    lock_existing_or_new,    // read only; created if missing, never emptied
    // Read only, following links: a file that is only read cannot be turned against another's
    // (the set-up file may be a link that the lab's configuration tools keep).
    read_existing,
};

enum class FileKind { regular, directory, fifo, other };

struct FileStatus {
    off_t size = 0;
    FileKind kind = FileKind::regular;  // only a regular file can be cut back
    dev_t device = 0;
    ino_t inode = 0;
    uid_t owner = 0;
    mode_t permission_bits = 0;  // st_mode & 07777

    bool regular() const { return kind == FileKind::regular; }
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // open(2) with mode_bits for a new file; fd is set on success.
    virtual int open(const char* path, OpenMode mode, mode_t mode_bits, int& fd) = 0;
    // One write(2) at the file's end (or position); written may come back short of size.
    virtual int write(int fd, const char* data, std::size_t size, std::size_t& written) = 0;
    // One pread(2) at offset; got is 0 at the end of the file.
    virtual int pread(int fd, char* data, std::size_t size, off_t offset, std::size_t& got) = 0;
    virtual int status(int fd, FileStatus& status) = 0;
    // stat(2) of a path, following links: ENOENT when nothing is there.
    virtual int path_status(const char* path, FileStatus& status) = 0;
    virtual int truncate(int fd, off_t size) = 0;
    virtual int fdatasync(int fd) = 0;
    virtual int fsync(int fd) = 0;
    virtual int chmod(int fd, mode_t mode_bits) = 0;
    // An exclusive advisory lock (flock), not waited for: EWOULDBLOCK while another holds it.
    virtual int lock(int fd) = 0;
    virtual int rename(const char* from, const char* to) = 0;
    virtual int unlink(const char* path) = 0;
    virtual int close(int fd) = 0;
    // A number another user cannot guess, for the name of a temporary file.
    virtual std::uint64_t random_number() = 0;
    // A write past the file-size limit (ulimit -f) then fails with EFBIG in place of ending the
    // process by SIGXFSZ. Process-wide; for a run that keeps a record.
    virtual void ignore_file_size_signal() = 0;
};

}  // namespace files
