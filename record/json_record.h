// A pass as one line of JSON (JSON Lines), for scripts that read a headless run's standard
// output.
#pragma once

#include <string>

#include "record/pass_record.h"

namespace record {

// The pass as one JSON object and "\n", into line (its room used again): "time" (the log's
// form of the pass's end), "pass" (its number), and "modules", each with "module" (0 or 1),
// "cold_junction_c" and "thermocouples", each with "number" (1 to 6), "name" (the set-up's, or
// null), "type" ("K"), "value" (degrees C with the log's two decimals, or null), "status"
// ("ok", "failed", "below_range", "above_range") and "alarm" (null, or "low" or "high" while
// the temperature is beyond a limit of the set-up). A cold junction that could not be read is
// null.
void format_json_line(const PassRecord& pass, const RecordLabels& labels, std::string& line);

}  // namespace record
