// Reads with a time bound, on a thread of their own.
#include "platform/linux/bounded_reads.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <utility>
#include <vector>

namespace linux_platform {

namespace {

constexpr std::size_t sample_bytes = 64;  // a raw value is a few characters

}  // namespace

int read_whole_number(int fd, std::int64_t& value) {
    char text[sample_bytes];
    ssize_t got = 0;
    do {
        got = ::pread(fd, text, sizeof text, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        return errno;
    }
    auto length = static_cast<std::size_t>(got);
    if (length == sizeof text) {
        return EBADMSG;
    }
    if (length > 0 && text[length - 1] == '\n') {
        --length;
    }
    const auto [end, error] = std::from_chars(text, text + length, value);
    return length == 0 || error != std::errc() || end != text + length ? EBADMSG : 0;
}

// What the thread and the owner share. The thread sets done and error as the request goes and
// clears under_way at its end.
struct BoundedReads::Shared {
    explicit Shared(ReadOne read) : read_one(std::move(read)) {}
    ~Shared() {
        for (const int file : files) {
            ::close(file);
        }
    }

    const ReadOne read_one;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> files;  // by number
    bool under_way = false;
    bool quitting = false;
    int fd = -1;
    std::size_t done = 0;
    int error = 0;
    std::vector<std::int64_t> values;  // the request's
};

namespace {

void read_on_request(BoundedReads::Shared& shared);

}  // namespace

BoundedReads::BoundedReads(std::chrono::milliseconds bound, ReadOne read_one)
    : bound_(bound), shared_(std::make_shared<Shared>(std::move(read_one))) {}

BoundedReads::~BoundedReads() {
    if (!thread_.joinable()) {
        return;
    }
    bool stuck = false;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->quitting = true;
        stuck = shared_->under_way;
    }
    shared_->changed.notify_all();
    // A read that never ends keeps its thread, which holds the shared state until it ends.
    if (stuck) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

int BoundedReads::add_file(int fd) {
    std::lock_guard lock(shared_->mutex);
    shared_->files.push_back(fd);
    return static_cast<int>(shared_->files.size() - 1);
}

int BoundedReads::read(int file, std::span<std::int64_t> values) {
    std::unique_lock lock(shared_->mutex);
    if (file < 0 || static_cast<std::size_t>(file) >= shared_->files.size()) {
        return EINVAL;
    }
    if (shared_->under_way) {
        return ETIMEDOUT;  // an earlier read has not ended yet
    }
    const int fd = shared_->files[static_cast<std::size_t>(file)];
    // A removed device's attributes fail their reads with ENODEV themselves; a removed file of
    // a tree that is not sysfs has no links left.
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_nlink == 0) {
        return ENODEV;
    }
    if (!thread_.joinable()) {
        sigset_t every_signal;
        sigset_t previous;
        sigfillset(&every_signal);
        pthread_sigmask(SIG_BLOCK, &every_signal, &previous);
        thread_ = std::thread([shared = shared_] { read_on_request(*shared); });
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    shared_->fd = fd;
    shared_->done = 0;
    shared_->error = 0;
    shared_->values.assign(values.size(), 0);
    shared_->under_way = true;
    shared_->changed.notify_all();
    // Each read has a bound of its own: a request of many reads goes on while they come.
    std::size_t seen = 0;
    while (shared_->under_way) {
        if (!shared_->changed.wait_for(
                lock, bound_, [&] { return !shared_->under_way || shared_->done != seen; })) {
            return ETIMEDOUT;
        }
        seen = shared_->done;
    }
    if (shared_->error != 0) {
        return shared_->error;
    }
    std::copy(shared_->values.begin(), shared_->values.end(), values.begin());
    return 0;
}

namespace {

void read_on_request(BoundedReads::Shared& shared) {
    std::unique_lock lock(shared.mutex);
    for (;;) {
        shared.changed.wait(lock, [&] { return shared.quitting || shared.under_way; });
        if (shared.quitting) {
            return;
        }
        const int fd = shared.fd;
        for (std::size_t k = 0; k < shared.values.size() && shared.error == 0 && !shared.quitting;
             ++k) {
            lock.unlock();
            std::int64_t value = 0;
            const int error = shared.read_one(fd, value);
            lock.lock();
            shared.error = error;
            shared.values[k] = value;
            shared.done = k + 1;
            shared.changed.notify_all();
        }
        shared.under_way = false;
        shared.changed.notify_all();
    }
}

}  // namespace

}  // namespace linux_platform
