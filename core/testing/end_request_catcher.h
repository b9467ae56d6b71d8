// An end-request handler for tests: installed for its lifetime (the request cleared before and
// after), it notes the request and the clock's time and throws EndCarriedOut in place of ending.
#pragma once

#include <optional>

#include "core/monotonic_clock.h"
#include "core/orderly_end.h"

namespace core::testing {

struct EndCarriedOut {
    EndRequest request;
};

class EndRequestCatcher final : public EndRequestHandler {
  public:
    explicit EndRequestCatcher(MonotonicClock& clock) : clock_(clock) {
        clear_end_request();
        install_end_request_handler(this);
    }
    ~EndRequestCatcher() override {
        install_end_request_handler(nullptr);
        clear_end_request();
        set_work_without_terminal(false);
    }
    EndRequestCatcher(const EndRequestCatcher&) = delete;
    EndRequestCatcher& operator=(const EndRequestCatcher&) = delete;

    void end_on_request(EndRequest request) override {
        carried_out_at = clock_.now();
        throw EndCarriedOut{request};
    }

    std::optional<MonotonicClock::TimePoint> carried_out_at;

  private:
    MonotonicClock& clock_;
};

}  // namespace core::testing
