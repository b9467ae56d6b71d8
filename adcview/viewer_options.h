// adcview's own option: --address=N (or --address N), the board's base address, which skips the
// prompt.
#pragma once

#include <optional>

#include "program/program_options.h"

namespace adcview {

struct ViewerOptions {
    // The address given, by the prompt's number syntax and range; nullopt: ask for it.
    std::optional<float> base_address;
};

// The options given as the command line read them; nullopt with error set to the prompt's
// refusal lines (without the last newline) for a bad address.
std::optional<ViewerOptions> read_viewer_options(const std::vector<program::GivenOption>& given,
                                                 std::string& error);

// With an address, the three ports of that address only.
std::optional<board::PortRange> ports_in_use(const ViewerOptions& options);

// adcview's part of the command line; what it reads goes into read_into, which must outlive
// start-up.
program::ProgramOptions viewer_program_options(ViewerOptions& read_into);

}  // namespace adcview
