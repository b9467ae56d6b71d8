// A pass with every kind of reading in it, for tests of the record's forms and files.
#pragma once

#include <cstdint>

#include "record/pass_record.h"

namespace record::testing {

// 2026-12-23T14:04:05.123 UTC.
inline constexpr std::int64_t sample_end_unix_ms = 1798034645123;

// Module 0: cold junction 24.996; tc1 25, tc2 failed, tc3 LOW, tc4 -196.004, tc5 1234.567,
// tc6 -0.001. Module 1: cold junction failed; tc1 HIGH, tc2 to tc6 failed but tc6 at 99.5.
// passes_total 42.
PassRecord sample_pass();

}  // namespace record::testing
