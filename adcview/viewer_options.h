// adcview's own option: --address=N, the board's base address, which skips the prompt.
#pragma once

#include <optional>

#include "program/program_options.h"

namespace adcview {

class ViewerOptions final : public program::ProgramOptions {
  public:
    // The address given, by the prompt's number syntax and range; nullopt: ask for it.
    std::optional<float> base_address;

    Reading read_option(std::string_view argument, std::string& error) override;
    std::vector<std::string_view> usage_options() const override;
    std::string usage_notes() const override;
    // With an address, the three ports of that address only.
    std::optional<board::PortRange> ports_in_use() const override;
};

}  // namespace adcview
