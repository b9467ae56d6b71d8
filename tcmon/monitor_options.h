// tcmon's own options: the thermocouple types, the conversion, the files of the record and the
// metrics, the monitor's name in the metrics, and the set-up file that names, corrects and
// limits the thermocouples.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "files/file_system.h"
#include "platform/linux/posix_file_system.h"
#include "program/program_options.h"
#include "record/pass_record.h"
#include "record/record_files.h"
#include "setup/setup_text.h"
#include "setup/thermocouple_setup.h"
#include "tcmon/conversion_settings.h"
#include "tcmon/monitor_settings.h"

namespace tcmon {

// What a headless run writes of each pass on standard output.
enum class PassOutput { none, csv, json };

// The most passes --count takes.
inline constexpr std::uint64_t most_passes_counted = 1'000'000'000;

class MonitorOptions final : public program::ProgramOptions {
  public:
    ThermocoupleTypes types;                            // --type; every one K by default
    ConversionMode conversion = ConversionMode::table;  // --conversion
    std::string log_path;                               // --log; empty: no record
    std::string metrics_path;                           // --metrics; empty: no metrics file
    std::string named_monitor;                          // --name; empty: none given
    bool headless_run = false;                          // --headless: no screen, no keys
    std::optional<std::uint64_t> pass_count;            // --count; none: no end by count
    PassOutput pass_output = PassOutput::none;          // --output, headless only
    std::string config_path;                            // --config; empty: no set-up file
    bool check_only = false;                            // --check
    // Each thermocouple's name, correction and limits, from the set-up file (its type as the
    // file and --type give it); the defaults without a file.
    setup::ThermocoupleSetups thermocouples{};

    // --type=X for every thermocouple, or a list of items X (every one) and M.N=X (thermocouple
    // N of module M), later items overriding earlier ones; the letter in either case.
    Reading read_option(std::string_view argument, std::string& error) override;
    std::vector<std::string_view> usage_options() const override;
    std::string usage_notes() const override;
    // A headless run needs something to write to; --output is for a headless run only;
    // --name only with --metrics, and without --name the metrics file's name must make a
    // monitor name. With --config, what the set-up file may give is checked once it is read.
    bool check_together(std::string& error) const override;
    std::string exit_status_notes() const override;
    bool headless() const override { return headless_run; }
    void note_run_user(std::string_view user_name) override { run_user_ = user_name; }

    // Reads the set-up file, if --config names one, and lays the command line over it: an option
    // given wins over the file's key, and --type over the file's types item by item. Then opens
    // the log (its header checked, or written later when the file is new or empty) with its
    // set-up history, and checks that the metrics file's folder takes a new file, through files.
    bool open_named_files(std::string& error) override;
    // --check: the set-up file read and merged as for a run, written out whole; no record file
    // is touched.
    bool only_shows_setup() const override { return check_only; }
    bool show_setup(std::string& text, std::string& error) override;
    bool has_work_without_terminal() const override {
        return !log_path.empty() || !metrics_path.empty() || headless_run;
    }

    // The monitor label of the metrics: --name, or else the metrics file's name without .prom
    // (empty for a path that ends in '/', which opening the file refuses); points into these
    // options.
    std::string_view monitor_name() const;
    // The types and the conversion, as the scan pass uses them and the metrics label them, with
    // the monitor's name and release; the texts point into these options.
    ConversionSettings conversion_settings() const { return {types, conversion}; }
    record::RecordLabels record_labels() const;
    // The set-up as the record's history keeps it: the conversion and every thermocouple.
    setup::RunSetup run_setup() const;
    // The thermocouples' set-up when any of them has a correction or a limit; null otherwise,
    // so that a run without one does exactly what it did before there were set-ups.
    const setup::ThermocoupleSetups* thermocouple_setups() const;

    // Where the record's files are reached; the real file system unless a test sets another.
    files::FileSystem* files = &linux_platform::posix_file_system();
    // Set by open_named_files for the options that name them.
    std::optional<record::LogFile> log;
    std::optional<record::MetricsFile> metrics;
    std::optional<record::SetupHistoryFile> setup_history;

  private:
    // Reads the set-up file and merges it under the command line; false with error set.
    bool read_setup(std::string& error);
    // What a headless run needs, and --output's need of one: why they do not fit, if not.
    std::optional<std::string> headless_refusal() const;
    // What the monitor's name needs: why it does not fit, if not.
    std::optional<std::string> monitor_name_refusal() const;
    std::string file_monitor_name_;  // the set-up file's name; empty: none

    // Which thermocouples --type set, so that the file's types fill in only the others.
    std::array<std::array<bool, tc_inputs>, last_module + 1> types_from_line_{};
    std::string run_user_;  // as whom the files are opened, for a refusal
    bool types_given_ = false;
    bool conversion_given_ = false;
};

}  // namespace tcmon
