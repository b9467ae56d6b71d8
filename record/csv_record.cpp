// The log's CSV form: its header, one row per pass, and whether an existing file may be
// appended to.
#include "record/csv_record.h"

#include <array>
#include <string>

#include "record/local_time.h"

namespace record {

namespace {

constexpr int decimals = 2;

// Whether text starts with header as a whole line (or is the header alone, a file cut short).
bool starts_with_line(std::string_view text, std::string_view header) {
    if (!text.starts_with(header)) {
        return false;
    }
    const std::string_view line_end = text.substr(header.size());
    // The header of one module is also the beginning of the header of two, which goes on with
    // ",m1_cj_c". Without the check for a line end, a two-module log would pass for a one-module
    // log.
    return line_end.empty() || line_end.starts_with("\n") || line_end.starts_with("\r\n");
}

}  // namespace

std::string_view csv_header(int module_count) {
    // Built once and kept for the whole program, so the returned views stay valid.
    static const std::array<std::string, largest_module_count> headers = [] {
        std::array<std::string, largest_module_count> all;
        std::string header = "time";
        for (int module = 0; module < largest_module_count; ++module) {
            const std::string m = "m" + std::to_string(module);
            header += "," + m + "_cj_c";
            for (int tc = 1; tc <= thermocouples_per_module; ++tc) {
                header += "," + m + "_tc" + std::to_string(tc) + "_c";
            }
            // header keeps growing, so entry 0 holds the columns of module 0 and entry 1 those of
            // modules 0 and 1. This is why the lookup below uses module_count - 1, and a count of
            // 0 would index out of range.
            all[static_cast<std::size_t>(module)] = header;
        }
        return all;
    }();
    return headers[static_cast<std::size_t>(module_count - 1)];
}

void format_csv_row(const PassRecord& pass, CsvRow& row) {
    row.clear();
    append_iso8601(row, local_time_of(pass.end_unix_ms));
    for (int index = 0; index < pass.module_count; ++index) {
        const ModuleReadings& module = pass.modules[static_cast<std::size_t>(index)];
        // The comma is written even when the cell stays empty, so later values keep their columns.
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

LogStart check_log_start(std::string_view file_start, int module_count) {
    if (file_start.empty()) {
        return LogStart::write_header;
    }
    if (starts_with_line(file_start, csv_header(module_count))) {
        return LogStart::append;
    }
    // Reached only when the expected header did not match.
    for (int other = 1; other <= largest_module_count; ++other) {
        if (other != module_count && starts_with_line(file_start, csv_header(other))) {
            return LogStart::move_aside;
        }
    }
    return LogStart::refuse;
}

}  // namespace record
