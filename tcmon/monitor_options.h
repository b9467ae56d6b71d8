// tcmon's options through start-up: the command line read into its value, laid over the set-up
// file once start-up has given up privilege, checked, and the record's files opened, through the
// file system main hands down.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "program/program_options.h"
#include "tcmon/command_line_options.h"
#include "tcmon/run_files.h"
#include "tcmon/run_settings.h"

namespace tcmon {

class MonitorOptions {
  public:
    // files must outlive these options.
    explicit MonitorOptions(files::FileSystem& files) : files_(&files) {}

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

  private:
    files::FileSystem* files_;
    CommandLineOptions line_;
    RunSettings settings_;
    RunFiles run_files_;
};

}  // namespace tcmon
