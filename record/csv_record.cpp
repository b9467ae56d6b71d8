// The log's CSV form: its header, one row per pass, and whether an existing file may be
// appended to.
#include "record/csv_record.h"

#include "record/local_time.h"

namespace record {

namespace {

constexpr int decimals = 2;

}  // namespace

void format_csv_row(const PassRecord& pass, CsvRow& row) {
    row.clear();
    append_iso8601(row, local_time_of(pass.end_unix_ms));
    for (const ModuleReadings& module : pass.modules) {
        row.append(',');
        if (module.cold_junction_ok && std::isfinite(module.cold_junction_c)) {
            row.append_fixed(module.cold_junction_c, decimals);
        }
        for (const ThermocoupleReading& reading : module.thermocouples) {
            row.append(',');
            if (has_temperature(reading)) {
                row.append_fixed(reading.temperature_c, decimals);
            }
        }
    }
    row.append('\n');
}

LogStart check_log_start(std::string_view file_start) {
    if (file_start.empty()) {
        return LogStart::write_header;
    }
    if (!file_start.starts_with(csv_header)) {
        return LogStart::refuse;
    }
    const std::string_view line_end = file_start.substr(csv_header.size());
    // A header alone without its line end is the header all the same (a file cut short).
    if (line_end.empty() || line_end.starts_with("\n") || line_end.starts_with("\r\n")) {
        return LogStart::append;
    }
    return LogStart::refuse;
}

}  // namespace record
