// The programs' command line: PROGRAM [--board=BOARD] | --help | --version.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace program {

struct CommandLine {
    enum class Action { run, show_help, show_version, refuse };
    Action action = Action::run;
    std::string board = "ports";  // the value of --board, checked by the board code
    std::string error;            // one line saying what is wrong, for Action::refuse
};

CommandLine parse_command_line(const std::vector<std::string_view>& arguments);

// The usage lines for program_name, each ending in a newline.
std::string usage_text(std::string_view program_name);

}  // namespace program
