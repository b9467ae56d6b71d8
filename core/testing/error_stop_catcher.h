// The error stop for tests below the program end: a stop throws what it was given.
#pragma once

#include <string>
#include <string_view>

#include "core/error_stop.h"

namespace core::testing {

// Thrown in place of the program's stop.
struct ErrorStopped {
    std::string message;
    ErrorPlace place;
};

// Installed for its lifetime.
class ErrorStopCatcher final : public ErrorStopHandler {
  public:
    ErrorStopCatcher() { install_error_stop(this); }
    ~ErrorStopCatcher() override { install_error_stop(nullptr); }
    ErrorStopCatcher(const ErrorStopCatcher&) = delete;
    ErrorStopCatcher& operator=(const ErrorStopCatcher&) = delete;

    [[noreturn]] void stop_on_error(std::string_view message, ErrorPlace place) override {
        throw ErrorStopped{std::string(message), place};
    }
};

}  // namespace core::testing
