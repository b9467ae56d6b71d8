// A stand-in for a lab's alarm command that writes what it was given to the file its first
// argument names, one fact a line: its arguments, its environment, its open descriptors, what
// its standard input is, its signal mask and ignored signals, whether it leads its own process
// group, its ids and capabilities, and whether a read of the monitor's port 797 faults. Then
// it does what its second argument says: "ok" (exit 0), "fail" (exit 3), "hang" (sleep until
// killed), "say" (write a line on standard output and error), "sleep=S" (sleep S seconds).
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define PROBE_HAS_PORT_INSTRUCTIONS 1
#else
#define PROBE_HAS_PORT_INSTRUCTIONS 0
#endif

extern char** environ;

namespace {

// The signal a raw read of port 797 ends a child with, 0 when it went through.
int port_read_signal() {
#if PROBE_HAS_PORT_INSTRUCTIONS
    const pid_t child = fork();
    if (child == 0) {
        // The fault is the answer: the default action, and nothing said of it (a sanitizer's
        // handler would report it on the output the test reads).
        signal(SIGSEGV, SIG_DFL);
        const int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 2);
        volatile unsigned char value = inb(797);
        static_cast<void>(value);
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
#else
    return -1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    std::ofstream out(std::string(argv[1]) + ".part");
    for (int i = 0; i < argc; ++i) {
        out << "arg=" << argv[i] << '\n';
    }
    for (char** variable = environ; *variable != nullptr; ++variable) {
        out << "env=" << *variable << '\n';
    }
    // Descriptors, read before the report's own file counts: that one is above 2 and named.
    if (DIR* fds = opendir("/proc/self/fd")) {
        const int own = dirfd(fds);
        while (const dirent* entry = readdir(fds)) {
            if (entry->d_name[0] == '.') {
                continue;
            }
            const int fd = std::atoi(entry->d_name);
            char target[256] = {};
            const std::string link = "/proc/self/fd/" + std::string(entry->d_name);
            if (fd != own && readlink(link.c_str(), target, sizeof target - 1) >= 0 &&
                std::string(target).find(".part") == std::string::npos) {
                out << "fd=" << fd << ' ' << target << '\n';
            }
        }
        closedir(fds);
    }
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&mask, signal) == 1) {
            out << "blocked=" << signal << '\n';
        }
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
            out << "ignored=" << signal << '\n';
        }
    }
    out << "group_leader=" << (getpgrp() == getpid() ? 1 : 0) << '\n';
    out << "uid=" << getuid() << ' ' << geteuid() << '\n';
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Cap")) {
            out << line << '\n';
        }
    }
    out << "port_read_signal=" << port_read_signal() << '\n';
    out.close();
    // The report appears whole or not at all, so a test that waits for it reads it whole.
    if (std::rename((std::string(argv[1]) + ".part").c_str(), argv[1]) != 0) {
        return 4;
    }
    const std::string what = argc > 2 ? argv[2] : "ok";
    if (what == "fail") {
        return 3;
    }
    if (what == "hang") {
        for (;;) {
            pause();
        }
    }
    if (what == "say") {
        std::printf("told the lab\n");
        std::fflush(stdout);
        std::fprintf(stderr, "and\x1b[2Jits log\n");
    }
    if (what.starts_with("sleep=")) {
        sleep(static_cast<unsigned>(std::atoi(what.c_str() + 6)));
    }
    return 0;
}
