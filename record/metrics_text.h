// The readings of the last pass in the Prometheus text exposition format, for a textfile
// collector.
#pragma once

#include <chrono>

#include "record/pass_record.h"
#include "text/short_text.h"

namespace record {

// Room for all families of the largest installation, with every value at its longest.
using MetricsText = text::FixedText<65536>;

// Writes the whole exposition, # HELP and # TYPE lines included, every sample labelled with
// the monitor. A thermocouple with no temperature (failed, or beyond the conversion's range)
// has no temperature sample and reads 0 in tcmon_reading_ok; a module whose cold junction
// failed has no cold-junction sample. The types and the conversion label only
// tcmon_thermocouple_info, and the release only tcmon_build_info. interval is how often at
// most the file is replaced (tcmon_metrics_interval_seconds), so that a rule can judge when a
// file's last pass is old.
void format_metrics(const PassRecord& pass, const RecordLabels& labels,
                    std::chrono::seconds interval, MetricsText& text);

}  // namespace record
