// The log's CSV form: its header, one row per pass, and whether an existing file may be
// appended to.
#pragma once

#include <cstddef>
#include <string_view>

#include "record/pass_record.h"
#include "text/short_text.h"

namespace record {

// The first line of every log of module_count modules (1 to largest_module_count), without its
// line end: "time", then m0_cj_c, m0_tc1_c to m0_tc6_c, and so on for each module read.
std::string_view csv_header(int module_count = physics::default_module_count);

// The longest header, that of the largest installation.
inline constexpr std::size_t longest_csv_header = 4 + largest_module_count * (8 + 6 * 9);

// Room for the longest row: the time, and 28 cells of up to 39 digits, sign and decimals.
using CsvRow = text::FixedText<2048>;

// Writes the pass as one row ending in "\n": the local time of its end, then each module's
// cold junction and thermocouples in degrees Celsius with two decimals. A failed reading, one
// beyond the conversion's range or an input not in use leaves its cell empty.
void format_csv_row(const PassRecord& pass, CsvRow& row);

// What to do with a log file found at start: write the header, append to it, move it aside
// (the monitor's own log of another installation) or refuse it.
enum class LogStart { write_header, append, move_aside, refuse };

// file_start: the file's first bytes (at least longest_csv_header + 2 of them when it has that
// many). An empty file gets the header; one that begins with the header line of module_count
// modules is appended to; one that begins with the header of another number of modules is
// moved aside; anything else is refused.
LogStart check_log_start(std::string_view file_start,
                         int module_count = physics::default_module_count);

}  // namespace record
