// Start-up shared by both programs.
#include "program/program_run.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "board/board_choice.h"
#include "core/error_stop.h"
#include "core/exit_codes.h"
#include "core/orderly_end.h"
#include "entry/key_poll.h"
#include "program/command_line.h"
#include "program/privilege_drop.h"
#include "program/standard_descriptors.h"
#include "program/version.h"

namespace program {

namespace {

StartResult early_exit(std::string_view program_name, int exit_code, EarlyExit::Stream stream,
                       std::string text) {
    return {nullptr, EarlyExit{exit_code, stream, std::move(text), std::string(program_name)}};
}

// A bad command line: why, and where to read more.
StartResult bad_command_line(std::string_view program_name, std::string_view reason) {
    std::string text(program_name);
    text.append(": ").append(reason).append("\n").append(try_help_line(program_name));
    return early_exit(program_name, core::exit_code::bad_command_line,
                      EarlyExit::Stream::standard_error, std::move(text));
}

// A start-up step that failed, with its one-line message.
StartResult failure(std::string_view program_name, std::string message) {
    message.append("\n");
    return early_exit(program_name, core::exit_code::failure, EarlyExit::Stream::standard_error,
                      std::move(message));
}

}  // namespace

ProgramRun::~ProgramRun() {
    if (end_ != nullptr && core::installed_error_stop() == end_.get()) {
        core::install_error_stop(nullptr);
        core::install_end_request_handler(nullptr);
    }
}

keys::KeyText ProgramRun::poll_key() {
    // The key poll ends every pass: the pass's redirected output goes out before the next.
    screen_->flush_output();
    return entry::poll_key(keys(), *end_);
}

StartResult start_program(std::string_view program_name,
                          const std::vector<std::string_view>& arguments,
                          const ProgramOptions& options, board::PortRange ports_in_use,
                          const StartupPlatform& platform) {
    // Standard input, output and error are used as the program was given them, with /dev/null
    // in place of a closed one, before anything else is opened.
    std::string error;
    if (!ensure_standard_descriptors(platform.port_syscalls, program_name, error)) {
        return failure(program_name, std::move(error));
    }

    // The command line, before anything is touched.
    const CommandLine line = parse_command_line(arguments, options);
    switch (line.action) {
        case CommandLine::Action::show_help:
            return early_exit(program_name, core::exit_code::normal,
                              EarlyExit::Stream::standard_output, help_text(program_name, options));
        case CommandLine::Action::show_version:
            return early_exit(
                program_name, core::exit_code::normal, EarlyExit::Stream::standard_output,
                std::string(program_name).append(" ").append(release_version).append("\n"));
        case CommandLine::Action::refuse:
            return bad_command_line(program_name, line.error);
        case CommandLine::Action::run:
            break;
    }
    const std::optional<board::BoardChoice> choice = board::parse_board_choice(line.board, error);
    if (!choice) {
        return bad_command_line(program_name, error);
    }

    StartPlan plan = line.plan;
    // The one step of the program's own after the drop, as the user the run goes on as, whom a
    // refusal names: the text of a run that only shows its set-up, or else the files opened.
    std::string setup_text;
    auto after_drop = [&] {
        if (plan.after_drop &&
            !plan.after_drop(run_user_name(platform.port_syscalls), plan, setup_text, error)) {
            error = std::string(program_name).append(": ").append(error);
            return false;
        }
        return true;
    };

    // A run that only shows its set-up reads its files as the user it would go on as, and
    // touches no port.
    if (plan.only_shows_setup) {
        if (!program::drop_privileges(platform.port_syscalls, program_name, error) ||
            !after_drop()) {
            return failure(program_name, std::move(error));
        }
        return early_exit(program_name, core::exit_code::normal, EarlyExit::Stream::standard_output,
                          std::move(setup_text));
    }

    // The board, with exactly its ports (a comedi device: opened, with no ports at all).
    std::unique_ptr<board::BoardAccess> board = board::open_board(
        *choice, program_name, plan.ports_in_use.value_or(ports_in_use), platform.port_syscalls,
        platform.monotonic_clock, error, platform.comedi_layer, platform.iio_layer);
    if (!board) {
        return failure(program_name, std::move(error));
    }

    // No privilege beyond the ports or device just taken, before the terminal or any file is
    // opened. On failure the board is closed again.
    if (!program::drop_privileges(platform.port_syscalls, program_name, error)) {
        return failure(program_name, std::move(error));
    }

    // The files the options name.
    if (!after_drop()) {
        return failure(program_name, std::move(error));
    }

    // The terminal, last: every refusal above leaves it as it was. A headless run has none.
    TerminalFactory& factory = plan.headless && platform.headless_factory != nullptr
                                   ? *platform.headless_factory
                                   : platform.terminal_factory;
    auto run = std::unique_ptr<ProgramRun>(new ProgramRun);
    run->board_ = std::move(board);
    run->terminal_ = factory.start(run->cells_, platform.monotonic_clock, error);
    if (!run->terminal_) {
        return failure(program_name, std::string(program_name).append(": ").append(error));
    }
    run->screen_ =
        std::make_unique<screen::ScreenWriter>(run->cells_, run->view(), run->terminal_->output());
    core::set_work_without_terminal(plan.has_work_without_terminal);
    run->end_ = std::make_unique<console::ProgramEnd>(
        program_name, *run->screen_, run->keys(), run->terminal_->process(),
        run->terminal_->final_wait(), platform.monotonic_clock);
    core::install_error_stop(run->end_.get());
    core::install_end_request_handler(run->end_.get());
    platform.apply_real_arithmetic_settings();
    return {std::move(run), {}};
}

StartResult start_program(std::string_view program_name,
                          const std::vector<std::string_view>& arguments,
                          board::PortRange ports_in_use, const StartupPlatform& platform) {
    return start_program(program_name, arguments, ProgramOptions{}, ports_in_use, platform);
}

std::vector<std::string_view> arguments_after_name(int argc, char** argv) {
    if (argc < 1) {
        return {};
    }
    return std::vector<std::string_view>(argv + 1, argv + argc);
}

}  // namespace program
