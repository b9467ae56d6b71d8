// Reads with a time bound: a read that does not end fails the request, and the reads go on
// once it has ended; one read's text as a whole number.
#include "platform/linux/bounded_reads.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace linux_platform {
namespace {

using namespace std::chrono_literals;

// A read that holds until the test lets it go, as a converter that does not answer.
struct HeldRead {
    std::mutex mutex;
    std::condition_variable released_signal;
    bool held = false;
    int reads = 0;

    int read(std::int64_t& value) {
        std::unique_lock lock(mutex);
        ++reads;
        released_signal.wait(lock, [this] { return !held; });
        value = reads;
        return 0;
    }
    int read_count() {
        std::lock_guard lock(mutex);
        return reads;
    }
    void hold(bool on) {
        {
            std::lock_guard lock(mutex);
            held = on;
        }
        released_signal.notify_all();
    }
};

int open_null() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

TEST(BoundedReads, AReadThatDoesNotEndFailsAndTheReadsGoOnOnceItHas) {
    HeldRead held;
    BoundedReads reads(50ms, [&held](int, std::int64_t& value) { return held.read(value); });
    const int file = reads.add_file(open_null());
    std::vector<std::int64_t> values(3);
    ASSERT_EQ(reads.read(file, values), 0);
    EXPECT_EQ(values, (std::vector<std::int64_t>{1, 2, 3}));

    held.hold(true);
    EXPECT_EQ(reads.read(file, values), ETIMEDOUT);
    // Still under way: the next request fails at once, without another read.
    EXPECT_EQ(reads.read(file, values), ETIMEDOUT);
    EXPECT_EQ(held.read_count(), 4);

    held.hold(false);
    // Until the held request has ended, as the next request sees it.
    int error = ETIMEDOUT;
    for (int tries = 0; error == ETIMEDOUT && tries < 5000; ++tries) {
        std::this_thread::sleep_for(1ms);
        error = reads.read(file, values);
    }
    ASSERT_EQ(error, 0);
    EXPECT_EQ(values, (std::vector<std::int64_t>{7, 8, 9}));  // reads 5 and 6 ended the old one
}

// The owner goes while a read is held: the thread ends later on its own, holding what it reads
// with (the sanitizers see any use of what the owner held).
TEST(BoundedReads, TheOwnerMayGoWhileAReadIsHeld) {
    auto held = std::make_shared<HeldRead>();
    {
        BoundedReads reads(20ms, [held](int, std::int64_t& value) { return held->read(value); });
        const int file = reads.add_file(open_null());
        std::vector<std::int64_t> values(2);
        held->hold(true);
        EXPECT_EQ(reads.read(file, values), ETIMEDOUT);
    }
    held->hold(false);
}

TEST(BoundedReads, AFileWithNoLinksLeftIsAGoneDevice) {
    char path[] = "/tmp/bounded_reads_test.XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "12\n", 3), 3);
    BoundedReads reads(500ms);
    const int file = reads.add_file(fd);
    std::vector<std::int64_t> values(2);
    ASSERT_EQ(reads.read(file, values), 0);
    EXPECT_EQ(values, (std::vector<std::int64_t>{12, 12}));
    ::unlink(path);
    EXPECT_EQ(reads.read(file, values), ENODEV);
}

TEST(ReadWholeNumber, OneValueALine) {
    struct Case {
        std::string text;
        int error;
        std::int64_t value;
    };
    const Case cases[] = {
        {"291\n", 0, 291},
        {"-2048\n", 0, -2048},
        {"7", 0, 7},
        {"", EBADMSG, 0},
        {"\n", EBADMSG, 0},
        {"12a\n", EBADMSG, 0},
        {"1 2\n", EBADMSG, 0},
        {"0x10\n", EBADMSG, 0},
        {std::string(64, '1'), EBADMSG, 0},
        {"99999999999999999999\n", EBADMSG, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char path[] = "/tmp/read_whole_number_test.XXXXXX";
        const int fd = ::mkstemp(path);
        ASSERT_GE(fd, 0);
        ::unlink(path);
        ASSERT_EQ(::write(fd, c.text.data(), c.text.size()), static_cast<ssize_t>(c.text.size()));
        std::int64_t value = 0;
        EXPECT_EQ(read_whole_number(fd, value), c.error);
        if (c.error == 0) {
            EXPECT_EQ(value, c.value);
        }
        ::close(fd);
    }
}

}  // namespace
}  // namespace linux_platform
