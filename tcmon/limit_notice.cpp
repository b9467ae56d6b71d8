// What the thermocouples' limits say after a pass.
#include "tcmon/limit_notice.h"

#include <optional>

#include "text/number_text.h"

namespace tcmon {

namespace {

// With one decimal, rounded as the screen's fields round, so that row 25 and the table agree.
void append_one_decimal(NoticeText& text, double value) {
    const std::optional<text::FormattedValue> formatted =
        text::format_value("#########.#", static_cast<float>(value));
    std::string_view digits = formatted->field.view();
    digits.remove_prefix(std::min(digits.find_first_not_of(' '), digits.size()));
    text.append(digits);
}

// "TC 1.3 furnace zone 1: " or "TC 1.3: ".
void append_thermocouple(NoticeText& text, int module, int tc_number,
                         const setup::ThermocoupleSetup& tc) {
    text.append("TC ");
    text.push_back(static_cast<char>('0' + module));
    text.push_back('.');
    text.push_back(static_cast<char>('0' + tc_number));
    if (!tc.name.empty()) {
        text.push_back(' ');
        text.append(tc.name);
    }
    text.append(": ");
}

void append_alarm(NoticeText& text, record::LimitAlarm alarm, float temperature_c,
                  const setup::ThermocoupleSetup& tc) {
    append_one_decimal(text, static_cast<double>(temperature_c));
    if (alarm == record::LimitAlarm::high) {
        text.append(" above ");
        append_one_decimal(text, tc.high_c.value_or(0.0));
    } else {
        text.append(" below ");
        append_one_decimal(text, tc.low_c.value_or(0.0));
    }
}

}  // namespace

void note_alarm(LimitAlarms& alarms, int module, int tc_number, record::LimitAlarm previous,
                const record::ThermocoupleReading& reading, const setup::ThermocoupleSetup& tc) {
    const record::LimitAlarm now = reading.alarm;
    if (now != record::LimitAlarm::none) {
        if (++alarms.alarm_count == 1) {
            append_thermocouple(alarms.first, module, tc_number, tc);
            append_alarm(alarms.first, now, reading.temperature_c, tc);
        }
    }
    if (now == previous) {
        return;
    }
    const auto change = static_cast<std::size_t>(alarms.change_count++);
    NoticeText& line = alarms.changes[change];
    alarms.change_began[change] = now != record::LimitAlarm::none;
    line.clear();
    append_thermocouple(line, module, tc_number, tc);
    if (now != record::LimitAlarm::none) {
        alarms.began = true;
        append_alarm(line, now, reading.temperature_c, tc);
    } else if (record::has_temperature(reading)) {
        append_one_decimal(line, static_cast<double>(reading.temperature_c));
        line.append(" back within limits");
    } else {
        line.append("no temperature, alarm ended");
    }
}

void finish_alarms(LimitAlarms& alarms) {
    if (alarms.alarm_count > 1) {
        alarms.first.append(" (+");
        alarms.first.append_decimal(static_cast<unsigned long>(alarms.alarm_count - 1));
        alarms.first.push_back(')');
    }
}

}  // namespace tcmon
