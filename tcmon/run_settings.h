// The settings of one run: the command line laid over the set-up file, checked once, and what
// the scan pass, the record and --check take of them.
//
// A new setting is a field here; as an option, a field of CommandLineOptions, its name in
// monitor_option_texts and its reading in read_command_line_options; as a set-up key, a field of
// setup::MonitorWideSetup, read in setup_file.cpp and written in check_text; then one line in
// merge_settings, and its rule, if it needs another setting, in settings_refusal.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/pass_output.h"
#include "record/pass_record.h"
#include "setup/setup_text.h"
#include "setup/thermocouple_setup.h"
#include "tcmon/command_line_options.h"
#include "tcmon/conversion_settings.h"

namespace tcmon {

struct RunSettings {
    ThermocoupleTypes types;  // every one K by default
    ConversionMode conversion = ConversionMode::table;
    std::string log_path;                     // empty: no record
    std::string metrics_path;                 // empty: no metrics file
    std::string given_monitor_name;           // --name, else the set-up file's name; empty: none
    std::string config_path;                  // empty: no set-up file
    bool headless = false;                    // no screen, no keys
    std::optional<std::uint64_t> pass_count;  // none: no end by count
    std::optional<std::int64_t> interval_s;   // from one pass's start to the next's; none: at once
    record::PassOutput pass_output = record::PassOutput::none;  // headless only
    bool check_only = false;
    bool test_alarm = false;  // --test-alarm: the alarm command once, no pass
    // The set-up file's alarm_command (empty: none) and alarm_command_timeout_s.
    std::vector<std::string> alarm_command;
    std::chrono::seconds alarm_command_timeout{30};
    // Each thermocouple's name, correction and limits, from the set-up file (its type as the
    // file and --type give it); the defaults without a file.
    setup::ThermocoupleSetups thermocouples{};
    // The installation: the modules read (0 to module_count - 1) and each one's amplifiers.
    int module_count = physics::default_module_count;
    setup::ModuleSetups module_setups{};
    // The first --type item naming a module beyond those read, and that module; empty: none.
    std::string type_item_of_module;
    int type_item_module = 0;

    // The monitor label of the metrics: the name given, or else the metrics file's name without
    // .prom (empty for a path that ends in '/', which opening the file refuses); points into
    // these settings.
    std::string_view monitor_name() const;
    // The types and the conversion, as the scan pass uses them.
    ConversionSettings conversion_settings() const { return {types, conversion, module_setups}; }
    // What the record's files and the metrics label the readings with; the texts point into
    // these settings.
    record::RecordLabels record_labels() const;
    // The set-up as the record's history keeps it: the conversion and every thermocouple.
    setup::RunSetup run_setup() const;
    // The thermocouples' set-up when any of them has a correction, a limit or is not in use;
    // null otherwise, so that a run without one does exactly what it did before there were
    // set-ups.
    const setup::ThermocoupleSetups* thermocouple_setups() const;
    // A file to keep writing, or no terminal at all: losing the terminal need not end the run.
    bool has_work_without_terminal() const {
        return !log_path.empty() || !metrics_path.empty() || headless;
    }
};

// The command line laid over the set-up file (none: the command line alone): an option given
// wins over the file's key, and --type over the file's types item by item.
RunSettings merge_settings(const CommandLineOptions& line, const setup::SetupFile* file);

// Where the settings came from, as a refusal names them: the command line's options
// ("--metrics=FILE"), or the set-up file's keys ("metrics") after the file's path.
struct SettingsSource {
    std::string shown_file;  // empty: the command line

    bool from_file() const { return !shown_file.empty(); }
    // "--headless" or "headless".
    std::string setting(std::string_view key) const;
    // "--metrics=FILE" or "metrics".
    std::string setting_with_value(std::string_view key, std::string_view value) const;
};

// What the settings need of each other, each rule once: a --type item a module that is read,
// a headless run something to write to,
// --output a headless run, the monitor's name a metrics file, and a metrics file without a name
// a name of its own that makes one. Why not, in one line, or nullopt when they fit.
std::optional<std::string> settings_refusal(const RunSettings& settings,
                                            const SettingsSource& source);

// --check's text: the merged settings as a set-up file would give them.
std::string check_text(const RunSettings& settings);

// What a reload of the set-up file came to, once laid under the command line.
struct SetupReload {
    bool taken = false;
    std::string refusal;  // one line with the file's line and column, when not taken
    // The keys a run cannot change as it goes that the file changed: kept as they were.
    std::vector<std::string> not_taken;
    bool setup_changed = false;  // what the history keeps: types, conversion, thermocouples
    bool interval_changed = false;
};

// The settings a reload takes: fresh, the command line laid over the file read again, for
// everything a run may change as it goes (names, types, conversion, corrections, limits,
// enabled, the amplifiers, interval_s); the rest stays as in running. What changed in reload.
RunSettings reloaded_settings(const RunSettings& running, const RunSettings& fresh,
                              SetupReload& reload);

}  // namespace tcmon
