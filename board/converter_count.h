// A voltage as the installation's converter would have coded it: the count that a board with
// its own conversion to volts gives in place of the converter's.
#pragma once

#include <cstdint>

namespace board {

// 32768 at 0 V and physics::converter_v_per_count a count, rounded to the nearest count (a
// half away from 0 V) and clamped to 0 to 65535.
std::uint16_t count_from_volts(double volts);

}  // namespace board
