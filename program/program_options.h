// What a program adds to the command line both programs share, and what start-up learns of its
// run once the options are read: each program names its own options, so that one program's
// option is an unknown argument to the other.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/port_gate.h"

namespace program {

// One option of a program's own, by its whole name ("--log"), and how its value is written
// ("--log=FILE"), empty for an option that takes none.
struct OptionForm {
    std::string_view name;
    std::string_view value_form;
    bool takes_value() const { return !value_form.empty(); }
};

// One option as the command line gave it: its name as in its OptionForm and its value ("" for
// an option that takes none). Points into the arguments.
struct GivenOption {
    std::string_view name;
    std::string_view value;
};

struct StartPlan;

// The step start-up takes after the privilege drop and before the terminal, as the user the run
// goes on as (run_user names that user, for a refusal that says as whom a file was opened):
// opens or checks the files the options name, or, for a run that only shows its set-up, gives
// that text. A file it reads (a set-up file) may settle what plan says of a run without a
// terminal. False with error set to one line (without the program's name) when a file cannot be
// used.
using AfterDropStep = std::function<bool(std::string_view run_user, StartPlan& plan,
                                         std::string& setup_text, std::string& error)>;

// What start-up needs of a run once its options are read.
struct StartPlan {
    // No terminal: nothing drawn, no key read; start-up takes the headless session in its place.
    bool headless = false;
    // The ports the run asks for; nullopt keeps the program's own.
    std::optional<board::PortRange> ports_in_use;
    // The run only shows its set-up: start-up takes no port, gives up privilege, and has the
    // step give the text for standard output (exit 0), or one line of refusal (exit 1).
    bool only_shows_setup = false;
    // Work to do without a terminal (a record to keep), so that losing the terminal need not
    // end the run.
    bool has_work_without_terminal = false;
    AfterDropStep after_drop;  // none: nothing to open
};

// The program's options read: the plan, or what is wrong. A bad value is refused at once; a
// refusal of options that are each fine alone but not together only for a run (--help and
// --version are shown whatever they are). Each refusal one line, or the lines an entry would
// have shown, without the last newline.
struct OptionsReading {
    StartPlan plan;
    std::string refusal;
    std::string together_refusal;
};

// A program's own part of the command line.
struct ProgramOptions {
    std::vector<OptionForm> options;
    // The options as the usage's first line shows them, each like "[--log=FILE]".
    std::vector<std::string_view> usage_options;
    // Lines that explain the options' values, after the usage's BOARD lines, each ending in a
    // newline.
    std::string usage_notes;
    // Exit statuses of this program's own, as lines of --help's list, each ending in a newline.
    std::string exit_status_notes;
    // Reads the options given, in the order given, each at most once; none: a program without
    // options of its own.
    std::function<OptionsReading(const std::vector<GivenOption>&)> read;
};

}  // namespace program
