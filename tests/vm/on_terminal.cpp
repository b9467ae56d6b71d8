// Runs a program on a terminal of its own, 80 columns by 25 rows, and keeps what it draws:
// on_terminal OUTPUT TEXT KEYS PROGRAM [ARGUMENT...]. Once what the program drew holds TEXT
// (or after 30 s), KEYS are typed; the program's exit status is on_terminal's (128 + N for
// signal N). For the test machine, which has no terminal emulator, so that row 25 can be seen.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: on_terminal OUTPUT TEXT KEYS PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const std::string wanted = argv[2];
    const std::string keys = argv[3];
    FILE* output = std::fopen(argv[1], "wb");
    if (output == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("on_terminal: forkpty");
        return 1;
    }
    if (child == 0) {
        execv(argv[4], argv + 4);
        std::perror("on_terminal: exec");
        _exit(127);
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    std::string drawn;
    bool typed = false;
    int status = 0;
    for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, 100) > 0) {
            char bytes[4096];
            const ssize_t count = read(terminal, bytes, sizeof bytes);
            if (count <= 0) {
                break;  // the program has ended and closed the terminal
            }
            std::fwrite(bytes, 1, static_cast<std::size_t>(count), output);
            drawn.append(bytes, static_cast<std::size_t>(count));
        }
        const auto waited = Clock::now() - started;
        if (!typed &&
            (drawn.find(wanted) != std::string::npos || waited > std::chrono::seconds(30))) {
            typed = write(terminal, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
        }
        if (waited > std::chrono::seconds(45)) {
            kill(child, SIGKILL);
            break;
        }
    }
    std::fclose(output);
    if (waitpid(child, &status, 0) < 0) {
        return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
