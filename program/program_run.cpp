// Start-up shared by both programs.
#include "program/program_run.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board_choice.h"
#include "board/linux_port_syscalls.h"
#include "console/command_line.h"
#include "console/error_stop.h"
#include "console/key_poll.h"
#include "console/real_arithmetic.h"
#include "console/terminal/terminal_platform.h"

namespace program {

namespace {
[[noreturn]] void refuse(std::string_view program_name, const std::string& reason) {
    std::fprintf(stderr, "%.*s: %s\n%s", static_cast<int>(program_name.size()), program_name.data(),
                 reason.c_str(), console::usage_text(program_name).c_str());
    std::exit(2);
}
}  // namespace

ProgramRun::~ProgramRun() = default;

console::KeyboardQueue& ProgramRun::keyboard() {
    return platform_->keyboard();
}
console::StandardStreams& ProgramRun::streams() {
    return platform_->streams();
}
console::Clock& ProgramRun::clock() {
    return platform_->clock();
}
console::ViewHooks& ProgramRun::view() {
    return platform_->view();
}

console::KeyText ProgramRun::poll_key() {
    return console::poll_key(keyboard(), streams(), view(), *end_);
}

std::unique_ptr<ProgramRun> start_program(std::string_view program_name, int argc, char** argv,
                                          board::PortRange ports_in_use) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    console::CommandLine line = console::parse_command_line(arguments);
    switch (line.action) {
        case console::CommandLine::Action::show_help:
            std::fputs(console::usage_text(program_name).c_str(), stdout);
            std::exit(0);
        case console::CommandLine::Action::show_version:
            std::printf("%.*s %s\n", static_cast<int>(program_name.size()), program_name.data(),
                        TCMON_VERSION);
            std::exit(0);
        case console::CommandLine::Action::refuse:
            refuse(program_name, line.error);
        case console::CommandLine::Action::run:
            break;
    }
    std::string error;
    std::optional<board::BoardChoice> choice = board::parse_board_choice(line.board, error);
    if (!choice) {
        refuse(program_name, error);
    }

    static board::LinuxPortSyscalls system_calls;
    auto run = std::unique_ptr<ProgramRun>(new ProgramRun);
    run->board_ = board::open_board(*choice, program_name, ports_in_use, system_calls, error);
    if (!run->board_) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    run->platform_ = console::terminal::TerminalPlatform::start(run->cells_, error);
    if (!run->platform_) {
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program_name.size()),
                     program_name.data(), error.c_str());
        std::exit(1);
    }
    run->screen_ =
        std::make_unique<console::ScreenWriter>(run->cells_, run->streams(), run->view());
    run->end_ = std::make_unique<console::ProgramEnd>(program_name, *run->screen_, run->keyboard(),
                                                      run->streams(), run->platform_->process());
    console::install_error_stop(run->end_.get());
    console::apply_real_arithmetic_settings();
    return run;
}

}  // namespace program
