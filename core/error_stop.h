// The one error stop of a program run: every fault in arithmetic or in a console service ends
// the program here. main installs the handler (a ProgramEnd); tests install their own.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

namespace core {

// A stable place in the program, shown as XXXX:XXXX after " at address ".
struct ErrorPlace {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
};

// Segment from the source file's name, offset from the line: the same call site always gives
// the same place.
ErrorPlace place_of(const std::source_location& location);

class ErrorStopHandler {
  public:
    virtual ~ErrorStopHandler() = default;
    [[noreturn]] virtual void stop_on_error(std::string_view message, ErrorPlace place) = 0;
};

// Installs the handler for the run (nullptr removes it).
void install_error_stop(ErrorStopHandler* handler);
ErrorStopHandler* installed_error_stop();

// Stops the program with message through the installed handler. Without one (a unit test that
// installed none) the message goes to stderr and the process aborts.
[[noreturn]] void stop_on_error(std::string_view message,
                                std::source_location location = std::source_location::current());

}  // namespace core
