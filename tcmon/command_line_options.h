// What tcmon's own options said on the command line, as a plain value: nothing read from a
// file, nothing opened.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/program_options.h"
#include "record/pass_output.h"
#include "tcmon/conversion_settings.h"
#include "tcmon/monitor_settings.h"
#include "tcmon/thermocouple_types.h"

namespace tcmon {

// Which thermocouples a --type item named, by module and thermocouple number - 1.
using TypeItems = std::array<std::array<bool, thermocouples_per_module>, largest_module_count>;

struct CommandLineOptions {
    ThermocoupleTypes types;                   // --type; every one K by default
    TypeItems types_given{};                   // which thermocouples --type named
    std::optional<ConversionMode> conversion;  // --conversion
    std::string log_path;                      // --log; empty: none
    std::string metrics_path;                  // --metrics; empty: none
    std::string named_monitor;                 // --name; empty: none
    bool headless = false;                     // --headless
    std::optional<std::uint64_t> pass_count;   // --count
    std::optional<std::int64_t> interval_s;    // --interval; none: back to back
    // The first --type item that names the highest module (one no installation has counts as
    // beyond every one), for the check against the modules the run reads; empty: none.
    std::string type_item_of_module;
    int type_item_module = 0;
    record::PassOutput pass_output = record::PassOutput::none;  // --output
    std::string config_path;                                    // --config; empty: no set-up file
    bool check_only = false;                                    // --check
    bool test_alarm = false;                                    // --test-alarm
};

// Reads the items of a --type value: X for every thermocouple, or M.N=X for thermocouple N of
// module M, later items overriding earlier ones, the letter in either case. False with error set
// at the first bad item, types and given unchanged.
bool read_type_items(std::string_view value, ThermocoupleTypes& types, TypeItems& given,
                     std::string& error);
// The same, keeping in highest_item and highest_module the first item that names the highest
// module, for the check against the modules read.
bool read_type_items(std::string_view value, ThermocoupleTypes& types, TypeItems& given,
                     std::string& highest_item, int& highest_module, std::string& error);

// Reads tcmon's options as the command line gave them (in order, each at most once); nullopt
// with error set to one line at the first bad value.
std::optional<CommandLineOptions> read_command_line_options(
    const std::vector<program::GivenOption>& given, std::string& error);

// tcmon's options, their usage and its own exit status, for the shared command line; reading
// is left to the caller.
program::ProgramOptions monitor_option_texts();

}  // namespace tcmon
