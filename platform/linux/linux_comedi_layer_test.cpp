// The comedi layer's open on this machine: nothing but a comedi device node is opened, and every
// other path gets the one refusal, whether it exists or not.
#include "platform/linux/linux_comedi_layer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "board/comedi_board.h"

namespace linux_platform {
namespace {

namespace fs = std::filesystem;

class LinuxComediLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/comedi_layer_test.XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        std::ofstream(folder_ / "regular") << "kept\n";
        ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
        fs::create_symlink("/dev/null", folder_ / "link_to_null");
        fs::create_directory(folder_ / "closed");
        ASSERT_EQ(::mkfifo((folder_ / "closed" / "fifo").c_str(), 0600), 0);
        fs::permissions(folder_ / "closed", fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The refusal of open_comedi_board for path, with the path itself put as PATH.
    static std::string refusal_for(const std::string& path) {
        LinuxComediLayer layer;
        std::string message;
        EXPECT_EQ(board::open_comedi_board("tcmon", path, layer, message), nullptr) << path;
        const std::size_t at = message.find(path);
        if (at != std::string::npos) {
            message.replace(at, path.size(), "PATH");
        }
        return message;
    }

    fs::path folder_;
};

// Each of these was opened for reading and writing before (a FIFO's reader woke, a regular file
// or /dev/null "did not answer as a comedi device"); now none is opened, and the refusal is the
// one a missing path gets.
TEST_F(LinuxComediLayerTest, AnythingButAComediNodeIsRefusedUnopenedAsMissing) {
    const std::string missing = refusal_for((folder_ / "missing").string());
    EXPECT_EQ(missing,
              "tcmon: no comedi device at PATH; load the board's driver (modprobe), or name the "
              "device with --board=comedi:DEVICE");
    const int reader = ::open((folder_ / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    for (const char* name : {"regular", "fifo", "link_to_null", "closed", "missing/below"}) {
        SCOPED_TRACE(name);
        LinuxComediLayer layer;
        std::unique_ptr<board::ComediDevice> device;
        EXPECT_EQ(layer.open((folder_ / name).string(), device), ENOENT);
        EXPECT_EQ(device, nullptr);
        EXPECT_EQ(refusal_for((folder_ / name).string()), missing);
    }
    for (const char* path : {"/dev/null", "/proc/self/status", "/"}) {
        EXPECT_EQ(refusal_for(path), missing) << path;
    }
    // No writer ever opened the FIFO: its reader sees no hangup.
    pollfd poll_reader{reader, POLLIN, 0};
    EXPECT_EQ(::poll(&poll_reader, 1, 0), 0);
    ::close(reader);
    std::ifstream regular(folder_ / "regular");
    std::string text;
    std::getline(regular, text);
    EXPECT_EQ(text, "kept");
}

// The path is looked up with the invoking user's own rights: a user whose binary carries the
// privilege to read any folder (here a process whose real user is nobody and whose effective
// user is root) gets the missing path's refusal for a FIFO in a folder only root may search.
TEST_F(LinuxComediLayerTest, APathTheInvokingUserCannotLookUpIsRefusedAsMissing) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to act as a user with a privileged binary";
    }
    const std::string fifo = (folder_ / "closed" / "fifo").string();
    const std::string missing = (folder_ / "closed" / "missing").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setresuid(65534, 0, 0) != 0) {
            ::_exit(100);
        }
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        LinuxComediLayer layer;
        std::unique_ptr<board::ComediDevice> device;
        const int fifo_error = layer.open(fifo, device);
        const int missing_error = layer.open(missing, device);
        pollfd poll_reader{reader, POLLIN, 0};
        const bool writer_seen = reader < 0 || ::poll(&poll_reader, 1, 0) != 0;
        ::_exit(fifo_error == ENOENT && missing_error == ENOENT && !writer_seen ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace linux_platform
