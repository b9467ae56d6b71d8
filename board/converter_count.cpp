// A voltage as the installation's converter would have coded it.
#include "board/converter_count.h"

#include <cmath>

#include "physics/installation.h"

namespace board {

std::uint16_t count_from_volts(double volts) {
    const double counts_from_zero = std::round(volts / physics::converter_v_per_count);
    const double count = physics::zero_volt_count + counts_from_zero;
    if (!(count > 0.0)) {  // NaN too: nothing above 0 can be said of it
        return 0;
    }
    if (count > 65535.0) {
        return 65535;
    }
    return static_cast<std::uint16_t>(count);
}

}  // namespace board
