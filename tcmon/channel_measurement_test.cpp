// The reading of one input: selection and midnight guard, settling wait, average and scale.
#include "tcmon/channel_measurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board/sim_scene.h"
#include "board/simulated_board.h"
#include "board/testing/logging_port_bus.h"
#include "board/testing/scene_board.h"
#include "console/clock.h"
#include "console/testing/fakes.h"
#include "core/orderly_end.h"
#include "core/testing/end_request_catcher.h"
#include "core/testing/manual_clock.h"

namespace tcmon {
namespace {

const board::BoardPorts ports{797, 796, 798};

// The simulated board playing a scene, behind a bus that logs every access.
struct LoggedBoard {
    explicit LoggedBoard(std::string_view scene_text = "")
        : board(board::testing::scene_board(scene_text)) {}

    // The channel codes written before the first read of the base port.
    std::vector<std::uint8_t> codes_before_discard() const {
        std::vector<std::uint8_t> codes;
        for (const auto& access : bus.log()) {
            if (access.kind == board::testing::AccessKind::read && access.port == ports.base_port) {
                break;
            }
            if (access.kind == board::testing::AccessKind::write) {
                codes.push_back(access.value);
            }
        }
        return codes;
    }

    std::unique_ptr<board::SimulatedBoard> board;
    board::testing::LoggingPortBus bus{*board};
    core::testing::ManualClock monotonic_clock;
    board::Handshake handshake{bus, ports, monotonic_clock};
};

// A clock that gives one scripted time per stretch between pauses; a pause past the end of
// the script means the wait went on too long.
class ScriptedClock final : public console::Clock {
  public:
    explicit ScriptedClock(std::vector<long long> hundredths)
        : hundredths_(std::move(hundredths)) {}
    console::TimeOfDay time_of_day() override {
        long long h = hundredths_[index_];
        return {static_cast<int>(h / 360000), static_cast<int>(h / 6000 % 60),
                static_cast<int>(h / 100 % 60), static_cast<int>(h % 100)};
    }
    void pause(std::chrono::microseconds) override {
        if (index_ + 1 == hundredths_.size()) {
            throw std::runtime_error("waited past the last scripted time");
        }
        ++index_;
    }
    void pause_to_next_hundredth() override { pause(std::chrono::milliseconds(10)); }
    std::size_t index() const { return index_; }

  private:
    std::vector<long long> hundredths_;
    std::size_t index_ = 0;
};

constexpr long long hundredths_of(int hours, int minutes, int seconds, int hundredths) {
    return ((hours * 60LL + minutes) * 60 + seconds) * 100 + hundredths;
}

TEST(ChannelMeasurement, GuardLetsAReadingStartAt86399_90) {
    LoggedBoard board;
    console::testing::SettableClock clock;
    clock.set(23, 59, 59, 90);
    MeasurementContext context{board.handshake, clock, board.monotonic_clock};
    ASSERT_TRUE(measure_channel(context, 0, 0).has_value());
    EXPECT_EQ(board.codes_before_discard(), std::vector<std::uint8_t>{0x00});
}

TEST(ChannelMeasurement, GuardRepeatsTheSelectionUntilAfterMidnight) {
    LoggedBoard board;
    console::testing::SettableClock clock;
    clock.set(23, 59, 59, 91);
    MeasurementContext context{board.handshake, clock, board.monotonic_clock};
    ASSERT_TRUE(measure_channel(context, 1, 7).has_value());
    // Selected at .91 to .99, each held back, and once more at midnight.
    EXPECT_EQ(board.codes_before_discard(), std::vector<std::uint8_t>(10, 0x17));
    // Then the settling wait from 0.00.
    EXPECT_EQ(clock.hundredths(), 6);
}

TEST(ChannelMeasurement, SettlingWaitCountsTimePassedAcrossMidnight) {
    LoggedBoard board;
    // Start and guard at 86399.88; 86399.94 is only 0.0546875 s later in single precision.
    ScriptedClock clock({hundredths_of(23, 59, 59, 88), hundredths_of(23, 59, 59, 94), 5});
    MeasurementContext context{board.handshake, clock, board.monotonic_clock};
    ASSERT_TRUE(measure_channel(context, 0, 1).has_value());
    EXPECT_EQ(clock.index(), 2u);
}

// The wait ends at the first clock reading at least 0.06 s (as single precision) after the
// start; where the clock's seconds are coarse in single precision that takes 7 hundredths.
TEST(ChannelMeasurement, SettlingWaitEndsAtTheFirstReadingThatHasPassed) {
    struct Case {
        long long start_hundredths;
        long long waited_hundredths;
    };
    const Case cases[] = {
        {hundredths_of(0, 0, 0, 0), 6},
        {hundredths_of(0, 0, 1, 0), 7},  // 1.06 is held just below 1 + 0.06
        {hundredths_of(12, 0, 0, 0), 7},
        {hundredths_of(23, 59, 50, 0), 6},
    };
    for (const auto& c : cases) {
        LoggedBoard board;
        console::testing::SettableClock clock;
        clock.set_hundredths(c.start_hundredths);
        MeasurementContext context{board.handshake, clock, board.monotonic_clock};
        ASSERT_TRUE(measure_channel(context, 0, 0).has_value());
        EXPECT_EQ(clock.hundredths() - c.start_hundredths, c.waited_hundredths)
            << "start " << c.start_hundredths;
        // One pause per hundredth: the wait sleeps between clock readings instead of spinning.
        EXPECT_EQ(clock.pauses(), c.waited_hundredths);
        // Nothing touched the board during the wait.
        const auto log = board.bus.log();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[0].kind, board::testing::AccessKind::write);
        EXPECT_EQ(log[1], (board::testing::PortAccess{board::testing::AccessKind::read,
                                                      ports.base_port, 0x00}));
    }
}

// The computed end of the wait, worked out by hand from the single-precision readings (the
// settling time is 0.0599999986589 s): where the clock's seconds are coarse, 0.06 s later reads
// a little less than that and the wait takes a seventh hundredth. Over the whole day it is six
// or seven.
TEST(ChannelMeasurement, TheComputedEndIsTheFirstHundredthThatShowsTheTimePassed) {
    const struct {
        long long start_hundredths;
        int hundredths;
    } cases[] = {
        {hundredths_of(0, 0, 0, 0), 6},      // 0.06 - 0 reads as the settling time itself
        {hundredths_of(0, 0, 1, 0), 7},      // 1.06 reads 1.05999994
        {hundredths_of(0, 1, 0, 0), 6},      // 60.06 reads 60.0600014
        {hundredths_of(0, 10, 0, 0), 7},     // 600.06 reads 600.059998
        {hundredths_of(12, 0, 0, 3), 7},     // 43200.03125 to 43200.08984375 is 0.0586 s
        {hundredths_of(18, 12, 27, 41), 6},  // 65547.40625 to 65547.46875
        // Across midnight, 86400 s added to the reading after it: 86399.96875 to 0.03 is
        // 0.06125 s; 86399.9921875 to 0.05 only 0.0578 s.
        {hundredths_of(23, 59, 59, 97), 6},
        {hundredths_of(23, 59, 59, 99), 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hundredths_to_settle(c.start_hundredths), c.hundredths)
            << "start " << c.start_hundredths;
    }
    int shortest = 100;
    int longest = 0;
    for (long long start = 0; start < console::hundredths_per_day; ++start) {
        const int end = hundredths_to_settle(start);
        shortest = std::min(shortest, end);
        longest = std::max(longest, end);
    }
    EXPECT_EQ(shortest, 6);
    EXPECT_EQ(longest, 7);
}

// A time of day that sleeps a wait for a hundredth at once, as the real clock does, and counts
// its sleeps; a sleep may end some hundredths short of its mark (the time of day set back a
// little meanwhile).
class OneSleepClock final : public console::Clock {
  public:
    OneSleepClock(long long start_hundredths, long long short_by)
        : now_(start_hundredths), short_by_(short_by) {}
    console::TimeOfDay time_of_day() override {
        console::testing::SettableClock at;
        at.set_hundredths(now_);
        return at.time_of_day();
    }
    void pause(std::chrono::microseconds) override { ADD_FAILURE() << "pause, not a wait"; }
    void pause_to_next_hundredth() override {
        ++steps;
        now_ = (now_ + 1) % console::hundredths_per_day;
    }
    void pause_to_hundredths_after(long long from_hundredths, int hundredths) override {
        sleeps.push_back(hundredths);
        now_ = (from_hundredths + hundredths - short_by_) % console::hundredths_per_day;
    }
    long long now() const { return now_; }
    std::vector<int> sleeps;
    int steps = 0;

  private:
    long long now_;
    long long short_by_;
};

// The settling wait sleeps once, from the start reading to the hundredth that ends it; only a
// clock that shows less than that on waking is then stepped a hundredth at a time.
TEST(ChannelMeasurement, SettlingWaitSleepsOnceToTheHundredthThatEndsIt) {
    struct Case {
        long long start_hundredths;
        int hundredths;      // from the start to the end of the wait
        long long short_by;  // how far the sleep falls short of its mark
    };
    const Case cases[] = {
        {hundredths_of(0, 0, 0, 0), 6, 0},
        {hundredths_of(0, 0, 1, 0), 7, 0},  // 1.06 is held just below 1 + 0.06
        {hundredths_of(12, 0, 0, 0), 7, 0},
        {hundredths_of(23, 59, 50, 0), 6, 0},
        {hundredths_of(23, 59, 59, 88), 7, 0},  // 86399.94 is not enough, 86399.95 is
        {hundredths_of(23, 59, 59, 90), 6, 0},  // the last start the midnight guard lets go
        {hundredths_of(12, 0, 0, 0), 7, 2},
    };
    for (const auto& c : cases) {
        LoggedBoard board;
        OneSleepClock clock(c.start_hundredths, c.short_by);
        MeasurementContext context{board.handshake, clock, board.monotonic_clock};
        ASSERT_TRUE(measure_channel(context, 0, 4).has_value()) << c.start_hundredths;
        EXPECT_EQ(clock.sleeps, std::vector<int>{c.hundredths}) << c.start_hundredths;
        EXPECT_EQ(clock.steps, c.short_by) << c.start_hundredths;
        EXPECT_EQ(clock.now(), c.start_hundredths + c.hundredths) << c.start_hundredths;
        // The board was left alone during the wait: selected, then the discarded read.
        const auto log = board.bus.log();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[0].kind, board::testing::AccessKind::write);
        EXPECT_EQ(log[1].port, ports.base_port);
    }
}

// A time of day that goes its own way while the monotonic clock moves on by a hundredth at each
// of its steps: what it shows is a function of the number of steps slept.
class Wayward final : public console::Clock {
  public:
    Wayward(core::testing::ManualClock& monotonic, long long (*shown)(long long steps))
        : monotonic_(monotonic), shown_(shown) {}
    console::TimeOfDay time_of_day() override {
        console::testing::SettableClock at;
        at.set_hundredths(shown_(steps_));
        return at.time_of_day();
    }
    void pause(std::chrono::microseconds) override { ADD_FAILURE() << "pause, not a step"; }
    void pause_to_next_hundredth() override {
        if (++steps_ > 1000) {
            throw std::runtime_error("the wait did not end");
        }
        monotonic_.sleep_for(std::chrono::milliseconds(10));
    }
    long long steps() const { return steps_; }

  private:
    core::testing::ManualClock& monotonic_;
    long long (*shown_)(long long steps);
    long long steps_ = 0;
};

// The midnight guard and the settling wait end together once the monotonic clock shows
// clock_stall_bound_ms, however the time of day behaves; a clock that moves as it should ends
// them by its own rule, long before that.
TEST(ChannelMeasurement, AStalledTimeOfDayHoldsTheReadingNoLongerThanTheBound) {
    constexpr long long noon = hundredths_of(12, 0, 0, 0);
    struct Case {
        const char* name;
        long long (*shown)(long long steps);
        long long steps;
    };
    const Case cases[] = {
        {"never moves", [](long long) { return noon; }, 50},
        {"stuck at 86399.95", [](long long) { return hundredths_of(23, 59, 59, 95); }, 50},
        {"set back before 0.06 s have passed", [](long long steps) { return noon + steps % 5; },
         50},
        {"set back an hour at every step", [](long long steps) { return noon - steps * 360000; },
         1},
        // Seven hundredths at noon, where single precision is coarse (as above).
        {"moving with real time", [](long long steps) { return noon + steps; }, 7},
        {"moving across midnight",
         [](long long steps) { return (hundredths_of(23, 59, 59, 91) + steps) % 8640000; }, 15},
    };
    for (const Case& c : cases) {
        LoggedBoard board;
        Wayward clock(board.monotonic_clock, c.shown);
        MeasurementContext context{board.handshake, clock, board.monotonic_clock};
        const auto started = board.monotonic_clock.now();
        EXPECT_TRUE(measure_channel(context, 0, 3).has_value()) << c.name;
        EXPECT_EQ(clock.steps(), c.steps) << c.name;
        EXPECT_EQ(board.monotonic_clock.now() - started, std::chrono::milliseconds(10) * c.steps)
            << c.name;
        // The reading went on after the wait: discard and a hundred samples.
        EXPECT_EQ(board.bus.log().back().port, ports.base_port) << c.name;
    }
}

TEST(ChannelMeasurement, AveragesAndScalesToMillivolts) {
    struct Case {
        const char* name;
        const char* scene;  // input 5 of module 0, its samples cycled through the 100
        float expected_mv;
    };
    const Case cases[] = {
        {"all 32768", "5=32768", 0.0f},
        {"all 0", "5=0", -5000.00341796875f},
        {"all 65535", "5=65535", 4999.8505859375f},
        {"32768.5 rounds down to even", "5=32768/32769", 0.0f},
        {"32769.5 rounds up to even", "5=32769/32770", 0.3051759898662567f},
    };
    for (const auto& c : cases) {
        LoggedBoard board(c.scene);
        console::testing::SettableClock clock;
        MeasurementContext context{board.handshake, clock, board.monotonic_clock};
        const std::optional<float> mv = measure_channel(context, 0, 5);
        ASSERT_TRUE(mv.has_value()) << c.name;
        EXPECT_EQ(*mv, c.expected_mv) << c.name;
    }
}

TEST(ChannelMeasurement, ReadsOnceToDiscardThenOneHundredSamples) {
    LoggedBoard board("busy=0");  // every status read shows a conversion ready
    console::testing::SettableClock clock;
    MeasurementContext context{board.handshake, clock, board.monotonic_clock};
    ASSERT_TRUE(measure_channel(context, 0, 2).has_value());
    // Select, discard, then per sample: status, high byte, low byte.
    const auto log = board.bus.log();
    ASSERT_EQ(log.size(), 2u + 3u * samples_per_reading);
    for (int sample = 0; sample < samples_per_reading; ++sample) {
        const auto* access = &log[2 + 3 * sample];
        EXPECT_EQ(access[0].port, ports.status_port);
        EXPECT_EQ(access[1].port, ports.high_byte_port);
        EXPECT_EQ(access[2].port, ports.base_port);
    }
}

TEST(ChannelMeasurement, AnEndHandedBackByTheBusyWaitIsCarriedOutByTheReading) {
    auto stuck = board::testing::scene_board("busy=stuck");
    board::testing::LoggingPortBus bus(*stuck, 4096);
    core::testing::ManualClock monotonic_clock;
    board::Handshake handshake(bus, ports, monotonic_clock, core::end_pending);
    console::testing::SettableClock clock;
    MeasurementContext context{handshake, clock, monotonic_clock};
    core::testing::EndRequestCatcher catcher(monotonic_clock);
    core::request_end_by_signal(SIGTERM);
    EXPECT_THROW(measure_channel(context, 0, 3), core::testing::EndCarriedOut);
    // The selection, the discarded read, and the status reads up to the first look for an end:
    // the round of reads before the deadline is set and the round after it.
    EXPECT_EQ(bus.access_count(), 2 + 2 * board::status_reads_per_clock_check);
}

}  // namespace
}  // namespace tcmon
