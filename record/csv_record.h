// The log's CSV form: its header, one row per pass, and whether an existing file may be
// appended to.
#pragma once

#include <cstddef>
#include <string_view>

#include "record/pass_record.h"
#include "text/short_text.h"

namespace record {

// The first line of every log, without its line end.
inline constexpr std::string_view csv_header =
    "time,"
    "m0_cj_c,m0_tc1_c,m0_tc2_c,m0_tc3_c,m0_tc4_c,m0_tc5_c,m0_tc6_c,"
    "m1_cj_c,m1_tc1_c,m1_tc2_c,m1_tc3_c,m1_tc4_c,m1_tc5_c,m1_tc6_c";

// Room for the longest row: the time, and fourteen cells of up to 39 digits, sign and decimals.
using CsvRow = text::FixedText<1024>;

// Writes the pass as one row ending in "\n": the local time of its end, then each module's
// cold junction and thermocouples in degrees Celsius with two decimals. A failed reading or
// one beyond the conversion's range leaves its cell empty.
void format_csv_row(const PassRecord& pass, CsvRow& row);

// What to do with a log file found at start.
enum class LogStart { write_header, append, refuse };

// file_start: the file's first bytes (at least csv_header.size() + 2 of them when it has that
// many). An empty file gets the header; one that begins with the header line is appended to;
// anything else is refused.
LogStart check_log_start(std::string_view file_start);

}  // namespace record
