// Printing an early exit: the text reaches its stream, and standard output that cannot take it
// turns the exit into a failure with one line on standard error.
#include "program/early_exit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace program {
namespace {

// A stream whose writes land in a string or, when failing, fail as a full disk does.
struct StreamEnd {
    std::string written;
    bool failing = false;
};

std::FILE* open_stream(StreamEnd& end) {
    cookie_io_functions_t functions{};
    functions.write = [](void* cookie, const char* data, std::size_t size) -> ssize_t {
        auto& stream_end = *static_cast<StreamEnd*>(cookie);
        if (stream_end.failing) {
            errno = ENOSPC;
            return -1;
        }
        stream_end.written.append(data, size);
        return static_cast<ssize_t>(size);
    };
    return fopencookie(&end, "w", functions);
}

TEST(PrintEarlyExit, TextGoesToItsStreamAndAFailedStandardOutputIsExit1) {
    using Stream = EarlyExit::Stream;
    struct Case {
        const char* what;
        EarlyExit early_exit;
        bool output_fails;
        bool error_fails;
        int exit_code;
        std::string output;
        std::string error;
    };
    const EarlyExit help{0, Stream::standard_output, "Usage: tcmon\n", "tcmon"};
    const EarlyExit refusal{2, Stream::standard_error, "adcview: unknown argument\n", "adcview"};
    const Case cases[] = {
        {"help written", help, false, false, 0, "Usage: tcmon\n", ""},
        {"help to a full disk", help, true, false, 1, "",
         "tcmon: cannot write to standard output: No space left on device\n"},
        {"refusal written", refusal, false, false, 2, "", "adcview: unknown argument\n"},
        // Standard output is not the refusal's stream, so its state does not matter.
        {"refusal beside a full standard output", refusal, true, false, 2, "",
         "adcview: unknown argument\n"},
        {"refusal with nowhere to go keeps its code", refusal, false, true, 2, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamEnd output{"", c.output_fails};
        StreamEnd error{"", c.error_fails};
        std::FILE* output_stream = open_stream(output);
        std::FILE* error_stream = open_stream(error);
        ASSERT_NE(output_stream, nullptr);
        ASSERT_NE(error_stream, nullptr);
        const bool closes_output = c.early_exit.stream == Stream::standard_output;
        EXPECT_EQ(print_early_exit(c.early_exit, output_stream, error_stream), c.exit_code);
        if (!closes_output) {
            std::fclose(output_stream);
        }
        std::fclose(error_stream);
        EXPECT_EQ(output.written, c.output);
        EXPECT_EQ(error.written, c.error);
    }
}

}  // namespace
}  // namespace program
