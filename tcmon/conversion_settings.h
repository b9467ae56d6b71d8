// How the monitor turns its thermocouple signals into temperatures: the type of each one and
// the conversion used for all of them.
#pragma once

#include <string_view>

#include "physics/conversion_mode.h"
#include "tcmon/thermocouple_types.h"

namespace tcmon {

// table: the monitor's segment tables, as without options; its90: the reference functions.
using physics::conversion_name;
using physics::ConversionMode;

struct ConversionSettings {
    ThermocoupleTypes types;  // every one K by default
    ConversionMode mode = ConversionMode::table;
};

}  // namespace tcmon
