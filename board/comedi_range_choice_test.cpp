// The range an analogue input is read in.
#include "board/comedi_range_choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace board {
namespace {

// Each row gives choose_range a table and the answer it must return: the narrowest range that
// holds -5 to +5 V, the widest where none does, or nothing where no entry is in volts.
TEST(ChooseRange, NarrowestHoldingTheConvertersSpanElseWidest) {
    // Its width of 16 exceeds the 2 of the +-1 V range it is paired with below, so it would win as
    // the widest if the unit were ignored.
    const ComediRange in_ma{4.0, 20.0, false};
    struct Case {
        const char* what;
        std::vector<ComediRange> ranges;
        // An index into ranges that also counts the entries not in volts.
        std::optional<int> chosen;
    };
    for (const Case& c : {
             Case{"the +-5 V of a board with +-10, +-5, +-1",
                  {{-10, 10, true}, {-5, 5, true}, {-1, 1, true}},
                  1},
             Case{"+-10 V when the next holds less", {{-10, 10, true}, {-2.5, 2.5, true}}, 0},
             Case{"+-5 V from a list in any order",
                  {{-1, 1, true}, {-5, 5, true}, {-10, 10, true}},
                  1},
             Case{"exactly -5 to +5 holds it", {{-5.0, 5.0, true}}, 0},
             Case{"unipolar 0 to 10 V holds no negative volts: widest",
                  {{0, 10, true}, {0, 5, true}},
                  0},
             Case{"a range short of -5 V does not hold it: widest",
                  {{-4.99, 5, true}, {-1, 1, true}},
                  0},
             Case{"the widest of narrow ones", {{-0.5, 0.5, true}, {-2, 2, true}}, 1},
             Case{"only ranges in volts count", {in_ma, {-1, 1, true}}, 1},
             Case{"a tie goes to the first", {{-10, 10, true}, {-10, 10, true}}, 0},
             Case{"none in volts", {in_ma}, std::nullopt},
             Case{"no ranges at all", {}, std::nullopt},
         }) {
        EXPECT_EQ(choose_range(c.ranges), c.chosen) << c.what;
    }
}

}  // namespace
}  // namespace board
