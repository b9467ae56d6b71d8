// The set-up written out as TOML: the whole of it for --check, and the part that says how the
// log's values came about for the set-up history.
#pragma once

#include <string>
#include <string_view>

#include "setup/thermocouple_setup.h"

namespace setup {

// The installation and every thermocouple's type, name, correction and limits, as a run uses
// them (every type set). Only modules 0 to modules - 1 are written out.
struct RunSetup {
    physics::ConversionMode conversion = physics::ConversionMode::table;
    int modules = physics::default_module_count;
    ModuleSetups module_setups{};
    ThermocoupleSetups thermocouples{};
    bool operator==(const RunSetup&) const = default;
};

// The merged set-up as a set-up file would give it: the monitor-wide settings (a comment for
// each one not set), then a table per thermocouple with every key, the defaults included, and a
// comment with its conversion where that is not the monitor's.
std::string check_text(const MonitorWideSetup& monitor, const RunSetup& run);

// The body of a set-up history entry (after its [[setup]] and from): the conversion, then
// modules and a line module."M" = { amplifier_gain, cj_scale_mv_per_k } for each module that is
// not the default installation's, then one line per thermocouple, thermocouple."M.N" = { type,
// offset_c, gain, and where set name, low_c, high_c, deadband_c, delay_s and severity where not
// the default, its conversion where that is not the monitor's, enabled = false }. Numbers are
// written so that they read back to the same double (the amplifiers' to the same float).
std::string history_entry_body(const RunSetup& run);

// A number as TOML writes a float: the shortest text that reads back to the same double, with
// a point ("1.0", "-0.4", "1.002", "1e-05").
std::string toml_number(double value);
// The same for a single-precision value: the shortest text that reads back to the same float.
std::string toml_number(float value);

// text as a TOML basic string, in its quotes.
std::string toml_string(std::string_view text);

}  // namespace setup
