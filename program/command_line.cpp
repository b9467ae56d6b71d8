// The programs' command line.
#include "program/command_line.h"

#include "console/quoted_input.h"

namespace program {

CommandLine parse_command_line(const std::vector<std::string_view>& arguments) {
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
            return refuse("unknown argument " + console::quoted_input(argument));
        }
    }
    return line;
}

std::string usage_text(std::string_view program_name) {
    std::string name(program_name);
    return "Usage: " + name + " [--board=BOARD]\n" + "       " + name +
           " --help | --version\n"
           "BOARD: ports (the default: the board's I/O ports, through ioperm), devport (the\n"
           "       same through /dev/port), sim (the simulated board with a live demo), or\n"
           "       sim:SCENE (the simulated board with fixed values, e.g. sim:3=55032,din=on)\n";
}

}  // namespace program
