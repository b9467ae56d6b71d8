// A fake of the record's file-system seam: files in memory, failures and slow calls on cue,
// and a record of what was asked. Safe to use from the writer thread and a test at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "files/file_system.h"

namespace files::testing {

// An open descriptor follows its file through a rename, and keeps a file renamed over or removed,
// as on a real file system.
struct FakeFile {
    std::string content;
    mode_t mode_bits = 0;
    FileKind kind = FileKind::regular;
    bool link = false;       // a symbolic link: never opened (ELOOP)
    bool has_reader = true;  // for a FIFO: one without a reader cannot be opened to write
    ino_t inode = 0;         // 0: one of its own, given on first use and kept by a rename
    uid_t owner = 0;
};

class FakeFileSystem final : public FileSystem {
  public:
    // Cues, taken in order, one per call of that kind: 0 lets the call through, an errno
    // fails it. A write cue of -N lets through only the first N bytes (a short write).
    std::deque<int> open_cues, write_cues, truncate_cues, fdatasync_cues, fsync_cues, rename_cues;
    // The numbers random_number() gives, in order; after them 1, 2, 3...
    std::deque<std::uint64_t> random_cues;
    // While true, every write waits (a hung medium) until release_writes().
    bool hold_writes = false;
    // Called under the fake's lock after each write took effect, on the writing thread: may
    // change files as another process would (it must not call the fake's other functions).
    std::function<void(FakeFileSystem&)> after_write;
    bool file_size_signal_ignored = false;

    // Files by path; a test may put some in before the code runs.
    std::map<std::string, FakeFile> files;
    // Every call but pread and status, in order: "open(log.csv)", "write(3, 12)", "fdatasync(3)".
    std::vector<std::string> calls;
    int open_count = 0;
    int path_status_count = 0;  // looks at a path, as the log's rotation check makes

    int open(const char* path, OpenMode mode, mode_t mode_bits, int& fd) override;
    int write(int fd, const char* data, std::size_t size, std::size_t& written) override;
    int pread(int fd, char* data, std::size_t size, off_t offset, std::size_t& got) override;
    int status(int fd, FileStatus& status) override;
    int path_status(const char* path, FileStatus& status) override;
    int truncate(int fd, off_t size) override;
    int fdatasync(int fd) override;
    int fsync(int fd) override;
    int chmod(int fd, mode_t mode_bits) override;
    int lock(int fd) override;
    int rename(const char* from, const char* to) override;
    int unlink(const char* path) override;
    int close(int fd) override;
    std::uint64_t random_number() override;
    void ignore_file_size_signal() override;

    // Under the fake's lock, so a test may look while the writer thread runs.
    template <typename Look>
    auto locked(Look look) {
        std::lock_guard lock(mutex_);
        return look(*this);
    }
    std::string content(const std::string& path);
    // How many descriptors are open now.
    std::size_t open_descriptors();
    // Waits until done(*this) holds or timeout passes (then gives false). Checked after every
    // call the fake answers.
    bool wait_until(const std::function<bool(FakeFileSystem&)>& done,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
    void release_writes();

  private:
    int next_cue(std::deque<int>& cues);
    void answered();  // wakes wait_until

    std::mutex mutex_;
    std::condition_variable changed_;
    void fill_status(FakeFile& file, FileStatus& status);
    // The file an open descriptor refers to, under its path or, once it has left the path,
    // kept apart.
    FakeFile& file_of(int fd);
    // Before a file leaves path: what descriptors still refer to is kept apart, under a key
    // of its own that no path has.
    void detach_if_open(const std::string& path);

    std::map<int, std::string> open_files_;  // fd to path (or the key of a file kept apart)
    std::map<std::string, FakeFile> detached_;
    int next_detached_ = 0;
    ino_t next_inode_ = 1000;
    std::map<std::string, int> locks_;  // path to the fd that holds its lock
    int next_fd_ = 3;
    std::uint64_t next_random_ = 1;
};

}  // namespace files::testing
