// A lab's set-up of the monitor: what each thermocouple is called, its type, its correction and
// its limits, and the settings of the whole monitor, as a set-up file gives them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "physics/conversion_mode.h"
#include "physics/installation.h"
#include "physics/its90.h"
#include "physics/module_layout.h"
#include "record/pass_output.h"
#include "record/pass_record.h"

namespace setup {

using physics::largest_module_count;
using physics::thermocouples_per_module;

// The ranges the file's values must lie in.
inline constexpr std::size_t longest_thermocouple_name = 40;
inline constexpr double lowest_gain = 0.9;
inline constexpr double highest_gain = 1.1;
inline constexpr double largest_offset_c = 50.0;
// No temperature lies below absolute zero.
inline constexpr double lowest_limit_c = -physics::thermodynamic_zero_c_k;
inline constexpr double highest_limit_c = 2000.0;
inline constexpr double largest_deadband_c = 100.0;
inline constexpr double default_deadband_c = 1.0;
inline constexpr double largest_delay_s = 86400.0;
// The most passes a counted run takes (count, --count).
inline constexpr std::int64_t largest_count = 1'000'000'000;
// A pass interval from a second to a day.
inline constexpr std::int64_t shortest_interval_s = 1;
inline constexpr std::int64_t longest_interval_s = 86'400;
inline constexpr double lowest_amplifier_gain = 0.01;
inline constexpr double highest_amplifier_gain = 10.0;
inline constexpr double lowest_cj_scale_mv_per_k = 1.0;
inline constexpr double highest_cj_scale_mv_per_k = 16.0;
// How often at most the metrics file may be replaced, in whole seconds.
inline constexpr std::int64_t least_metrics_interval_s = 1;
inline constexpr std::int64_t most_metrics_interval_s = 300;
inline constexpr std::size_t most_alarm_command_arguments = 64;  // the path included
inline constexpr std::size_t longest_alarm_command_argument = 4096;

// One thermocouple. Invariants once read: name is 1 to 40 printable ASCII characters or empty
// (none); gain lies in [0.9, 1.1], offset_c in [-50, 50], each limit in [-273.15, 2000] with
// low_c below high_c, deadband_c in [0, 100], delay_s in [0, 86400].
struct ThermocoupleSetup {
    std::string name;                               // empty: none given
    std::optional<physics::ThermocoupleType> type;  // nullopt: the command line's, or K
    double offset_c = 0.0;
    double gain = 1.0;
    std::optional<double> low_c;             // an alarm below it
    std::optional<double> high_c;            // an alarm above it
    double deadband_c = default_deadband_c;  // back inside by this much to end an alarm
    double delay_s = 0.0;  // beyond a limit (or without a reading) this long before an alarm
    record::AlarmSeverity severity = record::AlarmSeverity::warning;
    // false: an input with nothing on it, still read but shown, recorded and alarmed as none.
    bool enabled = true;

    // A correction that changes a temperature: without one, every value stays the
    // conversion's own to the bit.
    bool has_correction() const { return gain != 1.0 || offset_c != 0.0; }
    bool has_limits() const { return low_c.has_value() || high_c.has_value(); }
    bool operator==(const ThermocoupleSetup&) const = default;
};

using ThermocoupleSetups =
    std::array<std::array<ThermocoupleSetup, thermocouples_per_module>, largest_module_count>;

// One module's amplifiers, held in single precision as the monitor computes with them (the
// defaults are the installation's: 0.8 as 0.800000011920929, 11.4 as 11.399999618530273).
// Invariants once read: amplifier_gain in [0.01, 10], cj_scale_mv_per_k in [1, 16].
struct ModuleSetup {
    // Hundredths of a millivolt of thermocouple signal per millivolt at the converter.
    float amplifier_gain = static_cast<float>(physics::module_gain_hundredths_per_mv);
    // Millivolts at the converter per kelvin of the cold-junction sensor.
    float cj_scale_mv_per_k = static_cast<float>(physics::cold_junction_sensor_mv_per_k);
    bool operator==(const ModuleSetup&) const = default;
};
static_assert(ModuleSetup{}.amplifier_gain == 0.8f && ModuleSetup{}.cj_scale_mv_per_k == 11.4f);

using ModuleSetups = std::array<ModuleSetup, largest_module_count>;

// The monitor-wide keys, each what its option of the same name gives; nullopt where the file
// does not say. Paths are absolute.
struct MonitorWideSetup {
    std::optional<physics::ConversionMode> conversion;
    std::optional<std::string> log;
    std::optional<std::string> metrics;
    std::optional<std::string> name;  // the monitor's name in the metrics
    std::optional<bool> headless;
    std::optional<record::PassOutput> output;  // csv or json
    std::optional<std::int64_t> count;         // 1 to largest_count passes
    std::optional<int> modules;                // modules 0 to modules - 1 are read; 1 to 4
    std::optional<std::int64_t> interval_s;    // from one pass's start to the next's, 1 to 86400
    // Seconds, least_ to most_metrics_interval_s; none: the record's default.
    std::optional<std::int64_t> metrics_interval_s;
    // The lab's command at each alarm event: an absolute path, then its arguments.
    std::optional<std::vector<std::string>> alarm_command;
    std::optional<std::int64_t> alarm_command_timeout_s;  // 1 to 3600
    bool operator==(const MonitorWideSetup&) const = default;
};

struct SetupFile {
    MonitorWideSetup monitor;
    // By module, at index thermocouple number - 1.
    ThermocoupleSetups thermocouples{};
    ModuleSetups module_setups{};
    bool operator==(const SetupFile&) const = default;
};

// "M.N" for a thermocouple, as the file's tables and the notices name it.
std::string thermocouple_key(int module, int tc_number);

}  // namespace setup
