// The alarm's transitions as events for the lab's alarm command: what the pass hands over when
// a thermocouple's alarm begins, changes kind or ends.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "alarm_command/alarm_event.h"
#include "record/pass_record.h"
#include "setup/thermocouple_setup.h"

namespace tcmon {

// "high", "low", or "" for none.
std::string_view alarm_kind_name(record::LimitAlarm alarm);

// The event of a thermocouple whose alarm went from previous to reading.alarm (they differ):
// begin from none, end to none, change between kinds; the kind and the limit of the alarm
// that holds (the one that ended, for an end), the reading's temperature when it has one.
alarm_command::AlarmEvent alarm_event_of(int module, int tc_number, record::LimitAlarm previous,
                                         const record::ThermocoupleReading& reading,
                                         const setup::ThermocoupleSetup& tc,
                                         std::string_view monitor, std::string time);

// "2027-01-04T13:26:01.000+01:00": the moment as the log writes its times.
std::string log_time_text(std::int64_t unix_ms);

// Where the pass hands each alarm transition; set only in a run with an alarm command.
class AlarmEventSink {
  public:
    virtual ~AlarmEventSink() = default;
    virtual void alarm_changed(int module, int tc_number, record::LimitAlarm previous,
                               const record::ThermocoupleReading& reading,
                               const setup::ThermocoupleSetup& tc) = 0;
};

// The sink of a run: each transition made an event, stamped with the time of day, and posted
// (to the command runner) without waiting.
class PostingAlarmEvents final : public AlarmEventSink {
  public:
    using Post = std::function<void(const alarm_command::AlarmEvent&)>;
    using UnixMs = std::function<std::int64_t()>;
    PostingAlarmEvents(Post post, std::string monitor, UnixMs now_ms)
        : post_(std::move(post)), monitor_(std::move(monitor)), now_ms_(std::move(now_ms)) {}
    void alarm_changed(int module, int tc_number, record::LimitAlarm previous,
                       const record::ThermocoupleReading& reading,
                       const setup::ThermocoupleSetup& tc) override {
        post_(alarm_event_of(module, tc_number, previous, reading, tc, monitor_,
                             log_time_text(now_ms_())));
    }

  private:
    Post post_;
    std::string monitor_;
    UnixMs now_ms_;
};

}  // namespace tcmon
