// One pass over the scanned modules: read every input, show every thermocouple temperature.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "record/pass_record.h"
#include "record/record_status.h"
#include "screen/screen_writer.h"
#include "setup/limit_alarm.h"
#include "setup/thermocouple_setup.h"
#include "tcmon/alarm_events.h"
#include "tcmon/channel_measurement.h"
#include "tcmon/conversion_settings.h"
#include "tcmon/limit_notice.h"
#include "tcmon/monitor_settings.h"
#include "tcmon/status_notice.h"

namespace tcmon {

// Milliseconds since 1970 UTC, now.
std::int64_t unix_time_now_ms();

// Where the record of each pass goes, when the run keeps one.
class PassRecordSink {
  public:
    virtual ~PassRecordSink() = default;
    // Takes the pass as it ends now, its time stamped: stamps its count, and hands it on
    // without waiting for the disk.
    virtual void take_pass(record::PassRecord& pass) = 0;
    // How the record stands; cheap enough for every pass.
    virtual record::RecordStatus status() const = 0;
};

// What the monitor keeps from pass to pass.
// Invariants: readings hold the millivolts of the module processed last, by input number,
// nullopt where that reading failed; pass holds what the last pass showed, module by module;
// the notice stands on row 25 as the last pass left it.
struct ScanState {
    // Whether the screen is shown, for the notice on row 25.
    explicit ScanState(bool screen_shown) : notice(screen_shown) {}

    std::array<std::optional<float>, inputs_per_module> readings{};
    // Modules 0 to module_count - 1 are read, 1 to largest_module_count of them.
    int module_count = physics::default_module_count;
    ConversionSettings conversion;
    record::PassRecord pass;
    StatusNotice notice;
    PassRecordSink* record = nullptr;    // none: no record is kept
    bool every_reading_answered = true;  // in the last pass
    // Each thermocouple's correction and limits; none: every temperature as converted.
    const setup::ThermocoupleSetups* setups = nullptr;
    // What the limits said in the last pass (empty without setups).
    LimitAlarms alarms;
    // Each thermocouple's alarm, by module and thermocouple number - 1; apart from setups, so
    // that a new set-up with the same limits carries an alarm on.
    std::array<std::array<setup::AlarmState, setup::thermocouples_per_module>,
               setup::largest_module_count>
        alarm_states{};
    // The real time of day, a fixed one in tests: each pass's end, the time its alarms go by.
    std::int64_t (*unix_time_ms)() = unix_time_now_ms;
    // Where each alarm's begin, change and end goes for the lab's command; none: no command.
    AlarmEventSink* alarm_events = nullptr;
    // A line of the alarm command's (its output or a failure) for row 25; empty: none.
    NoticeText command_notice;
};

// Selects channel 0, then for each module reads all its inputs before it converts any and
// writes its six temperatures, each by its type and the conversion, then corrected as the
// set-up says (a marker stays a marker). The pass's end is stamped, and each thermocouple's
// reading goes to its alarm. A field that depends
// on a failed reading shows a marker, one beyond the reference functions LOW or HIGH. The pass then
// goes to the record, if one is kept, and row 25 says the board does not answer until a pass
// reads everything again, or else what is wrong with the record.
void scan_pass(MeasurementContext& context, screen::ScreenWriter& screen, ScanState& state);

}  // namespace tcmon
