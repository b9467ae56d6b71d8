// The alarm's transitions as events for the lab's alarm command: what the pass hands over when
// a thermocouple's alarm begins, changes kind or ends.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "alarm_command/alarm_event.h"
#include "record/pass_record.h"
#include "setup/limit_alarm.h"
#include "setup/thermocouple_setup.h"

namespace tcmon {

// The command's event of a transition of the alarm of thermocouple tc: the kind and the limit
// of the alarm that holds (the one that ended, for an end), its severity, the reading's
// temperature when it has one, and tc's name.
alarm_command::AlarmEvent alarm_event_of(const setup::AlarmEvent& transition,
                                         const setup::ThermocoupleSetup& tc,
                                         std::string_view monitor, std::string time);

// "2027-01-04T13:26:01.000+01:00": the moment as the log writes its times.
std::string log_time_text(std::int64_t unix_ms);

// Where the pass hands each alarm transition; set only in a run with an alarm command.
class AlarmEventSink {
  public:
    virtual ~AlarmEventSink() = default;
    virtual void alarm_changed(const setup::AlarmEvent& transition,
                               const setup::ThermocoupleSetup& tc) = 0;
};

// The sink of a run: each transition made an event, stamped with the time of its pass, and
// posted (to the command runner) without waiting.
class PostingAlarmEvents final : public AlarmEventSink {
  public:
    using Post = std::function<void(const alarm_command::AlarmEvent&)>;
    PostingAlarmEvents(Post post, std::string monitor)
        : post_(std::move(post)), monitor_(std::move(monitor)) {}
    void alarm_changed(const setup::AlarmEvent& transition,
                       const setup::ThermocoupleSetup& tc) override {
        post_(alarm_event_of(transition, tc, monitor_, log_time_text(transition.pass_unix_ms)));
    }

  private:
    Post post_;
    std::string monitor_;
};

}  // namespace tcmon
