// The settings of one run.
#include "tcmon/run_settings.h"

#include "core/quoted_input.h"
#include "program/version.h"
#include "setup/monitor_name.h"

namespace tcmon {

namespace {

// The metrics file's own name without its .prom ending: two files in one folder never share it.
std::string_view name_from_metrics_path(std::string_view path) {
    // Takes what follows the last slash, or the whole path when it has none: "/srv/oven.prom"
    // gives "oven". The result is a view into path, so the caller's text must outlive it.
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == path.npos ? path : path.substr(slash + 1);
    if (name.ends_with(".prom")) {
        name.remove_suffix(5);
    }
    return name;
}

// The modules 0 to count - 1 in words: "0", "0 or 1", "0 to 3".
std::string modules_read(int count) {
    if (count == 1) {
        return "0";
    }
    // Expects a count of at least 1: the last module is count - 1, so a count of 4 reads "0 to 3".
    return std::string(count == 2 ? "0 or " : "0 to ") + std::to_string(count - 1);
}

}  // namespace

// The command line goes in first, then the file fills only what the line left open, so an option
// given by hand wins over the file.
RunSettings merge_settings(const CommandLineOptions& line, const setup::SetupFile* file) {
    RunSettings settings;
    settings.types = line.types;
    settings.conversion = line.conversion.value_or(ConversionMode::table);
    settings.log_path = line.log_path;
    settings.metrics_path = line.metrics_path;
    settings.given_monitor_name = line.named_monitor;
    settings.metrics_interval_s = line.metrics_interval_s;
    settings.config_path = line.config_path;
    settings.headless = line.headless;
    settings.pass_count = line.pass_count;
    settings.interval_s = line.interval_s;
    settings.type_item_of_module = line.type_item_of_module;
    settings.type_item_module = line.type_item_module;
    settings.pass_output = line.pass_output;
    settings.check_only = line.check_only;
    settings.test_alarm = line.test_alarm;
    // Without a file the module count, the set-ups and the alarm command keep the values
    // RunSettings itself starts with.
    if (file == nullptr) {
        return settings;
    }
    const setup::MonitorWideSetup& wide = file->monitor;
    // The test asks the line's own optional, because settings.conversion already holds the table
    // default and can no longer tell a given mode from a missing one.
    if (!line.conversion && wide.conversion) {
        settings.conversion = *wide.conversion;
    }
    if (line.log_path.empty() && wide.log) {
        settings.log_path = *wide.log;
    }
    if (line.metrics_path.empty() && wide.metrics) {
        settings.metrics_path = *wide.metrics;
    }
    if (line.named_monitor.empty() && wide.name) {
        settings.given_monitor_name = *wide.name;
    }
    if (!line.metrics_interval_s && wide.metrics_interval_s) {
        settings.metrics_interval_s = wide.metrics_interval_s;
    }
    // --headless has no "not headless" form: the file's headless = false gives way to it.
    settings.headless = line.headless || wide.headless.value_or(false);
    if (!line.pass_count && wide.count) {
        // The file's count is signed and the run's is not: a negative count would wrap to a huge
        // one here, so it has to be ruled out before the merge.
        settings.pass_count = static_cast<std::uint64_t>(*wide.count);
    }
    if (!line.interval_s && wide.interval_s) {
        settings.interval_s = wide.interval_s;
    }
    settings.module_count = wide.modules.value_or(physics::default_module_count);
    settings.module_setups = file->module_setups;
    // An output of none on the line counts as not given, so the file's choice then stands.
    if (line.pass_output == record::PassOutput::none && wide.output) {
        settings.pass_output = *wide.output;
    }
    settings.alarm_command = wide.alarm_command.value_or(std::vector<std::string>{});
    settings.alarm_command_timeout =
        std::chrono::seconds(wide.alarm_command_timeout_s.value_or(30));
    // Goes through the largest module count, not the run's own, so every slot of the arrays is
    // filled. Thermocouples count from 1 and the arrays from 0: thermocouple 3 of module 1 is at
    // [1][2].
    for (int module = 0; module < largest_module_count; ++module) {
        for (int tc_number = 1; tc_number <= thermocouples_per_module; ++tc_number) {
            const setup::ThermocoupleSetup& from_file = file->thermocouples[module][tc_number - 1];
            // Decided for each thermocouple: a type given on the line for one does not hide the
            // file's types for the others.
            if (from_file.type && !line.types_given[module][tc_number - 1]) {
                settings.types.set_thermocouple(module, tc_number, *from_file.type);
            }
            // This copies the file's type too, even where the line's type won. The type in force
            // is therefore the one in settings.types, not the one in this entry.
            settings.thermocouples[module][tc_number - 1] = from_file;
        }
    }
    return settings;
}

std::string SettingsSource::setting(std::string_view key) const {
    return (from_file() ? "" : "--") + std::string(key);
}

std::string SettingsSource::setting_with_value(std::string_view key, std::string_view value) const {
    return from_file() ? std::string(key) : "--" + std::string(key) + "=" + std::string(value);
}

// Judges the merged settings and returns the first refusal it meets, or nullopt when they fit
// together. The source only shapes the wording, so a setting is named as the user wrote it.
std::optional<std::string> settings_refusal(const RunSettings& settings,
                                            const SettingsSource& source) {
    auto refuse = [&source](std::string why) {
        return source.from_file() ? source.shown_file + ": " + why : why;
    };
    // A --type item is the command line's: its refusal names no file.
    if (!settings.type_item_of_module.empty() &&
        settings.type_item_module >= settings.module_count) {
        // The item can be judged only after the merge, since the file may set the module count.
        // With 2 modules, an item for module 2 is told "module must be 0 or 1".
        return "bad --type item " + core::quoted_input(settings.type_item_of_module) +
               ": module must be " + modules_read(settings.module_count);
    }
    const bool outputs = settings.pass_output != record::PassOutput::none;
    if (settings.headless && settings.log_path.empty() && settings.metrics_path.empty() &&
        !outputs) {
        return refuse(source.setting("headless") +
                      " needs something to write to: " + source.setting("log") + ", " +
                      source.setting("metrics") + " or " + source.setting("output"));
    }
    if (outputs && !settings.headless) {
        return refuse(source.setting("output") + " needs " + source.setting("headless") +
                      ": the screen run shows its passes on the screen");
    }
    // A name is of use only with a metrics file, so one given alone is refused. Past this block
    // the metrics path is known to be non-empty.
    if (settings.metrics_path.empty()) {
        if (!settings.given_monitor_name.empty()) {
            return refuse(source.setting("name") + " names the monitor in the metrics: give " +
                          source.setting_with_value("metrics", "FILE") + " too");
        }
        return std::nullopt;
    }
    // A path ending in '/' names a folder, which opening the metrics file refuses as it does
    // without a monitor name.
    if (settings.given_monitor_name.empty() && !settings.metrics_path.ends_with('/') &&
        !setup::is_monitor_name(settings.monitor_name())) {
        return refuse("the metrics file name " + core::quoted_input(settings.monitor_name()) +
                      " is no monitor name (" + setup::monitor_name_form() + "): give one with " +
                      source.setting_with_value("name", "NAME"));
    }
    return std::nullopt;
}

// A given name comes first, then the one taken from the metrics path, which is a view into
// metrics_path and must not be kept across a change of it.
std::string_view RunSettings::monitor_name() const {
    if (!given_monitor_name.empty()) {
        return given_monitor_name;
    }
    if (metrics_path.empty()) {
        return {};
    }
    return name_from_metrics_path(metrics_path);
}

setup::RunSetup RunSettings::run_setup() const {
    setup::RunSetup run;
    run.conversion = conversion;
    run.modules = module_count;
    run.module_setups = module_setups;
    for (int module = 0; module < largest_module_count; ++module) {
        for (int tc_number = 1; tc_number <= thermocouples_per_module; ++tc_number) {
            // The whole entry is copied before its type is replaced by the one in force; the other
            // way round, the file's type would overwrite the line's.
            run.thermocouples[module][tc_number - 1] = thermocouples[module][tc_number - 1];
            run.thermocouples[module][tc_number - 1].type =
                types.of_thermocouple(module, tc_number);
        }
    }
    return run;
}

// Null means that no thermocouple has a correction, a limit or is switched off; a name or a type
// alone does not count. Otherwise the pointer is to the member itself, so it shows later changes
// to these settings and lives only as long as they do.
const setup::ThermocoupleSetups* RunSettings::thermocouple_setups() const {
    for (const auto& module : thermocouples) {
        for (const setup::ThermocoupleSetup& tc : module) {
            if (tc.has_correction() || tc.has_limits() || !tc.enabled) {
                return &thermocouples;
            }
        }
    }
    return nullptr;
}

record::RecordLabels RunSettings::record_labels() const {
    record::RecordLabels labels;
    for (int module = 0; module < largest_module_count; ++module) {
        for (int tc_number = 1; tc_number <= thermocouples_per_module; ++tc_number) {
            labels.types[module][tc_number - 1] = types.of_thermocouple(module, tc_number);
            labels.conversions[module][tc_number - 1] =
                conversion_name(conversion_settings().of_thermocouple(module, tc_number));
            const setup::ThermocoupleSetup& tc = thermocouples[module][tc_number - 1];
            labels.names[module][tc_number - 1] = tc.name;
            labels.low_c[module][tc_number - 1] = tc.low_c;
            labels.high_c[module][tc_number - 1] = tc.high_c;
            labels.severities[module][tc_number - 1] = tc.severity;
        }
    }
    labels.conversion = conversion_name(conversion);
    labels.monitor = monitor_name();
    labels.version = program::release_version;
    // An interval of 0 in the labels stands for a run without one.
    labels.interval_s = interval_s.value_or(0);
    return labels;
}

// Puts the merged settings back into the shape of a set-up file, so what is printed is what the
// run would use, whichever source gave it.
std::string check_text(const RunSettings& settings) {
    setup::MonitorWideSetup wide;
    auto given = [](std::string_view value) {
        return value.empty() ? std::nullopt : std::optional<std::string>(value);
    };
    wide.log = given(settings.log_path);
    wide.metrics = given(settings.metrics_path);
    // Uses the name in force, so one derived from the metrics path appears as if it had been
    // given.
    wide.name = given(settings.monitor_name());
    wide.metrics_interval_s = settings.metrics_interval_s;
    wide.headless = settings.headless;
    if (settings.pass_output != record::PassOutput::none) {
        wide.output = settings.pass_output;
    }
    if (settings.pass_count) {
        wide.count = static_cast<std::int64_t>(*settings.pass_count);
    }
    wide.interval_s = settings.interval_s;
    if (!settings.alarm_command.empty()) {
        wide.alarm_command = settings.alarm_command;
        wide.alarm_command_timeout_s = settings.alarm_command_timeout.count();
    }
    return setup::check_text(wide, settings.run_setup());
}

RunSettings reloaded_settings(const RunSettings& running, const RunSettings& fresh,
                              SetupReload& reload) {
    // The name compared is the given one: a new metrics path that also changes the derived name is
    // listed as "metrics" alone.
    const std::pair<std::string_view, bool> restart_only[] = {
        {"modules", fresh.module_count != running.module_count},
        {"log", fresh.log_path != running.log_path},
        {"metrics", fresh.metrics_path != running.metrics_path},
        {"name", fresh.given_monitor_name != running.given_monitor_name},
        {"headless", fresh.headless != running.headless},
        {"output", fresh.pass_output != running.pass_output},
        {"count", fresh.pass_count != running.pass_count},
        // The command's runner is made at start, after its trust check.
        {"alarm_command", fresh.alarm_command != running.alarm_command},
        {"alarm_command_timeout_s", fresh.alarm_command_timeout != running.alarm_command_timeout},
    };
    for (auto [key, changed] : restart_only) {
        if (changed) {
            reload.not_taken.emplace_back(key);
        }
    }
    // Starts from the running settings, so a field not copied from fresh below keeps its value
    // until a restart.
    RunSettings taken = running;
    taken.types = fresh.types;
    taken.conversion = fresh.conversion;
    taken.thermocouples = fresh.thermocouples;
    taken.module_setups = fresh.module_setups;
    taken.interval_s = fresh.interval_s;
    reload.taken = true;
    // Compares the set-ups with the types in force, so a type edited in the file but overruled by
    // the command line is no change. The interval is not part of a set-up and needs its own
    // comparison.
    reload.setup_changed = taken.run_setup() != running.run_setup();
    reload.interval_changed = taken.interval_s != running.interval_s;
    return taken;
}

}  // namespace tcmon
