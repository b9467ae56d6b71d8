// What a run tells the service manager that started it: ready, how each pass went, stopping.
// A run that no manager started tells nothing, and the calls cost next to nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace core {

class ServiceNotifier {
  public:
    virtual ~ServiceNotifier() = default;
    // Start-up has finished and the first pass begins.
    virtual void ready() = 0;
    // A pass has ended with readings_taken of readings_total readings answered by the board;
    // also the sign of life a manager's watchdog waits for.
    virtual void pass_done(std::uint64_t pass_number, int readings_taken, int readings_total) = 0;
    // The run is alive between passes (the wait of a pass interval, which looks up a second
    // apart in a headless run): a sign of life for a manager's watchdog.
    virtual void still_alive() = 0;
    // The set-up file is being read again (a reload), and then what came of it, in one line.
    virtual void reloading() = 0;
    virtual void reloaded(std::string_view status) = 0;
    // The run is ending in order.
    virtual void stopping() = 0;
};

}  // namespace core
