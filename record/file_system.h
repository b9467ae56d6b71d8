// The one seam through which the record reaches the file system, so that a full disk, a
// failing medium, a short or a slow write can be tested with a fake.
//
// Calls that can fail give 0 on success or the errno value; nothing here throws. Every file is
// opened close-on-exec.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace record {

enum class OpenMode {
    append_existing_or_new,  // read and write, appending; created if missing
    replace_new,             // write only; created if missing, emptied if not
};

struct FileStatus {
    off_t size = 0;
    bool regular = true;  // a plain file, which can be cut back; not a device or a pipe
    // Which file it is: two statuses with the same device and inode are the same file.
    dev_t device = 0;
    ino_t inode = 0;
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
    // lstat(2): what the path itself names now (a link is not followed); ENOENT when nothing.
    virtual int path_status(const char* path, FileStatus& status) = 0;
    virtual int truncate(int fd, off_t size) = 0;
    virtual int fdatasync(int fd) = 0;
    virtual int fsync(int fd) = 0;
    virtual int chmod(int fd, mode_t mode_bits) = 0;
    virtual int rename(const char* from, const char* to) = 0;
    virtual int unlink(const char* path) = 0;
    virtual int close(int fd) = 0;
};

}  // namespace record
