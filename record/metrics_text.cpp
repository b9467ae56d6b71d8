// The readings of the last pass in the Prometheus text exposition format, for a textfile
// collector.
#include "record/metrics_text.h"

namespace record {

namespace {

// Turns one PassRecord and the run's RecordLabels into a complete exposition, family after family,
// in a buffer the caller owns. The small helpers write parts of a line (a family's header, the
// start of a series, one more label) and mostly leave the braces open, so format_metrics adds
// further labels, then closes them and writes the value. The format wants a family's samples
// together under its header, which is why the modules and thermocouples are walked anew for each
// family. Nothing is returned: whether the text fitted is asked of the buffer afterwards, with
// overflowed().
constexpr int temperature_decimals = 2;
constexpr int timestamp_decimals = 3;

// Must come before the family's first sample. The help goes out unescaped, so it may hold no line
// feed or backslash; the literals passed below hold neither.
void append_family(MetricsText& text, std::string_view name, std::string_view help,
                   std::string_view type) {
    text.append("# HELP ");
    text.append(name);
    text.append(' ');
    text.append(help);
    text.append("\n# TYPE ");
    text.append(name);
    text.append(' ');
    text.append(type);
    text.append('\n');
}

// name="value" after the separator, the value escaped as the exposition format wants it.
void append_label(MetricsText& text, char separator, std::string_view name,
                  std::string_view value) {
    // The separator is '{' for a series' first label, which opens the label set, and ',' for each
    // later one. The closing brace is left to the caller.
    text.append(separator);
    text.append(name);
    text.append("=\"");
    for (char c : value) {
        // Unescaped, a quote would end the value early and a backslash would swallow the character
        // after it. The value a"b\c comes out as a\"b\\c.
        if (c == '\\' || c == '"') {
            text.append('\\');
            text.append(c);
        } else if (c == '\n') {
            text.append("\\n");
        } else {
            text.append(c);
        }
    }
    text.append('"');
}

// name{monitor="..." — the other labels and the value follow. Every series carries the monitor,
// so that files of several monitors in one folder never give the same series twice.
void append_series_start(MetricsText& text, std::string_view name, const RecordLabels& labels) {
    // Leaves the label set open after the monitor: a caller with no more labels appends "} " and
    // the value itself.
    text.append(name);
    append_label(text, '{', "monitor", labels.monitor);
}

// A family of one series with the monitor's label alone and a whole number for its value.
template <typename Integer>
void append_monitor_integer(MetricsText& text, std::string_view name, std::string_view help,
                            std::string_view type, const RecordLabels& labels, Integer value) {
    // Integer is deduced from the value, so the unsigned 64-bit pass count and the signed
    // intervals both reach append_integer in their own type, with no narrowing on the way.
    append_family(text, name, help, type);
    append_series_start(text, name, labels);
    text.append("} ");
    text.append_integer(value);
    text.append('\n');
}

// Leaves the braces open after tc, so that callers can add labels such as bound or kind. Modules
// count from 0 and thermocouples from 1, as in module="0",tc="1" for the first input; both are
// numbers and need no escaping.
void append_thermocouple_series(MetricsText& text, std::string_view name,
                                const RecordLabels& labels, int module, int tc) {
    append_series_start(text, name, labels);
    text.append(",module=\"");
    text.append_integer(module);
    text.append("\",tc=\"");
    text.append_integer(tc);
    text.append('"');
}

// An input the set-up says is not in use: it has no reading, limit or alarm series.
bool is_disabled(const PassRecord& pass, int module, int tc) {
    // tc is the label's number, from 1, while the array counts from 0: tc 6 is at index 5. Neither
    // argument is checked, so callers keep to the loops' ranges.
    return pass.modules[static_cast<std::size_t>(module)]
               .thermocouples[static_cast<std::size_t>(tc - 1)]
               .status == ReadingStatus::disabled;
}

}  // namespace

// The loops rely on PassRecord's invariant that module_count is at most largest_module_count and
// do not check it. The views in labels are read during the call, so their texts must still be
// alive then.
void format_metrics(const PassRecord& pass, const RecordLabels& labels,
                    std::chrono::seconds interval, MetricsText& text) {
    // The text is built by appending alone, so a buffer used for an earlier pass must be emptied
    // first, or its families would appear twice.
    text.clear();

    constexpr std::string_view temperature = "tcmon_temperature_celsius";
    append_family(text, temperature, "Temperature of a thermocouple in degrees Celsius.", "gauge");
    for (int module = 0; module < pass.module_count; ++module) {
        for (int tc = 1; tc <= thermocouples_per_module; ++tc) {
            const ThermocoupleReading& reading = pass.modules[module].thermocouples[tc - 1];
            // This also drops inputs not in use, whose status is not ok, and temperatures that are
            // NaN or infinite. The sample is left out rather than written as 0, which would pass
            // for a real temperature.
            if (!has_temperature(reading)) {
                continue;
            }
            append_thermocouple_series(text, temperature, labels, module, tc);
            text.append("} ");
            text.append_fixed(reading.temperature_c, temperature_decimals);
            text.append('\n');
        }
    }

    constexpr std::string_view cold_junction = "tcmon_cold_junction_celsius";
    append_family(text, cold_junction,
                  "Temperature of a module's cold junction in degrees Celsius.", "gauge");
    for (int module = 0; module < pass.module_count; ++module) {
        const ModuleReadings& readings = pass.modules[module];
        // The flag alone does not rule out NaN or infinity, so the value is tested too.
        if (!readings.cold_junction_ok || !std::isfinite(readings.cold_junction_c)) {
            continue;
        }
        // There is one cold junction for each module, so the series has no tc label and
        // append_thermocouple_series does not fit here.
        append_series_start(text, cold_junction, labels);
        text.append(",module=\"");
        text.append_integer(module);
        text.append("\"} ");
        text.append_fixed(readings.cold_junction_c, temperature_decimals);
        text.append('\n');
    }

    constexpr std::string_view reading_ok = "tcmon_reading_ok";
    append_family(text, reading_ok,
                  "1 if the thermocouple gave a temperature in the last pass, 0 if its reading "
                  "failed or lay beyond the conversion's range.",
                  "gauge");
    for (int module = 0; module < pass.module_count; ++module) {
        for (int tc = 1; tc <= thermocouples_per_module; ++tc) {
            // has_temperature is false for an input not in use as well, so without this test it
            // would read 0, just like a failed one.
            if (is_disabled(pass, module, tc)) {
                continue;
            }
            append_thermocouple_series(text, reading_ok, labels, module, tc);
            text.append("} ");
            text.append(has_temperature(pass.modules[module].thermocouples[tc - 1]) ? '1' : '0');
            text.append('\n');
        }
    }

    // The type and the conversion as an info series of their own, so that changing either
    // does not start new temperature series.
    constexpr std::string_view thermocouple_info = "tcmon_thermocouple_info";
    append_family(text, thermocouple_info,
                  "The type of a thermocouple, the conversion of its readings, its name and, "
                  "where it has a limit, its alarm's severity; always 1.",
                  "gauge");
    for (int module = 0; module < pass.module_count; ++module) {
        for (int tc = 1; tc <= thermocouples_per_module; ++tc) {
            // No test for inputs not in use here: the series tells of settings, not of readings.
            append_thermocouple_series(text, thermocouple_info, labels, module, tc);
            const char type = physics::type_letter(labels.types[module][tc - 1]);
            // A single char has no terminating null, so the view is given its length of 1. It is
            // read within the call, while type is still in scope.
            append_label(text, ',', "type", std::string_view(&type, 1));
            const std::string_view own = labels.conversions[module][tc - 1];
            // An empty entry means the thermocouple has no conversion of its own and takes the
            // monitor's.
            append_label(text, ',', "conversion", own.empty() ? labels.conversion : own);
            if (!labels.names[module][tc - 1].empty()) {
                append_label(text, ',', "name", labels.names[module][tc - 1]);
            }
            // Tests whether the optionals hold a value, not what it is, so a limit of 0.0 degrees
            // counts as a limit.
            if (labels.low_c[module][tc - 1] || labels.high_c[module][tc - 1]) {
                append_label(text, ',', "severity",
                             severity_word(labels.severities[module][tc - 1]));
            }
            text.append("} 1\n");
        }
    }

    // The lab's limits and whether each thermocouple is beyond one, for the thermocouples that
    // have a limit: one rule on tcmon_alarm covers them all.
    auto has_limit = [&labels, &pass](int module, int tc) {
        // Unlike the severity label above, this also asks that the input be in use. The limit and
        // alarm families all choose their thermocouples by it, so they cover the same ones.
        return !is_disabled(pass, module, tc) &&
               (labels.low_c[module][tc - 1] || labels.high_c[module][tc - 1]);
    };
    // Found out beforehand because the headers come first: with no limit at all, the four families
    // below are left out whole, header lines included.
    bool any_limit = false;
    for (int module = 0; module < pass.module_count; ++module) {
        for (int tc = 1; tc <= thermocouples_per_module; ++tc) {
            any_limit = any_limit || has_limit(module, tc);
        }
    }
    if (any_limit) {
        constexpr std::string_view limit = "tcmon_limit_celsius";
        append_family(text, limit,
                      "A limit of a thermocouple from the set-up, in degrees Celsius: below low "
                      "or above high is an alarm.",
                      "gauge");
        for (int module = 0; module < pass.module_count; ++module) {
            for (int tc = 1; tc <= thermocouples_per_module; ++tc) {
                if (!has_limit(module, tc)) {
                    continue;
                }
                // Pointers to the optionals in labels, so one loop body serves both sides. A
                // thermocouple with only a high limit gives one series, with bound="high".
                const std::pair<std::string_view, const std::optional<double>*> bounds[] = {
                    {"low", &labels.low_c[module][tc - 1]},
                    {"high", &labels.high_c[module][tc - 1]}};
                for (auto [bound, value] : bounds) {
                    if (!*value) {
                        continue;
                    }
                    append_thermocouple_series(text, limit, labels, module, tc);
                    append_label(text, ',', "bound", bound);
                    text.append("} ");
                    // The first star reaches the optional and the second its number, which the
                    // test above has shown to be there.
                    text.append_fixed(**value, temperature_decimals);
                    text.append('\n');
                }
            }
        }
        constexpr std::string_view alarm = "tcmon_alarm";
        append_family(text, alarm,
                      "1 while the thermocouple is in alarm: beyond a limit of the set-up, or "
                      "without a reading (until a temperature is back inside by the deadband), "
                      "else 0.",
                      "gauge");
        for (int module = 0; module < pass.module_count; ++module) {
            for (int tc = 1; tc <= thermocouples_per_module; ++tc) {
                if (!has_limit(module, tc)) {
                    continue;
                }
                append_thermocouple_series(text, alarm, labels, module, tc);
                text.append("} ");
                // The alarm is taken as the pass recorded it; no temperature is compared with a
                // limit here. Every kind other than none gives 1.
                text.append(pass.modules[module].thermocouples[tc - 1].alarm == LimitAlarm::none
                                ? '0'
                                : '1');
                text.append('\n');
            }
        }
        constexpr std::string_view alarm_kind = "tcmon_alarm_kind";
        append_family(text, alarm_kind,
                      "1 for the kind of the thermocouple's alarm in force (high, low or "
                      "no_reading), else 0.",
                      "gauge");
        // none is left out: a thermocouple that is not in alarm shows 0 for all three kinds.
        constexpr LimitAlarm kinds[] = {LimitAlarm::high, LimitAlarm::low, LimitAlarm::no_reading};
        for (int module = 0; module < pass.module_count; ++module) {
            for (int tc = 1; tc <= thermocouples_per_module; ++tc) {
                if (!has_limit(module, tc)) {
                    continue;
                }
                // All three series are written each time, so a change from high to no_reading
                // flips two values instead of ending one series and starting another.
                for (LimitAlarm kind : kinds) {
                    append_thermocouple_series(text, alarm_kind, labels, module, tc);
                    append_label(text, ',', "kind", alarm_word(kind));
                    text.append("} ");
                    text.append(pass.modules[module].thermocouples[tc - 1].alarm == kind ? '1'
                                                                                         : '0');
                    text.append('\n');
                }
            }
        }
        constexpr std::string_view alarm_since = "tcmon_alarm_since_timestamp_seconds";
        append_family(text, alarm_since,
                      "Start of the thermocouple's alarm in force, in seconds since 1970 UTC.",
                      "gauge");
        for (int module = 0; module < pass.module_count; ++module) {
            for (int tc = 1; tc <= thermocouples_per_module; ++tc) {
                const ThermocoupleReading& reading = pass.modules[module].thermocouples[tc - 1];
                // The start means something only during an alarm. Outside one the sample is left
                // out, since a 0 would read as the year 1970.
                if (!has_limit(module, tc) || reading.alarm == LimitAlarm::none) {
                    continue;
                }
                append_thermocouple_series(text, alarm_since, labels, module, tc);
                text.append("} ");
                // Dividing by a floating 1000.0 keeps the milliseconds: 1798034600250 becomes
                // 1798034600.250.
                text.append_fixed(static_cast<double>(reading.alarm_since_unix_ms) / 1000.0,
                                  timestamp_decimals);
                text.append('\n');
            }
        }
    }

    // From here on the families belong to the monitor as a whole, one series each, and are written
    // whatever the readings or limits were.
    constexpr std::string_view last_pass = "tcmon_last_pass_timestamp_seconds";
    append_family(text, last_pass, "End of the last pass in seconds since 1970 UTC.", "gauge");
    append_series_start(text, last_pass, labels);
    text.append("} ");
    text.append_fixed(static_cast<double>(pass.end_unix_ms) / 1000.0, timestamp_decimals);
    text.append('\n');

    append_monitor_integer(text, "tcmon_interval_seconds",
                           "Seconds from the start of one pass to the start of the next; 0 for "
                           "passes back to back.",
                           "gauge", labels, labels.interval_s);

    append_monitor_integer(text, "tcmon_metrics_interval_seconds",
                           "How often at most this file is replaced, in seconds (at once besides "
                           "for an alarm's change and the end).",
                           "gauge", labels, interval.count());

    // passes_total already includes the pass being written. It is the one counter here; the other
    // families are gauges.
    append_monitor_integer(text, "tcmon_passes_total",
                           "Passes completed since the monitor started.", "counter", labels,
                           pass.passes_total);

    constexpr std::string_view build_info = "tcmon_build_info";
    append_family(text, build_info, "The monitor's release; always 1.", "gauge");
    append_series_start(text, build_info, labels);
    // The release is text and a sample's value must be a number, so it travels as a label, escaped
    // like the others, on a constant 1.
    append_label(text, ',', "version", labels.version);
    text.append("} 1\n");
}

}  // namespace record
