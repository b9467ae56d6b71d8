// tcmon's own options: the thermocouple types, the conversion, the files of the record and the
// metrics, and the monitor's name in the metrics.
#pragma once

#include <optional>
#include <string>

#include "platform/linux/posix_file_system.h"
#include "program/program_options.h"
#include "record/file_system.h"
#include "record/pass_record.h"
#include "record/record_files.h"
#include "tcmon/conversion_settings.h"

namespace tcmon {

class MonitorOptions final : public program::ProgramOptions {
  public:
    ThermocoupleTypes types;                            // --type; every one K by default
    ConversionMode conversion = ConversionMode::table;  // --conversion
    std::string log_path;                               // --log; empty: no record
    std::string metrics_path;                           // --metrics; empty: no metrics file
    // --name, or else the metrics file's name without .prom; set once the options are checked
    // together, when there is a metrics file.
    std::string monitor_name;

    // --type=X for every thermocouple, or a list of items X (every one) and M.N=X (thermocouple
    // N of module M), later items overriding earlier ones; the letter in either case.
    Reading read_option(std::string_view argument, std::string& error) override;
    // --name only with --metrics; without --name, the metrics file's name must make a monitor
    // name.
    bool check_together(std::string& error) override;
    std::vector<std::string_view> usage_options() const override;
    std::string usage_notes() const override;

    // Opens the log (its header checked, or written later when the file is new or empty) and
    // checks that the metrics file's folder takes a new file, through files.
    bool open_named_files(std::string& error) override;
    bool has_work_without_terminal() const override {
        return !log_path.empty() || !metrics_path.empty();
    }

    // The types and the conversion, as the scan pass uses them and the metrics label them, with
    // the monitor's name and release; the texts point into these options.
    ConversionSettings conversion_settings() const { return {types, conversion}; }
    record::RecordLabels record_labels() const;

    // Where the record's files are reached; the real file system unless a test sets another.
    record::FileSystem* files = &platform::posix_file_system();
    // Set by open_named_files for the options that name them.
    std::optional<record::LogFile> log;
    std::optional<record::MetricsFile> metrics;

  private:
    bool types_given_ = false;
    bool conversion_given_ = false;
    bool name_given_ = false;
};

}  // namespace tcmon
