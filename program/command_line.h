// The programs' command line: PROGRAM [--board=BOARD] [OPTION...] | --help | --version, the
// options being the program's own. An option with a value takes it as --log=FILE or as
// --log FILE; only an option's whole name is known.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "program/program_options.h"

namespace program {

struct CommandLine {
    enum class Action { run, show_help, show_version, refuse };
    Action action = Action::run;
    std::string board = "ports";  // the value of --board, checked by the board code
    std::string error;            // what is wrong, for Action::refuse
    StartPlan plan;               // what the program's options ask of start-up, for Action::run
};

// Reads every argument; those that are neither --board, --help (-h) nor --version go to the
// program's options, which read their values. The first refusal in the order of the arguments
// is the one given: an unknown argument, an option given twice, a missing value or a bad one.
CommandLine parse_command_line(const std::vector<std::string_view>& arguments,
                               const ProgramOptions& options);
// The same for a program without options of its own.
CommandLine parse_command_line(const std::vector<std::string_view>& arguments);

// The usage lines for program_name and its options, each ending in a newline and none longer
// than 80 characters unless an option's own text is.
std::string usage_text(std::string_view program_name, const ProgramOptions& options);

// --help's text: the usage lines, then what each exit status means.
std::string help_text(std::string_view program_name, const ProgramOptions& options);

// What follows the one line of a refused command line.
std::string try_help_line(std::string_view program_name);

}  // namespace program
