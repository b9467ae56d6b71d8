// Reads of files that answer one value a read (a converter's raw attribute), on a thread of
// their own, each read with a time bound: a read the driver does not finish fails the reading
// instead of holding the program.
//
// Invariants: at most one request is under way; the thread works on it and nothing else. A
// request the caller stopped waiting for stays under way until its read ends, and every later
// request fails at once (ETIMEDOUT) until then. The files are closed when both the owner and
// the thread have let go of them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>

namespace linux_platform {

// One read of a raw attribute from its start (pread at 0: the driver is asked again), as the
// whole number it holds: 0, the read's errno, or EBADMSG for text that is not one.
int read_whole_number(int fd, std::int64_t& value);

class BoundedReads {
  public:
    using ReadOne = std::function<int(int fd, std::int64_t& value)>;

    // read_one does one read; bound is the longest one may take.
    explicit BoundedReads(std::chrono::milliseconds bound, ReadOne read_one = read_whole_number);
    ~BoundedReads();
    BoundedReads(const BoundedReads&) = delete;
    BoundedReads& operator=(const BoundedReads&) = delete;

    // Takes fd over; its number for read.
    int add_file(int fd);
    // values.size() reads of the file, in order: 0, the first failed read's error, ENODEV for a
    // file with no links left (its device removed), or ETIMEDOUT when one read took over the
    // bound. The thread starts with the first call (after the privilege drop: a thread made
    // before it would keep the capabilities the program gives up), with every signal blocked.
    int read(int file, std::span<std::int64_t> values);

    // What the reading thread and the owner share.
    struct Shared;

  private:
    std::chrono::milliseconds bound_;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace linux_platform
