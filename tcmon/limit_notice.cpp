// What the thermocouples' limits say after a pass.
#include "tcmon/limit_notice.h"

#include <algorithm>
#include <optional>

#include "text/number_text.h"

namespace tcmon {

namespace {

// value with decimals (1 to 3), rounded as the screen's fields round.
template <typename Text>
void append_decimals(Text& text, double value, int decimals) {
    // The index is the clamped decimals less one, so 0 or less gives one decimal and 4 or more
    // gives three; without the clamp it could leave the array.
    constexpr std::string_view formats[] = {"#########.#", "#########.##", "#########.###"};
    const std::optional<text::FormattedValue> formatted =
        text::format_value(formats[std::clamp(decimals, 1, 3) - 1], static_cast<float>(value));
    std::string_view digits = formatted->field.view();
    // The field is padded on the left. If it held nothing but spaces, find_first_not_of would give
    // npos, which min cuts to the field's size, so remove_prefix stays in range.
    digits.remove_prefix(std::min(digits.find_first_not_of(' '), digits.size()));
    text.append(digits);
}

// With one decimal, so that row 25 and the table agree.
template <typename Text>
void append_one_decimal(Text& text, double value) {
    append_decimals(text, value, 1);
}

// The fewest decimals, from 1 up to 3, at which value and limit read differently.
int decimals_to_differ(double value, double limit) {
    // Only one and two decimals are tried; three is the answer even if both sides still read
    // alike. 1999.999 against 1999.998 reads 2000.0 and then 2000.00 on both sides, so it comes to
    // three.
    for (int decimals = 1; decimals < 3; ++decimals) {
        NoticeText shown_value;
        NoticeText shown_limit;
        append_decimals(shown_value, value, decimals);
        append_decimals(shown_limit, limit, decimals);
        if (shown_value.view() != shown_limit.view()) {
            return decimals;
        }
    }
    return 3;
}

// "TC 1.3 furnace zone 1: " or "TC 1.3: ".
template <typename Text>
void append_thermocouple(Text& text, int module, int tc_number,
                         const setup::ThermocoupleSetup& tc) {
    text.append("TC ");
    // One character for each number, so module and tc_number must be 0 to 9.
    text.push_back(static_cast<char>('0' + module));
    text.push_back('.');
    text.push_back(static_cast<char>('0' + tc_number));
    if (!tc.name.empty()) {
        text.push_back(' ');
        text.append(tc.name);
    }
    text.append(": ");
}

// "above 750.0", "below 0.0" or "no reading": what an alarm of kind is.
template <typename Text>
void append_kind(Text& text, record::LimitAlarm kind, const setup::ThermocoupleSetup& tc) {
    if (kind == record::LimitAlarm::no_reading) {
        text.append("no reading");
        return;
    }
    text.append(kind == record::LimitAlarm::high ? "above " : "below ");
    // The limit comes from the set-up as passed now, and a kind without one reads as 0.0.
    append_one_decimal(text, setup::limit_of(kind, tc).value_or(0.0));
}

// "812.4 above 750.0", "HIGH above 750.0", "no reading".
template <typename Text>
void append_alarm(Text& text, record::LimitAlarm kind, const record::ThermocoupleReading& reading,
                  const setup::ThermocoupleSetup& tc) {
    if (kind == record::LimitAlarm::no_reading) {
        text.append("no reading");
        return;
    }
    const double limit = setup::limit_of(kind, tc).value_or(0.0);
    const bool high = kind == record::LimitAlarm::high;
    // A range marker has no number to compare, so its word stands for the value and the limit
    // keeps one decimal.
    if (!record::has_temperature(reading)) {
        text.append(high ? "HIGH" : "LOW");
        text.append(high ? " above " : " below ");
        append_one_decimal(text, limit);
        return;
    }
    const double value = static_cast<double>(reading.temperature_c);
    // Chosen once for both sides, so that they are equally fine: 750.04 over 750.0 becomes "750.04
    // above 750.00".
    const int decimals = decimals_to_differ(value, limit);
    append_decimals(text, value, decimals);
    text.append(high ? " above " : " below ");
    append_decimals(text, limit, decimals);
}

}  // namespace

// A standing alarm and a transition are taken apart: an alarm without an event counts towards
// first but writes no line, and one that ended (kind none) writes its line but is not counted.
// Calls must come in the table's order, as first shows the earliest alarm noted.
void note_alarm(LimitAlarms& alarms, int module, int tc_number, record::LimitAlarm kind,
                const std::optional<setup::AlarmEvent>& event,
                const record::ThermocoupleReading& reading, const setup::ThermocoupleSetup& tc) {
    if (kind != record::LimitAlarm::none) {
        if (++alarms.alarm_count == 1) {
            append_thermocouple(alarms.first, module, tc_number, tc);
            append_alarm(alarms.first, kind, reading, tc);
        }
    }
    if (!event) {
        return;
    }
    // There is one slot for each thermocouple, so each may be noted only once between two clears.
    const auto change = static_cast<std::size_t>(alarms.change_count++);
    setup::AlarmEvent& noted = alarms.events[change];
    noted = *event;
    noted.module = module;
    noted.tc_number = tc_number;
    AlarmLineText& line = alarms.changes[change];
    // LimitAlarms::clear() leaves the lines as they are, so this slot can still hold an earlier
    // pass's text.
    line.clear();
    append_thermocouple(line, module, tc_number, tc);
    switch (event->transition) {
        case setup::AlarmTransition::begin:
            // Only a beginning sets this; a change of kind does not.
            alarms.began = true;
            append_alarm(line, kind, reading, tc);
            break;
        case setup::AlarmTransition::change:
            append_alarm(line, kind, reading, tc);
            line.append(" (was ");
            append_kind(line, event->previous_kind, tc);
            line.push_back(')');
            break;
        case setup::AlarmTransition::end:
            if (record::has_temperature(reading)) {
                append_one_decimal(line, static_cast<double>(reading.temperature_c));
                line.append(" back within limits");
            } else {
                line.append("back within limits");
            }
            break;
    }
}

void finish_alarms(LimitAlarms& alarms) {
    // Three alarms give " (+2)". Call it once per pass, since a second call would append the count
    // again.
    if (alarms.alarm_count > 1) {
        alarms.first.append(" (+");
        alarms.first.append_decimal(static_cast<unsigned long>(alarms.alarm_count - 1));
        alarms.first.push_back(')');
    }
}

}  // namespace tcmon
