// A pass with every kind of reading in it, for tests of the record's forms and files.
#include "record/testing/sample_pass.h"

namespace record::testing {

PassRecord sample_pass() {
    PassRecord pass;
    pass.end_unix_ms = sample_end_unix_ms;
    pass.passes_total = 42;
    auto& m0 = pass.modules[0];
    m0.cold_junction_ok = true;
    m0.cold_junction_c = 24.996f;
    m0.thermocouples = {{{ReadingStatus::ok, 25.0f},
                         {ReadingStatus::failed, 0.0f},
                         {ReadingStatus::low, 0.0f},
                         {ReadingStatus::ok, -196.004f},
                         {ReadingStatus::ok, 1234.567f},
                         {ReadingStatus::ok, -0.001f}}};
    auto& m1 = pass.modules[1];
    m1.cold_junction_ok = false;
    m1.thermocouples[0] = {ReadingStatus::high, 0.0f};
    m1.thermocouples[5] = {ReadingStatus::ok, 99.5f};
    return pass;
}

}  // namespace record::testing
