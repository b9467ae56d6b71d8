// The programs' command line.
#include "program/command_line.h"

#include <algorithm>
#include <string>

#include "core/exit_codes.h"
#include "core/quoted_input.h"

namespace program {

namespace {

constexpr std::size_t usage_width = 80;

// Kept apart from the program's own options; the loop below recognises it by its address, so known
// must point at this very object.
constexpr OptionForm board_option{"--board", "--board=BOARD"};

}  // namespace

// Works in two stages: the loop splits the arguments into names and values and stops at the first
// fault, then options.read judges the values gathered up to there. Only after both is it settled
// which refusal, if any, is given.
CommandLine parse_command_line(const std::vector<std::string_view>& arguments,
                               const ProgramOptions& options) {
    CommandLine line;
    // The options before the first argument refused on its own, whose values the program reads:
    // a bad value among them comes first.
    std::vector<GivenOption> given;
    // Empty means no fault so far; setting it ends the loop, so it holds at most one reason.
    std::string fault;
    std::vector<std::string_view> seen;
    for (std::size_t at = 0; at < arguments.size() && fault.empty(); ++at) {
        const std::string_view argument = arguments[at];
        if (argument == "--help" || argument == "-h") {
            // Set without a condition, while --version gives way below, so help wins in either
            // order. The loop goes on, so a later unknown argument still turns the request into a
            // refusal.
            line.action = CommandLine::Action::show_help;
            continue;
        }
        if (argument == "--version") {
            if (line.action != CommandLine::Action::show_help) {
                line.action = CommandLine::Action::show_version;
            }
            continue;
        }
        // Splits at the first equals sign only: "--value==x" gives the value "=x". Without one,
        // equals is npos and substr takes the whole argument as the name.
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const OptionForm* known = nullptr;
        if (name == board_option.name) {
            known = &board_option;
        } else if (name.starts_with("--")) {
            // Asked only for names with two dashes, so "-a" or a bare "sim" stays unknown. The
            // pointer taken from found leads into options.options, which must not change during
            // the loop.
            const auto found =
                std::find_if(options.options.begin(), options.options.end(),
                             [name](const OptionForm& form) { return form.name == name; });
            known = found == options.options.end() ? nullptr : &*found;
        }
        if (known == nullptr) {
            fault = "unknown argument " + core::quoted_input(argument);
            break;
        }
        std::string_view value;
        if (!known->takes_value()) {
            // Even an empty value is refused here: "--a=" fails just as "--a=1" does.
            if (equals != argument.npos) {
                fault = std::string(name) + " takes no value";
                break;
            }
        } else if (equals != argument.npos) {
            value = argument.substr(equals + 1);
        } else if (at + 1 < arguments.size()) {
            // Takes the next argument whatever it looks like and steps past it, so "--value --a"
            // gives the value "--a" and no option --a.
            value = arguments[++at];
        } else {
            fault = std::string(name) + " needs a value: " + std::string(known->value_form);
            break;
        }
        // Each option given twice is refused, so that neither value is silently lost.
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            fault = std::string(name) + " given more than once";
            break;
        }
        // The test for repeats comes after the value is taken, so "--board=sim --board" is refused
        // for its missing value, not as given twice.
        seen.push_back(name);
        if (known == &board_option) {
            // Reached by "--board=" and by an empty next argument. For the program's own options
            // an empty value is passed on for options.read to judge.
            if (value.empty()) {
                fault = "--board needs a value";
                break;
            }
            line.board = std::string(value);
        } else {
            given.push_back({known->name, value});
        }
    }
    OptionsReading reading;
    // A program without options of its own leaves read unset, and the empty reading then refuses
    // nothing. Where it is set, it runs even after a fault or a request for help.
    if (options.read) {
        reading = options.read(given);
    }
    // Overwrites whatever action the loop chose, help included.
    auto refuse = [&line](std::string reason) {
        line.action = CommandLine::Action::refuse;
        line.error = std::move(reason);
        return line;
    };
    // Must come before the fault: every option in given stood ahead of the argument that stopped
    // the loop. With "--value=bad --c" the bad value is therefore the reason given.
    if (!reading.refusal.empty()) {
        return refuse(std::move(reading.refusal));
    }
    if (!fault.empty()) {
        return refuse(std::move(fault));
    }
    // Help and the version are shown whatever the options, unchecked together.
    if (line.action == CommandLine::Action::run && !reading.together_refusal.empty()) {
        return refuse(std::move(reading.together_refusal));
    }
    line.plan = std::move(reading.plan);
    return line;
}

CommandLine parse_command_line(const std::vector<std::string_view>& arguments) {
    return parse_command_line(arguments, ProgramOptions{});
}

std::string usage_text(std::string_view program_name, const ProgramOptions& options) {
    const std::string name(program_name);
    std::string text = "Usage: " + name + " [--board=BOARD]";
    // The options follow on the same line while they fit, then on lines of their own under the
    // first.
    const std::size_t indent = 8 + name.size();
    // Where the current line begins in text; the difference to text.size() is the line's length.
    std::size_t line_start = 0;
    for (std::string_view option : options.usage_options) {
        // The 1 is the space before the option, and a line of exactly 80 characters still fits. An
        // option too long for any line is moved to its own line uncut.
        if (text.size() - line_start + 1 + option.size() > usage_width) {
            text.append("\n");
            line_start = text.size();
            // One short of the indent, because the append below adds a space. For "tcmon" that is
            // 12 spaces and 1, which puts the option right under "[--board".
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
    text.append(options.usage_notes);
    return text;
}

// The numbers are taken from core::exit_code, so the text follows if a code changes; only the
// wording beside them is kept by hand.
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
           options.exit_status_notes + "       " + std::to_string(core::exit_code::signal_base) +
           "+N ended by signal N (SIGTERM, SIGHUP, SIGPIPE, ...)\n";
}

std::string try_help_line(std::string_view program_name) {
    return "Try '" + std::string(program_name) + " --help' for more information.\n";
}

}  // namespace program
