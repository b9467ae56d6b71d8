// Redirected output through a pipe: how long it is held back, in simulated time.
#include "platform/linux/posix_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "core/testing/manual_clock.h"

namespace linux_platform {
namespace {

using std::chrono::milliseconds;

// Standard output a pipe whose far end the test reads without waiting.
struct PipedOutput {
    PipedOutput() {
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            ADD_FAILURE() << "no pipe";
        }
    }
    ~PipedOutput() {
        ::close(ends[0]);
        ::close(ends[1]);
    }
    // What has reached the pipe since the last look.
    std::string arrived() {
        std::string text;
        char buffer[8192];
        for (ssize_t count; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(count));
        }
        return text;
    }
    int ends[2] = {-1, -1};
    core::testing::ManualClock clock;
};

TEST(PosixStreamsOutput, HeldBackUntilAWriteOrAPauseFindsItsOldestByte100MsOld) {
    PipedOutput pipe;
    PosixStreams streams(pipe.clock, -1, pipe.ends[1]);

    streams.write_output("ab");
    pipe.clock.advance(milliseconds(99));
    streams.write_output("c");
    streams.flush_output_if_due();
    EXPECT_EQ(pipe.arrived(), "");  // held: a block is one write, not a write per character

    pipe.clock.advance(milliseconds(1));
    streams.write_output("d");  // "ab" is 100 ms old: everything goes, "d" with it
    EXPECT_EQ(pipe.arrived(), "abcd");

    // The age counts from the first byte held after that, not from the last write.
    EXPECT_EQ(streams.held_output_due(), std::nullopt);
    pipe.clock.advance(milliseconds(500));
    const auto first_held = pipe.clock.now();
    streams.write_output("e");
    pipe.clock.advance(milliseconds(60));
    streams.write_output("f");
    pipe.clock.advance(milliseconds(39));
    streams.flush_output_if_due();
    EXPECT_EQ(pipe.arrived(), "");
    EXPECT_EQ(streams.held_output_due(), first_held + milliseconds(100));  // a pause wakes then
    pipe.clock.advance(milliseconds(1));
    streams.flush_output_if_due();  // a pause between writes
    EXPECT_EQ(pipe.arrived(), "ef");
    EXPECT_EQ(streams.held_output_due(), std::nullopt);

    streams.write_output("g");
    streams.flush_output();
    EXPECT_EQ(pipe.arrived(), "g");
}

TEST(PosixStreamsOutput, AFullBlockGoesAtOnce) {
    PipedOutput pipe;
    PosixStreams streams(pipe.clock, -1, pipe.ends[1]);
    streams.write_output(std::string(4095, 'x'));
    EXPECT_EQ(pipe.arrived(), "");
    streams.write_output("yz");
    EXPECT_EQ(pipe.arrived(), std::string(4095, 'x') + "yz");
}

}  // namespace
}  // namespace linux_platform
