// tcmon's options through start-up: the command line read into its value, laid over the set-up
// file once start-up has given up privilege, checked, and the record's files opened, through the
// file system main hands down.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alarm_command/command_trust.h"
#include "files/file_system.h"
#include "platform/linux/linux_path_facts.h"
#include "program/program_options.h"
#include "tcmon/command_line_options.h"
#include "tcmon/run_files.h"
#include "tcmon/run_settings.h"

namespace tcmon {

// Now, in milliseconds since 1970 UTC.
std::int64_t wall_clock_unix_ms();

class MonitorOptions {
  public:
    // files and path_facts (what an alarm command's trust is judged by) must outlive these
    // options.
    explicit MonitorOptions(files::FileSystem& files, alarm_command::PathFacts& path_facts =
                                                          linux_platform::linux_path_facts())
        : files_(&files), path_facts_(&path_facts) {}

    // Runs the alarm command once for --test-alarm (set by the run's assembly): true when it
    // succeeded; lines says what happened.
    std::function<bool(const RunSettings&, std::vector<std::string>& lines)> run_test_alarm;

    // tcmon's part of the command line, read into these options, which must outlive start-up
    // and stay where they are until it is done.
    program::ProgramOptions program_options();

    // The run's settings: those of the command line once it is read, merged with the set-up
    // file once start-up's step after the privilege drop has read it.
    const RunSettings& settings() const { return settings_; }
    // The record's files, opened by that step.
    RunFiles& files() { return run_files_; }

    // What start-up does with these options, apart: the command line read (the plan, or why
    // not), and the step after the privilege drop.
    program::OptionsReading read(const std::vector<program::GivenOption>& given);
    bool after_drop(std::string_view run_user, program::StartPlan& plan, std::string& setup_text,
                    std::string& error);

    // A headless run's SIGHUP: reads the set-up file again as the run's user and lays the
    // command line over it as at start. A file that reads and checks is taken (see
    // reloaded_settings) into settings(), in place; one that does not changes nothing. Without
    // --config nothing is read.
    SetupReload reload();

    // The time of day in milliseconds since 1970 UTC, for the name of a log moved aside.
    std::int64_t (*now_unix_ms)() = &wall_clock_unix_ms;

  private:
    // --test-alarm's step: the command once, its lines in text or error.
    bool test_alarm(std::string& text, std::string& error);

    files::FileSystem* files_;
    alarm_command::PathFacts* path_facts_;
    CommandLineOptions line_;
    RunSettings settings_;
    RunFiles run_files_;
    std::string run_user_;
};

// Why a set-up file that names an alarm command is not to be trusted with it (the file, as
// opened, and the command with each folder above it), or nullopt; nullopt too when it names
// none. For the start and for each reload of the file.
std::optional<std::string> alarm_command_refusal(const setup::MonitorWideSetup& wide,
                                                 const files::FileStatus& opened,
                                                 std::string_view path,
                                                 alarm_command::PathFacts& facts);

}  // namespace tcmon
