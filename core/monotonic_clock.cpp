// The system's steady clock and its sleep.
#include "core/monotonic_clock.h"

#include <thread>

namespace core {

void SteadyClock::sleep_for(Duration duration) {
    // Sleeps the rest again after a signal, so the whole duration passes.
    std::this_thread::sleep_for(duration);
}

}  // namespace core
