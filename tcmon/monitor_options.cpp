// tcmon's options through start-up.
#include "tcmon/monitor_options.h"

#include <sys/stat.h>

#include <chrono>

#include "core/quoted_input.h"
#include "record/record_files.h"
#include "setup/setup_file.h"

namespace tcmon {

// The system's clock can be set back while tcmon runs, so a later call may give a smaller number:
// fit for naming a file, not for measuring time.
std::int64_t wall_clock_unix_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

program::ProgramOptions MonitorOptions::program_options() {
    program::ProgramOptions options = monitor_option_texts();
    options.read = [this](const std::vector<program::GivenOption>& given) { return read(given); };
    return options;
}

// What is wrong with a single option goes into refusal, what is wrong with a combination into
// together_refusal. After a refusal nothing is stored, so line_ and settings_ stay as they were.
program::OptionsReading MonitorOptions::read(const std::vector<program::GivenOption>& given) {
    program::OptionsReading reading;
    std::optional<CommandLineOptions> line = read_command_line_options(given, reading.refusal);
    if (!line) {
        return reading;
    }
    line_ = std::move(*line);
    // No file has been read yet: until after_drop the settings are the command line's alone.
    settings_ = merge_settings(line_, nullptr);
    if (line_.test_alarm && (line_.config_path.empty() || line_.check_only)) {
        reading.together_refusal = "--test-alarm needs --config=FILE, and goes without --check";
    }
    // With a set-up file, what it may give is checked once it is read.
    else if (line_.config_path.empty()) {
        if (auto refusal = settings_refusal(settings_, SettingsSource{})) {
            reading.together_refusal = std::move(*refusal);
        }
    }
    // With --config this and the next value are provisional, and after_drop sets them again from
    // the merged settings.
    reading.plan.headless = settings_.headless;
    reading.plan.has_work_without_terminal = settings_.has_work_without_terminal();
    reading.plan.only_shows_setup = settings_.check_only || settings_.test_alarm;
    // The closure holds this, so the options must not move before start-up has called it.
    reading.plan.after_drop = [this](std::string_view run_user, program::StartPlan& plan,
                                     std::string& setup_text, std::string& error) {
        return after_drop(run_user, plan, setup_text, error);
    };
    return reading;
}

bool MonitorOptions::after_drop(std::string_view run_user, program::StartPlan& plan,
                                std::string& setup_text, std::string& error) {
    run_user_ = std::string(run_user);
    if (!line_.config_path.empty()) {
        // Filled with the status of the file as it was opened, so the command is judged by the
        // file whose text was read.
        files::FileStatus opened;
        setup::SetupReading reading =
            setup::read_setup_file(*files_, line_.config_path, run_user, &opened);
        if (!reading.setup) {
            error = std::move(reading.refusal);
            return false;
        }
        // Judged before the merge, so a file refused here leaves settings_ as the command line
        // made them.
        if (auto refusal = alarm_command_refusal(reading.setup->monitor, opened, line_.config_path,
                                                 *path_facts_)) {
            error = std::move(*refusal);
            return false;
        }
        settings_ = merge_settings(line_, &*reading.setup);
        const SettingsSource source{record::shown_path(line_.config_path)};
        if (auto refusal = settings_refusal(settings_, source)) {
            error = std::move(*refusal);
            return false;
        }
        // The file may make the run headless, and give it files to keep writing.
        plan.headless = settings_.headless;
        plan.has_work_without_terminal = settings_.has_work_without_terminal();
    }
    // This step and --check both return ahead of open_run_files, so neither makes or locks a
    // record file.
    if (settings_.test_alarm) {
        return test_alarm(setup_text, error);
    }
    if (settings_.check_only) {
        setup_text = check_text(settings_);
        if (!settings_.alarm_command.empty()) {
            // The checks above passed: the command exists, may be run, and is trusted.
            setup_text.append("# alarm_command: found, runnable by " +
                              core::escaped_input(run_user.empty() ? "the run's user" : run_user) +
                              ", writable only by root or that user\n");
        }
        return true;
    }
    std::optional<RunFiles> opened =
        open_run_files(*files_, settings_, run_user, now_unix_ms(), error);
    if (!opened) {
        return false;
    }
    run_files_ = std::move(*opened);
    return true;
}

// Works on copies until the last step: each refusal returns before settings_ is assigned, so the
// run goes on as it was.
SetupReload MonitorOptions::reload() {
    SetupReload reload;
    if (line_.config_path.empty()) {
        return reload;
    }
    setup::SetupReading reading = setup::read_setup_file(*files_, line_.config_path, run_user_);
    if (!reading.setup) {
        reload.refusal = std::move(reading.refusal);
        return reload;
    }
    const RunSettings fresh = merge_settings(line_, &*reading.setup);
    // The settings a restart would check: the fresh ones, as the run would start with them.
    // Only the --type items against the modules matter here, and the running modules stay.
    RunSettings checked = fresh;
    // With 2 modules running and modules = 3 in the file, a --type item is checked against the 2.
    checked.module_count = settings_.module_count;
    if (auto refusal =
            settings_refusal(checked, SettingsSource{record::shown_path(line_.config_path)})) {
        reload.refusal = std::move(*refusal);
        return reload;
    }
    // The assignment is into the same object, so a reference from settings() sees the new values.
    settings_ = reloaded_settings(settings_, fresh, reload);
    return reload;
}

bool MonitorOptions::test_alarm(std::string& text, std::string& error) {
    if (settings_.alarm_command.empty()) {
        error = record::shown_path(line_.config_path) + " names no alarm_command to test";
        return false;
    }
    std::vector<std::string> lines;
    // An empty std::function throws when called, so one that was not set counts as a failure
    // instead.
    const bool succeeded = run_test_alarm && run_test_alarm(settings_, lines);
    for (const std::string& line : lines) {
        (succeeded ? text : error).append(line).append("\n");
    }
    if (succeeded) {
        text.append("alarm command " + core::escaped_input(settings_.alarm_command.front()) +
                    " ran and exited with status 0\n");
    } else if (!error.empty()) {
        // Each line was given a newline; the last one goes, so that error ends as the other
        // reasons do.
        error.pop_back();
    } else {
        error = "the alarm command did not succeed";
    }
    return succeeded;
}

std::optional<std::string> alarm_command_refusal(const setup::MonitorWideSetup& wide,
                                                 const files::FileStatus& opened,
                                                 std::string_view path,
                                                 alarm_command::PathFacts& facts) {
    if (!wide.alarm_command) {
        return std::nullopt;
    }
    // The status gives permission bits, so S_IFREG is added to make a whole mode. Of the command
    // only the first item, the program, is passed on to be judged, not its arguments.
    return alarm_command::setup_trust_refusal(
        {opened.owner, static_cast<mode_t>(S_IFREG | opened.permission_bits)},
        record::shown_path(path), wide.alarm_command->front(), facts);
}

}  // namespace tcmon
