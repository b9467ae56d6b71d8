// The options one program adds to the command line both programs share: each program reads its
// own, so that one program's option is an unknown argument to the other.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/port_gate.h"

namespace program {

class ProgramOptions {
  public:
    enum class Reading { not_mine, taken, refused };

    virtual ~ProgramOptions() = default;

    // Reads one argument: not_mine when it is none of this program's options; refused, with
    // error set to what is wrong (one line, or the lines an entry would have shown, without the
    // last newline), for a bad value or an option given twice.
    virtual Reading read_option(std::string_view argument, std::string& error) = 0;

    // Options that are each fine alone but not together: checked once every argument is read
    // (before --help and --version are looked at no further). False with error set to one line.
    virtual bool check_together(std::string& /*error*/) const { return true; }

    // The options as the usage's first line shows them, each like "[--log=FILE]".
    virtual std::vector<std::string_view> usage_options() const { return {}; }
    // Lines that explain the options' values, after the usage's BOARD lines, each ending in a
    // newline.
    virtual std::string usage_notes() const { return {}; }

    // Exit statuses of this program's own, as lines of --help's list, each ending in a newline.
    virtual std::string exit_status_notes() const { return {}; }

    // Whether the run goes without a terminal: nothing drawn, no key read. Start-up then has
    // no terminal step and takes the headless session in its place.
    virtual bool headless() const { return false; }

    // The ports the run asks for once every option is read; nullopt keeps the program's own.
    virtual std::optional<board::PortRange> ports_in_use() const { return std::nullopt; }

    // The name of the user the run goes on as, given by start-up once privilege is given up and
    // before open_named_files, so that a refusal can say as whom the file was opened.
    virtual void note_run_user(std::string_view /*user_name*/) {}

    // Opens or checks the files the options name. Start-up calls it after privilege is given
    // up, so that it runs as the user the run goes on as, and before the terminal. False with
    // error set to one line (without the program's name) when a file cannot be used.
    virtual bool open_named_files(std::string& /*error*/) { return true; }

    // Whether the run only shows its set-up: start-up then takes no port, gives up privilege,
    // and has show_setup give the text for standard output (exit 0), or false with error set to
    // one line (exit 1).
    virtual bool only_shows_setup() const { return false; }
    virtual bool show_setup(std::string& /*text*/, std::string& /*error*/) { return true; }

    // Whether the run has work to do without a terminal (a record to keep), so that losing the
    // terminal need not end it.
    virtual bool has_work_without_terminal() const { return false; }
};

// A program without options of its own.
class NoProgramOptions final : public ProgramOptions {
  public:
    Reading read_option(std::string_view, std::string&) override { return Reading::not_mine; }
};

}  // namespace program
