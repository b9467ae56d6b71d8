// The readings of the last pass in the Prometheus text exposition format, for a textfile
// collector.
#include "record/metrics_text.h"

namespace record {

namespace {

constexpr int temperature_decimals = 2;
// Three decimals keep the milliseconds of end_unix_ms: 1798034645123 becomes 1798034645.123.
constexpr int timestamp_decimals = 3;

// Call it right before the samples of the same name: the format wants the lines of a family in one
// group, with # TYPE ahead of the first sample. The help goes in unescaped, so it must hold no
// backslash or line break.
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

// name{module="M",tc="N" — the rest of the labels and the value follow.
void append_thermocouple_labels(MetricsText& text, std::string_view name, int module, int tc) {
    text.append(name);
    text.append("{module=\"");
    // Modules count from 0 and thermocouples from 1, as in the CSV column names. Both families
    // that use these labels therefore agree on module and tc and can be matched in a query.
    text.append_integer(module);
    text.append("\",tc=\"");
    text.append_integer(tc);
    text.append('"');
}

}  // namespace

// Rebuilds the whole text for each pass, family by family, from the pass and the fixed labels.
// Nothing is returned about the fit, so text.overflowed() has to be asked afterwards.
void format_metrics(const PassRecord& pass, const RecordLabels& labels, MetricsText& text) {
    text.clear();

    constexpr std::string_view temperature = "tcmon_temperature_celsius";
    append_family(text, temperature, "Temperature of a thermocouple in degrees Celsius.", "gauge");
    for (int module = 0; module < recorded_modules; ++module) {
        for (int tc = 1; tc <= thermocouples_per_module; ++tc) {
            // tc is the number shown in the label, so the index is one less: tc 4 is
            // thermocouples[3] and labels.types[module][3].
            const ThermocoupleReading& reading = pass.modules[module].thermocouples[tc - 1];
            // Left out rather than written as 0, which would be a valid temperature. The gap is
            // explained by the 0 in tcmon_reading_ok.
            if (!has_temperature(reading)) {
                continue;
            }
            append_thermocouple_labels(text, temperature, module, tc);
            text.append(",type=\"");
            text.append(physics::type_letter(labels.types[module][tc - 1]));
            text.append("\",conversion=\"");
            // Goes between the quotes as it stands, so the conversion's name must hold no quote,
            // backslash or line break.
            text.append(labels.conversion);
            text.append("\"} ");
            text.append_fixed(reading.temperature_c, temperature_decimals);
            text.append('\n');
        }
    }

    constexpr std::string_view cold_junction = "tcmon_cold_junction_celsius";
    append_family(text, cold_junction,
                  "Temperature of a module's cold junction in degrees Celsius.", "gauge");
    for (int module = 0; module < recorded_modules; ++module) {
        const ModuleReadings& readings = pass.modules[module];
        // The same condition as for the cold-junction cell in format_csv_row, so the log and the
        // metrics leave out the same values. Change both together.
        if (!readings.cold_junction_ok || !std::isfinite(readings.cold_junction_c)) {
            continue;
        }
        text.append(cold_junction);
        text.append("{module=\"");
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
    for (int module = 0; module < recorded_modules; ++module) {
        for (int tc = 1; tc <= thermocouples_per_module; ++tc) {
            append_thermocouple_labels(text, reading_ok, module, tc);
            text.append("} ");
            // Uses the same test as the temperature loop, so a 1 stands exactly where a
            // temperature sample was written. All twelve thermocouples get a line, whatever their
            // state.
            text.append(has_temperature(pass.modules[module].thermocouples[tc - 1]) ? '1' : '0');
            text.append('\n');
        }
    }

    append_family(text, "tcmon_last_pass_timestamp_seconds",
                  "End of the last pass in seconds since 1970 UTC.", "gauge");
    text.append("tcmon_last_pass_timestamp_seconds ");
    // Divided as a double, since an integer division would drop the milliseconds. For present-day
    // times a double's steps are well below a microsecond, so three decimals come out right.
    text.append_fixed(static_cast<double>(pass.end_unix_ms) / 1000.0, timestamp_decimals);
    text.append('\n');

    append_family(text, "tcmon_passes_total", "Passes completed since the monitor started.",
                  "counter");
    text.append("tcmon_passes_total ");
    // Written as an integer because a double would lose the last digits of counts above 2^53.
    text.append_integer(pass.passes_total);
    text.append('\n');
}

}  // namespace record
