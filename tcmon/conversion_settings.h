// How the monitor turns its thermocouple signals into temperatures: the type of each one and
// the conversion: the monitor's, for every type that has a segment table.
#pragma once

#include <string_view>

#include "tcmon/thermocouple.h"
#include "tcmon/thermocouple_types.h"

namespace tcmon {

// table: the monitor's segment tables, as without options; its90: the reference functions.
enum class ConversionMode { table, its90 };

// The conversion's name as the command line and the metrics labels write it.
constexpr std::string_view conversion_name(ConversionMode mode) {
    return mode == ConversionMode::its90 ? "its90" : "table";
}

// The conversion of a thermocouple of the type when the monitor's is mode: the reference
// functions for a type without a segment table (B, N, R, S), whatever the monitor's.
inline ConversionMode conversion_of(ConversionMode mode, physics::ThermocoupleType type) {
    return thermocouple_table(type) != nullptr ? mode : ConversionMode::its90;
}

struct ConversionSettings {
    ThermocoupleTypes types;                      // every one K by default
    ConversionMode mode = ConversionMode::table;  // for K, T, E and J

    ConversionMode of_thermocouple(int module, int tc_number) const {
        return conversion_of(mode, types.of_thermocouple(module, tc_number));
    }
};

}  // namespace tcmon
