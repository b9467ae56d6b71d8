// How a thermocouple's signal becomes a temperature: the monitor's segment tables, or the
// ITS-90 reference functions.
#pragma once

#include <optional>
#include <string_view>

#include "physics/its90.h"

namespace physics {

enum class ConversionMode { table, its90 };

// The conversion's name as the command line, the set-up file and the metrics labels write it.
constexpr std::string_view conversion_name(ConversionMode mode) {
    return mode == ConversionMode::its90 ? "its90" : "table";
}

// The conversion of a thermocouple of the type on a monitor whose conversion is mode: the
// monitor's segment tables cover K, T, E and J only, so B, N, R and S always take the reference
// functions, whatever the monitor's.
constexpr ConversionMode conversion_for(ConversionMode mode, ThermocoupleType type) {
    switch (type) {
        case ThermocoupleType::k:
        case ThermocoupleType::t:
        case ThermocoupleType::e:
        case ThermocoupleType::j:
            return mode;
        case ThermocoupleType::b:
        case ThermocoupleType::n:
        case ThermocoupleType::r:
        case ThermocoupleType::s:
            break;
    }
    return ConversionMode::its90;
}

// The conversion a name names, or nullopt.
constexpr std::optional<ConversionMode> conversion_of_name(std::string_view name) {
    for (const ConversionMode mode : {ConversionMode::table, ConversionMode::its90}) {
        if (name == conversion_name(mode)) {
            return mode;
        }
    }
    return std::nullopt;
}

}  // namespace physics
