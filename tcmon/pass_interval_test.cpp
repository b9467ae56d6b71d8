// The wait between passes: to its deadline in slices, whatever wakes it early.
#include "tcmon/pass_interval.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/testing/manual_clock.h"

namespace tcmon {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Runs wait_for_next_pass on a manual clock that the pause callback moves forward, so minutes of
// waiting take no real time. How far a callback advances the clock stands for a full sleep or one
// cut short, and the counts of pauses and looks show the path taken through the loop.
TEST(PassInterval, SleepsToTheDeadlineInSlicesAndLooksUpBetweenThem) {
    core::testing::ManualClock clock;
    const auto deadline = clock.now() + milliseconds(2500);
    std::vector<microseconds> pauses;
    int looks = 0;
    const IntervalWaitEnd end = wait_for_next_pass(
        clock, deadline, headless_look_ms,
        [&](microseconds duration) {
            pauses.push_back(duration);
            clock.advance(duration);
        },
        [&] {
            ++looks;
            return false;
        });
    EXPECT_EQ(end, IntervalWaitEnd::deadline);
    EXPECT_EQ(clock.now(), deadline);
    EXPECT_EQ(pauses, (std::vector<microseconds>{seconds(1), seconds(1), milliseconds(500)}));
    // Looks at 0, 1, 2 and 2.5 s: one before each of the three pauses, and one more before the
    // clock is found at the deadline.
    EXPECT_EQ(looks, 4);
}

TEST(PassInterval, AStormOfWakesKeepsTheDeadline) {
    // Every pause is cut short after 1 ms, as by a signal per millisecond.
    core::testing::ManualClock clock;
    const auto start = clock.now();
    const auto deadline = start + seconds(300);
    int pauses = 0;
    const IntervalWaitEnd end = wait_for_next_pass(
        clock, deadline, headless_look_ms,
        [&](microseconds duration) {
            ++pauses;
            // The clock moves at most 1 ms however long a pause was asked for, so 300 s takes
            // 300,000 pauses; a wait that added up the requested times would end far too early.
            clock.advance(std::min<microseconds>(duration, milliseconds(1)));
        },
        [] { return false; });
    EXPECT_EQ(end, IntervalWaitEnd::deadline);
    EXPECT_EQ(clock.now(), deadline) << "never before it";
    EXPECT_EQ(pauses, 300'000);
}

TEST(PassInterval, APassLongerThanTheIntervalIsFollowedAtOnce) {
    core::testing::ManualClock clock;
    // Already 5 ms past, so the first clock reading ends the wait, after one look_up and before
    // any pause.
    const auto deadline = clock.now() - milliseconds(5);
    int pauses = 0;
    int looks = 0;
    EXPECT_EQ(wait_for_next_pass(
                  clock, deadline, screen_look_ms, [&](microseconds) { ++pauses; },
                  [&] {
                      ++looks;
                      return false;
                  }),
              IntervalWaitEnd::deadline);
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(looks, 1);
}

TEST(PassInterval, AKeyEndsTheWaitWithinALook) {
    core::testing::ManualClock clock;
    const auto start = clock.now();
    int looks = 0;
    const IntervalWaitEnd end = wait_for_next_pass(
        clock, start + seconds(60), screen_look_ms,
        [&](microseconds duration) { clock.advance(duration); },
        [&] { return ++looks == 3; });  // the key comes during the second pause
    EXPECT_EQ(end, IntervalWaitEnd::ended);
    // Looks fall at 0, 50 and 100 ms; the third ends the wait, long before the 60 s deadline.
    EXPECT_EQ(clock.now() - start, 2 * screen_look_ms);
}

}  // namespace
}  // namespace tcmon
