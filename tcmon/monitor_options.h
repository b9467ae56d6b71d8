// tcmon's own options: the thermocouple types, the conversion, and the files of the record and
// the metrics.
#pragma once

#include <string>

#include "program/program_options.h"
#include "tcmon/conversion_settings.h"

namespace tcmon {

class MonitorOptions final : public program::ProgramOptions {
  public:
    ThermocoupleTypes types;                            // --type; every one K by default
    ConversionMode conversion = ConversionMode::table;  // --conversion
    std::string log_path;                               // --log; empty: no record
    std::string metrics_path;                           // --metrics; empty: no metrics file

    // --type=X for every thermocouple, or a list of items X (every one) and M.N=X (thermocouple
    // N of module M), later items overriding earlier ones; the letter in either case.
    Reading read_option(std::string_view argument, std::string& error) override;
    std::vector<std::string_view> usage_options() const override;
    std::string usage_notes() const override;

  private:
    bool types_given_ = false;
    bool conversion_given_ = false;
};

}  // namespace tcmon
