// Real to integer, halves to the even neighbour.
#include "text/int_conversions.h"

#include <cmath>

#include "core/error_stop.h"
#include "text/messages.h"

namespace text {

namespace {
// Nearest integer, ties to even, independent of the current rounding mode; nullopt-free: the
// callers check the range on the result.
double round_half_even(double value) {
    double floor_value = std::floor(value);
    double fraction = value - floor_value;
    if (fraction > 0.5) {
        return floor_value + 1.0;
    }
    if (fraction < 0.5) {
        return floor_value;
    }
    return std::fmod(floor_value, 2.0) == 0.0 ? floor_value : floor_value + 1.0;
}

double rounded_within(double value, double lowest, double highest) {
    if (!std::isfinite(value)) {
        core::stop_on_error(message::overflow);
    }
    double rounded = round_half_even(value);
    if (rounded < lowest || rounded > highest) {
        core::stop_on_error(message::overflow);
    }
    return rounded;
}
}  // namespace

std::int16_t to_int16(double value) {
    return static_cast<std::int16_t>(rounded_within(value, -32768.0, 32767.0));
}

[[gnu::hot]] std::int32_t to_int32(double value) {
    return static_cast<std::int32_t>(rounded_within(value, -2147483648.0, 2147483647.0));
}

std::uint16_t to_port(double value) {
    auto rounded = static_cast<std::int32_t>(rounded_within(value, -2147483648.0, 2147483647.0));
    if (rounded >= 0 && rounded <= 65535) {
        return static_cast<std::uint16_t>(rounded);
    }
    if (rounded >= -32768 && rounded < 0) {
        return static_cast<std::uint16_t>(65536 + rounded);
    }
    core::stop_on_error(message::overflow);
}

}  // namespace text
