// tcmon's options through start-up.
#include "tcmon/monitor_options.h"

#include "setup/setup_file.h"

namespace tcmon {

program::ProgramOptions MonitorOptions::program_options() {
    program::ProgramOptions options = monitor_option_texts();
    options.read = [this](const std::vector<program::GivenOption>& given) { return read(given); };
    return options;
}

program::OptionsReading MonitorOptions::read(const std::vector<program::GivenOption>& given) {
    program::OptionsReading reading;
    std::optional<CommandLineOptions> line = read_command_line_options(given, reading.refusal);
    if (!line) {
        return reading;
    }
    line_ = std::move(*line);
    settings_ = merge_settings(line_, nullptr);
    // With a set-up file, what it may give is checked once it is read.
    if (line_.config_path.empty()) {
        if (auto refusal = settings_refusal(settings_, SettingsSource{})) {
            reading.together_refusal = std::move(*refusal);
        }
    }
    reading.plan.headless = settings_.headless;
    reading.plan.has_work_without_terminal = settings_.has_work_without_terminal();
    reading.plan.only_shows_setup = settings_.check_only;
    reading.plan.after_drop = [this](std::string_view run_user, program::StartPlan& plan,
                                     std::string& setup_text, std::string& error) {
        return after_drop(run_user, plan, setup_text, error);
    };
    return reading;
}

bool MonitorOptions::after_drop(std::string_view run_user, program::StartPlan& plan,
                                std::string& setup_text, std::string& error) {
    if (!line_.config_path.empty()) {
        setup::SetupReading reading = setup::read_setup_file(*files_, line_.config_path, run_user);
        if (!reading.setup) {
            error = std::move(reading.refusal);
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
    if (settings_.check_only) {
        setup_text = check_text(settings_);
        return true;
    }
    std::optional<RunFiles> opened = open_run_files(*files_, settings_, run_user, error);
    if (!opened) {
        return false;
    }
    run_files_ = std::move(*opened);
    return true;
}

}  // namespace tcmon
