// Opens the board's port back end as tcmon does and shows what the kernel then allows: the
// three ports read as the bus answers, a port outside them faults. With "alarm-command COMMAND
// ARG..." after the board, it then runs COMMAND once through tcmon's alarm command runner while
// it holds the ports, so that COMMAND can show what it inherited. Run inside the test machine.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/board_choice.h"
#include "core/monotonic_clock.h"
#include "platform/linux/alarm_command_runner.h"
#include "platform/linux/linux_system_calls.h"

namespace {

// tcmon's ports: status 796, base 797, high byte 798.
constexpr board::PortRange monitor_ports{796, 798};

// A port just past the range, and one far from it (the first serial line's data port).
constexpr std::uint16_t ports_outside[] = {799, 0x3F8};

// Reads port in a child process with the raw instruction, bypassing the gate; returns the
// signal that ended the child, or 0 when the read went through.
int signal_of_raw_read(linux_platform::LinuxSystemCalls& syscalls, std::uint16_t port) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        volatile std::uint8_t value = syscalls.inb(port);
        static_cast<void>(value);
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string board_name = argc > 1 ? argv[1] : "ports";
    std::string error;
    auto choice = board::parse_board_choice(board_name, error);
    if (!choice) {
        std::printf("probe: %s\n", error.c_str());
        return 2;
    }
    linux_platform::LinuxSystemCalls syscalls;
    core::SteadyClock clock;
    auto access = board::open_board(*choice, "probe", monitor_ports, syscalls, clock, error);
    if (!access) {
        std::printf("probe: open %s failed: %s\n", board_name.c_str(), error.c_str());
        return 1;
    }
    std::printf("probe: opened %s\n", board_name.c_str());
    for (std::uint16_t port = monitor_ports.first_port; port <= monitor_ports.last_port; ++port) {
        std::printf("probe: read %u = 0x%02X\n", port, access->bus().read_port(port));
    }
    for (std::uint16_t port : ports_outside) {
        std::printf("probe: gate read %u = 0x%02X\n", port, access->bus().read_port(port));
        if (choice->kind == board::BoardKind::io_ports) {
            const int signal = signal_of_raw_read(syscalls, port);
            std::printf("probe: raw read %u signal %d (%s)\n", port, signal,
                        signal > 0 ? strsignal(signal) : "none");
        }
    }
    if (argc > 3 && std::string(argv[2]) == "alarm-command") {
        if (choice->kind == board::BoardKind::io_ports) {
            // The probe's own thread reaches its ports: a child forked from it does too.
            std::printf("probe: own raw read 797 signal %d\n", signal_of_raw_read(syscalls, 797));
        }
        linux_platform::AlarmCommandRunner runner(
            {std::vector<std::string>(argv + 3, argv + argc), std::chrono::seconds(30)});
        alarm_command::AlarmEvent event;
        event.event = alarm_command::EventKind::test;
        runner.post(event);
        const bool idle = runner.wait_until_idle(std::chrono::seconds(60));
        runner.finish();
        std::printf("probe: alarm command %s, %llu succeeded\n", idle ? "ended" : "still running",
                    static_cast<unsigned long long>(runner.succeeded()));
    }
    return 0;
}
