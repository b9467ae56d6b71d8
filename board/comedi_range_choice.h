// Which of an analogue input's ranges the comedi board reads it in.
#pragma once

#include <optional>
#include <span>

#include "board/comedi_layer.h"

namespace board {

// The span of the installation's converter: -5 V to +5 V.
inline constexpr double converter_span_min_v = -5.0;
inline constexpr double converter_span_max_v = 5.0;

// The narrowest range in volts that holds the converter's span, so that every count the
// converter could give can be had with the finest steps; else the widest range in volts.
// nullopt when no range is in volts. Ties go to the first in the table.
std::optional<int> choose_range(std::span<const ComediRange> ranges);

}  // namespace board
