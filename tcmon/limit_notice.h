// What the thermocouples' limits say after a pass: row 25's text for the first alarm, whether
// one began (the bell), and a line for each alarm that began or ended (standard error, in a
// run whose screen is not shown).
#pragma once

#include <array>

#include "record/pass_record.h"
#include "setup/limit_alarm.h"
#include "setup/thermocouple_setup.h"
#include "text/short_text.h"

namespace tcmon {

// Row 25 holds at most one line of 80 characters.
using NoticeText = text::FixedText<80>;
// A line on standard error for an alarm's transition: the longest name, values with three
// decimals and the kind it was come to more than a row.
using AlarmLineText = text::FixedText<128>;

// Fixed in size, so that a pass with limits needs no allocation.
// Invariants: first is empty exactly when no thermocouple is in alarm, else the first alarm in
// the table's order (module 0's thermocouples 1 to 6, then module 1's), with "(+N)" for the N
// others; events[0 .. change_count) are the alarms that began, changed their kind or ended in
// this pass, in that order, and changes[i] the line that says events[i].
struct LimitAlarms {
    NoticeText first;
    int alarm_count = 0;
    bool began = false;
    std::array<AlarmLineText, setup::largest_module_count * setup::thermocouples_per_module>
        changes;
    std::array<setup::AlarmEvent, setup::largest_module_count * setup::thermocouples_per_module>
        events{};
    int change_count = 0;

    void clear() {
        first.clear();
        alarm_count = 0;
        began = false;
        change_count = 0;
    }
};

// Takes one thermocouple's alarm into alarms: its kind after this pass's reading, and the
// transition the pass brought, if any. "TC 1.3 furnace zone 1: 812.4 above 750.0" (or "HIGH
// above 750.0" for a range marker, or "no reading") while it lasts, and as its line when it
// begins; the same with "(was above 750.0)" when its kind changes; "TC 1.3 furnace zone 1:
// 748.9 back within limits" when it ends. Temperatures with one decimal, as the screen shows
// them, or as many more (up to three) as it takes for a value to differ from its limit.
void note_alarm(LimitAlarms& alarms, int module, int tc_number, record::LimitAlarm kind,
                const std::optional<setup::AlarmEvent>& event,
                const record::ThermocoupleReading& reading, const setup::ThermocoupleSetup& tc);

// Once every thermocouple is noted: the count of the others after the first alarm.
void finish_alarms(LimitAlarms& alarms);

}  // namespace tcmon
