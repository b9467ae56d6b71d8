// How many of a pass's thermocouple readings the board answered, for the pass's status line.
#pragma once

#include "record/pass_record.h"

namespace tcmon {

// The thermocouple readings a pass of module_count modules takes.
constexpr int readings_per_pass(int module_count) {
    return module_count * physics::thermocouples_per_module;
}

// The thermocouples whose reading came back from the board: a temperature, or one beyond the
// conversion's range; not a failed reading (its own, or its module's cold junction or zero
// reference).
int readings_taken(const record::PassRecord& pass);

}  // namespace tcmon
