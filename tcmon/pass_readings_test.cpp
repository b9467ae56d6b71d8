// The readings of a pass that count as answered: every status but a failed reading.
#include "tcmon/pass_readings.h"

#include <gtest/gtest.h>

namespace tcmon {
namespace {

using record::ReadingStatus;

TEST(ReadingsTaken, CountsEveryReadingButAFailedOne) {
    record::PassRecord pass;
    for (auto& module : pass.modules) {
        for (auto& reading : module.thermocouples) {
            reading.status = ReadingStatus::ok;
        }
    }
    EXPECT_EQ(readings_taken(pass), 12);
    pass.modules[0].thermocouples[0].status = ReadingStatus::low;
    pass.modules[1].thermocouples[5].status = ReadingStatus::high;
    EXPECT_EQ(readings_taken(pass), 12);
    pass.modules[0].thermocouples[2].status = ReadingStatus::failed;
    pass.modules[1].thermocouples[5].status = ReadingStatus::failed;
    EXPECT_EQ(readings_taken(pass), 10);
    EXPECT_EQ(readings_taken(record::PassRecord{}), 0);  // a pass not yet read: all failed
}

}  // namespace
}  // namespace tcmon
