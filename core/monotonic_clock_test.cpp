// The steady clock's reading, and its sleep that a byte on a pipe ends, on real descriptors.
#include "core/monotonic_clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

namespace core {
namespace {

using namespace std::chrono_literals;

struct Pipe {
    Pipe() { valid = ::pipe(fds) == 0; }
    ~Pipe() {
        for (int fd : fds) {
            if (valid && fd >= 0) {
                ::close(fd);
            }
        }
    }
    bool valid = false;
    int fds[2] = {-1, -1};
};

// The clock reads the system's monotonic clock itself: its time points fall between the C++
// library's steady clock's, read just before and just after.
TEST(SteadyClockNow, ReadsTheSteadyClock) {
    SteadyClock clock;
    for (int reading = 0; reading < 100; ++reading) {
        const auto before = std::chrono::steady_clock::now();
        const auto now = clock.now();
        const auto after = std::chrono::steady_clock::now();
        EXPECT_LE(before, now);
        EXPECT_LE(now, after);
    }
}

TEST(SteadyClockSleepUntilWoken, AByteWaitingOnThePipeEndsTheSleepAtOnce) {
    Pipe pipe;
    ASSERT_TRUE(pipe.valid);
    ASSERT_EQ(::write(pipe.fds[1], "x", 1), 1);
    SteadyClock clock;
    const auto started = clock.now();
    EXPECT_TRUE(clock.sleep_until_woken(60s, pipe.fds[0]));
    EXPECT_LT(clock.now() - started, 30s);  // woken, not slept out
}

// Without a byte, the whole duration passes and the sleep says it was not woken: on an empty
// pipe, without a pipe, and on a descriptor that cannot be watched (no busy loop on it).
TEST(SteadyClockSleepUntilWoken, WithoutAByteTheWholeDurationPasses) {
    Pipe pipe;
    ASSERT_TRUE(pipe.valid);
    Pipe closed;
    ASSERT_TRUE(closed.valid);
    const int closed_fd = closed.fds[0];
    ::close(closed.fds[0]);
    closed.fds[0] = -1;
    struct Case {
        const char* name;
        int fd;
    };
    for (const Case& c : {Case{"empty pipe", pipe.fds[0]}, Case{"no pipe", -1},
                          Case{"closed descriptor", closed_fd}}) {
        SteadyClock clock;
        const auto started = clock.now();
        EXPECT_FALSE(clock.sleep_until_woken(20ms, c.fd)) << c.name;
        EXPECT_GE(clock.now() - started, 20ms) << c.name;
    }
}

}  // namespace
}  // namespace core
