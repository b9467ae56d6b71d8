// One run of the monitor put together: the options through start-up, then the sinks the run
// has, where its notices go, what a rotation's SIGHUP does and what its end exits with, each
// decided here from the run's settings; then pass after pass until the run ends.
#pragma once

#include <string_view>
#include <vector>

#include "board/comedi_layer.h"
#include "board/iio_layer.h"
#include "core/monotonic_clock.h"
#include "core/service_notifier.h"
#include "core/system_calls.h"
#include "files/file_system.h"
#include "platform/linux/standard_error_lines.h"
#include "program/terminal_factory.h"
#include "tcmon/headless_session.h"
#include "tcmon/run_settings.h"
#include "tcmon/status_notice.h"

namespace tcmon {

// Where the notices of the board, the record and the alarms go besides the screen's row 25
// (which shows them in every run with a screen, shown or redirected).
enum class NoticeRoute {
    row_25_only,
    standard_error,  // "tcmon: ..." lines, for a run whose screen nobody may see
    journal,         // standard error at the journal's level of each line: a headless run
};

// What a run is made of.
struct RunPlan {
    bool keeps_record = false;       // the record's writer, for a log or a metrics file
    bool writes_pass_lines = false;  // each pass on standard output (--output)
    NoticeRoute notices = NoticeRoute::row_25_only;
    BoardLines board_lines = BoardLines::none;  // the board's notice on that route too
    bool reopens_log_on_hangup = false;         // SIGHUP opens the log again at its path
    // A pass in which the board did not answer a reading makes the run's own end exit 3.
    bool failed_reading_exits_3 = false;
    // SIGHUP reads the set-up file again: a headless run with one.
    bool reloads_on_hangup = false;
};

// The plan of a run with these settings (a thermocouple's limits make alarms, which are notices
// too).
RunPlan plan_run(const RunSettings& settings);

// The journal's level of a notice line: a warning while something is wrong, information when
// it is over.
linux_platform::LinePriority journal_priority(NoticeLevel level);

// What the run reaches the system through: main makes the real ones.
struct MonitorPlatform {
    core::SystemCalls& system_calls;
    program::TerminalFactory& terminal_factory;
    HeadlessSessionFactory& headless_factory;
    core::MonotonicClock& monotonic_clock;
    board::ComediLayer& comedi_layer;
    board::IioLayer& iio_layer;
    files::FileSystem& files;
    core::ServiceNotifier& service;
};

// Starts the run with arguments (those after the program's name) and runs it to its end, which
// exits the process; returns only the exit status of a run that ends before it starts (--help,
// a refusal), after printing what it says.
int run_monitor(const std::vector<std::string_view>& arguments, MonitorPlatform& platform);

}  // namespace tcmon
