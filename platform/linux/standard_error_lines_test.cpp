// Standard error's lines in a run without a terminal: the journal's priority prefix when
// JOURNAL_STREAM names the stream, and a reader that is gone.
#include "platform/linux/standard_error_lines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace linux_platform {
namespace {

// Checks the journal test and the line writer against real pipes and files. The name comparison
// runs first on fixed numbers, then through the environment variable and fstat. Written lines are
// read back from a pipe, and a pipe without a reader shows that SIGPIPE is swallowed. The tests
// change process-wide state, the variable and SIGPIPE's action, and put the action back or unset
// the variable before they end.
TEST(JournalStream, NamesTheStreamByDeviceAndInode) {
    const struct {
        const char* value;
        bool names;
    } cases[] = {
        {"8:12345", true},   {"8:12346", false},   {"9:12345", false},  {"8:", false},
        {":12345", false},   {"8", false},         {"", false},         {"8:12345:1", false},
        {"8:12345 ", false}, {"0x8:12345", false}, {"-8:12345", false},
    };
    // The stream is device 8, inode 12345 throughout; a missing part, a third part, a trailing
    // space, a base prefix or a sign must each make the value fail.
    for (const auto& c : cases) {
        EXPECT_EQ(journal_stream_names(c.value, 8, 12345), c.names) << c.value;
    }
}

// The bytes a pipe's write end was given, once it is closed.
std::string read_all(int fd) {
    std::string text;
    char buffer[256];
    // read gives 0 only when no write end is open any more, so the caller closes its own first;
    // otherwise this loop would wait for ever.
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

TEST(StandardErrorLines, EachLineWholeWithThePriorityFirstOnlyForTheJournal) {
    for (const bool journal : {false, true}) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const StandardErrorLines lines(journal, fds[1]);
        // These short lines fit in the pipe's buffer, so the writes finish although nobody reads
        // until later.
        lines.write("tcmon: Board at port 797 does not answer", LinePriority::warning);
        lines.write("tcmon: Board at port 797 answers again", LinePriority::info);
        lines.write("tcmon: 2 rows never reached the log", LinePriority::error);
        ::close(fds[1]);
        const std::string expected = journal ? "<4>tcmon: Board at port 797 does not answer\n"
                                               "<6>tcmon: Board at port 797 answers again\n"
                                               "<3>tcmon: 2 rows never reached the log\n"
                                             : "tcmon: Board at port 797 does not answer\n"
                                               "tcmon: Board at port 797 answers again\n"
                                               "tcmon: 2 rows never reached the log\n";
        EXPECT_EQ(read_all(fds[0]), expected);
        ::close(fds[0]);
    }
}

TEST(StandardErrorLines, AReaderThatIsGoneNeitherEndsTheRunNorLeavesSigpipePending) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    // With SIGPIPE's default action, a raised one would end this test program.
    struct sigaction found {};
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    // The action found is kept so that the test program gets it back afterwards.
    ASSERT_EQ(::sigaction(SIGPIPE, &by_default, &found), 0);
    StandardErrorLines(false, fds[1])
        .write("tcmon: Log file falling behind", LinePriority::warning);
    sigset_t pending;
    sigemptyset(&pending);
    ASSERT_EQ(::sigpending(&pending), 0);
    // Getting this far shows that the signal did not end the process; an empty pending set shows
    // that it was taken away rather than left blocked.
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
    ::sigaction(SIGPIPE, &found, nullptr);
    ::close(fds[1]);
}

TEST(JournalStream, IsTheDescriptorThatTheVariableNames) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    struct stat info {};
    ASSERT_EQ(::fstat(fds[1], &info), 0);
    // Built from the pipe's own fstat numbers, in the decimal DEVICE:INODE form that the parser
    // expects.
    const std::string value = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    ::setenv("JOURNAL_STREAM", value.c_str(), 1);
    EXPECT_TRUE(is_journal_stream(fds[1]));
    const int other = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The variable is still set, but /dev/null has another device and inode, so its presence alone
    // is not enough.
    EXPECT_FALSE(is_journal_stream(other));
    ::close(other);
    ::unsetenv("JOURNAL_STREAM");
    // The same descriptor no longer counts once the variable is unset.
    EXPECT_FALSE(is_journal_stream(fds[1]));
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
}  // namespace linux_platform
