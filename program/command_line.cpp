// The programs' command line.
#include "program/command_line.h"

#include <string>

#include "core/exit_codes.h"
#include "core/quoted_input.h"

namespace program {

namespace {

constexpr std::size_t usage_width = 80;

}  // namespace

CommandLine parse_command_line(const std::vector<std::string_view>& arguments,
                               ProgramOptions& options) {
    CommandLine line;
    auto refuse = [&line](std::string reason) {
        line.action = CommandLine::Action::refuse;
        line.error = std::move(reason);
        return line;
    };
    bool board_given = false;
    for (std::string_view argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            line.action = CommandLine::Action::show_help;
        } else if (argument == "--version") {
            if (line.action != CommandLine::Action::show_help) {
                line.action = CommandLine::Action::show_version;
            }
        } else if (argument.starts_with("--board=")) {
            if (board_given) {
                return refuse("--board given more than once");
            }
            board_given = true;
            line.board = std::string(argument.substr(8));
            if (line.board.empty()) {
                return refuse("--board needs a value");
            }
        } else if (argument == "--board") {
            return refuse("--board needs a value: --board=BOARD");
        } else {
            std::string error;
            switch (options.read_option(argument, error)) {
                case ProgramOptions::Reading::taken:
                    break;
                case ProgramOptions::Reading::refused:
                    return refuse(std::move(error));
                case ProgramOptions::Reading::not_mine:
                    return refuse("unknown argument " + core::quoted_input(argument));
            }
        }
    }
    if (line.action == CommandLine::Action::run) {
        std::string error;
        if (!options.check_together(error)) {
            return refuse(std::move(error));
        }
    }
    return line;
}

CommandLine parse_command_line(const std::vector<std::string_view>& arguments) {
    NoProgramOptions none;
    return parse_command_line(arguments, none);
}

std::string usage_text(std::string_view program_name, const ProgramOptions& options) {
    const std::string name(program_name);
    std::string text = "Usage: " + name + " [--board=BOARD]";
    // The options follow on the same line while they fit, then on lines of their own under the
    // first.
    const std::size_t indent = 8 + name.size();
    std::size_t line_start = 0;
    for (std::string_view option : options.usage_options()) {
        if (text.size() - line_start + 1 + option.size() > usage_width) {
            text.append("\n");
            line_start = text.size();
            text.append(indent - 1, ' ');
        }
        text.append(" ").append(option);
    }
    text.append("\n       " + name + " --help | --version\n");
    text.append(
        "BOARD: ports (the default: the board's I/O ports, through ioperm), devport (the\n"
        "       same through /dev/port), sim (the simulated board with a live demo),\n"
        "       sim:SCENE (the simulated board with fixed values, as sim:3=55032,din=on),\n"
        "       comedi[:DEVICE] (a board behind the kernel's comedi driver, at\n"
        "       /dev/comedi0 unless DEVICE names another), or iio:DEVICE[+DEVICE...]\n"
        "       (converters behind the kernel's IIO framework, each DEVICE by its sysfs\n"
        "       name as iio:device0, or by its driver's name as ads1015, the Nth of that\n"
        "       name as ads1015@N)\n");
    text.append(options.usage_notes());
    return text;
}

std::string usage_text(std::string_view program_name) {
    return usage_text(program_name, NoProgramOptions{});
}

std::string help_text(std::string_view program_name, const ProgramOptions& options) {
    return usage_text(program_name, options) +
           "Exit status: " + std::to_string(core::exit_code::normal) +
           " the program's own end (or the end of redirected input),\n"
           "       " +
           std::to_string(core::exit_code::failure) +
           " a failure (start-up, an error stop, a failed write of output),\n"
           "       " +
           std::to_string(core::exit_code::bad_command_line) + " a bad command line, " +
           std::to_string(core::exit_code::break_stop) + " the break stop (*Break*),\n" +
           options.exit_status_notes() + "       " + std::to_string(core::exit_code::signal_base) +
           "+N ended by signal N (SIGTERM, SIGHUP, SIGPIPE, ...)\n";
}

}  // namespace program
