// Real to integer: nearest integer, halves to the even neighbour, with range checks that stop
// the program with "Overflow". Screen positions and channel codes go through to_int16, the
// monitor's averaged count and sample sum through to_int32, port numbers through to_port.
#pragma once

#include <cstdint>

namespace text {

std::int16_t to_int16(double value);
std::int32_t to_int32(double value);
// 0..65535 as is; -32768..-1 give 65536 plus the value; anything else is "Overflow".
std::uint16_t to_port(double value);

}  // namespace text
