// What the thermocouples' limits say after a pass: row 25's text for the first alarm, whether
// one began (the bell), and a line for each alarm that began or ended (standard error, in a
// run whose screen is not shown).
#pragma once

#include <array>

#include "record/pass_record.h"
#include "setup/thermocouple_setup.h"
#include "text/short_text.h"

namespace tcmon {

// Row 25 holds at most one line of 80 characters.
using NoticeText = text::FixedText<80>;

// Fixed in size, so that a pass with limits needs no allocation.
// Invariants: first is empty exactly when no thermocouple is in alarm, else the first alarm in
// the table's order (module 0's thermocouples 1 to 6, then module 1's), with "(+N)" for the N
// others; changes[0 .. change_count) are the alarms that began or ended in this pass, in that
// order.
struct LimitAlarms {
    NoticeText first;
    int alarm_count = 0;
    bool began = false;
    std::array<NoticeText, setup::largest_module_count * setup::thermocouples_per_module> changes;
    std::array<bool, setup::largest_module_count * setup::thermocouples_per_module> change_began{};
    int change_count = 0;

    void clear() {
        first.clear();
        alarm_count = 0;
        began = false;
        change_count = 0;
    }
};

// Takes one thermocouple's alarm into alarms, from the alarm the previous pass left:
// "TC 1.3 furnace zone 1: 812.4 above 750.0" while it lasts, and as its line when it begins;
// "TC 1.3 furnace zone 1: 748.9 back within limits" or "TC 1.3 furnace zone 1: no
// temperature, alarm ended" when it ends. Temperatures with one decimal, as the screen shows
// them.
void note_alarm(LimitAlarms& alarms, int module, int tc_number, record::LimitAlarm previous,
                const record::ThermocoupleReading& reading, const setup::ThermocoupleSetup& tc);

// Once every thermocouple is noted: the count of the others after the first alarm.
void finish_alarms(LimitAlarms& alarms);

}  // namespace tcmon
