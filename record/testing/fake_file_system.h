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

#include "record/file_system.h"

namespace record::testing {

// A file's inode is given on first use when a test leaves it 0; a rename keeps it, so an open
// descriptor follows the file as on a real file system.
struct FakeFile {
    std::string content;
    mode_t mode_bits = 0;
    bool regular = true;
    ino_t inode = 0;
};

class FakeFileSystem final : public FileSystem {
  public:
    // Cues, taken in order, one per call of that kind: 0 lets the call through, an errno
    // fails it. A write cue of -N lets through only the first N bytes (a short write).
    std::deque<int> open_cues, write_cues, truncate_cues, fdatasync_cues, fsync_cues, rename_cues;
    // While true, every write waits (a hung medium) until release_writes().
    bool hold_writes = false;

    // Files by path; a test may put some in before the code runs.
    std::map<std::string, FakeFile> files;
    // Every call but pread and status, in order: "open(log.csv)", "write(3, 12)", "fdatasync(3)".
    std::vector<std::string> calls;
    int open_count = 0;

    int open(const char* path, OpenMode mode, mode_t mode_bits, int& fd) override;
    int write(int fd, const char* data, std::size_t size, std::size_t& written) override;
    int pread(int fd, char* data, std::size_t size, off_t offset, std::size_t& got) override;
    int status(int fd, FileStatus& status) override;
    int path_status(const char* path, FileStatus& status) override;
    int truncate(int fd, off_t size) override;
    int fdatasync(int fd) override;
    int fsync(int fd) override;
    int chmod(int fd, mode_t mode_bits) override;
    int rename(const char* from, const char* to) override;
    int unlink(const char* path) override;
    int close(int fd) override;

    // Under the fake's lock, so a test may look while the writer thread runs.
    template <typename Look>
    auto locked(Look look) {
        std::lock_guard lock(mutex_);
        return look(*this);
    }
    std::string content(const std::string& path);
    // Waits until done(*this) holds or timeout passes (then gives false). Checked after every
    // call the fake answers.
    bool wait_until(const std::function<bool(FakeFileSystem&)>& done,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
    void release_writes();

  private:
    int next_cue(std::deque<int>& cues);
    void answered();  // wakes wait_until
    ino_t inode_of(FakeFile& file);
    // The file an open descriptor refers to, under its path or, once renamed over or removed,
    // kept apart.
    FakeFile& file_of(int fd);
    // Keeps a file that leaves its path while a descriptor still refers to it.
    void keep_if_open(const FakeFile& file);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, ino_t> open_files_;  // fd to inode
    std::map<ino_t, FakeFile> detached_;
    int next_fd_ = 3;
    ino_t next_inode_ = 1000;
};

}  // namespace record::testing
