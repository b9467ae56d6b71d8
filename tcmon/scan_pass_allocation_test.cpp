// Once the monitor runs, its scan passes do not touch the heap: not for a failed reading, the
// board's notice, the reference functions, the record's notice or the set-up's corrections and
// alarms.
#include <gtest/gtest.h>

#include "board/testing/scene_board.h"
#include "board/testing/timed_port_bus.h"
#include "console/testing/fakes.h"
#include "console/testing/screen_fixture.h"
#include "core/testing/allocation_counter.h"
#include "core/testing/manual_clock.h"
#include "tcmon/scan_pass.h"

namespace tcmon {
namespace {

// A board on the monitor's ports in simulated time, 1 us per port access, so that a stuck
// reading waits out its bound at once.
struct TimedBoard {
    explicit TimedBoard(const char* scene_text) : board(board::testing::scene_board(scene_text)) {}

    std::unique_ptr<board::SimulatedBoard> board;
    core::testing::ManualClock monotonic_clock;
    board::testing::TimedPortBus bus{*board, monotonic_clock, std::chrono::microseconds(1)};
    board::Handshake handshake{bus, board::BoardPorts{797, 796, 798}, monotonic_clock};
};

// Takes the passes and answers with a status the test sets.
class StatusSink final : public PassRecordSink {
  public:
    void take_pass(record::PassRecord&) override {}
    record::RecordStatus status() const override { return next_status; }
    record::RecordStatus next_status;
};

TEST(ScanPass, PassesAllocateNothing) {
    console::testing::ConsoleFixture console;
    console::testing::SettableClock clock;
    TimedBoard answering("3=55032,19=55032");
    TimedBoard stuck("busy=stuck");
    MeasurementContext on_answering{answering.handshake, clock, answering.monotonic_clock};
    MeasurementContext on_stuck{stuck.handshake, clock, stuck.monotonic_clock};
    StatusSink sink;
    ScanState state(console.screen.screen_shown());
    state.record = &sink;
    state.conversion.mode = ConversionMode::its90;
    // Counted pass by pass, so that the checks of row 25 between them are not counted.
    std::size_t allocations = 0;
    const auto counted_pass = [&](MeasurementContext& context) {
        const std::size_t before = core::testing::allocation_count();
        scan_pass(context, console.screen, state);
        allocations += core::testing::allocation_count() - before;
    };
    scan_pass(on_answering, console.screen, state);  // warm-up
    counted_pass(on_stuck);                          // markers and the board's notice
    EXPECT_EQ(console.row(25), "Board at port 797 does not answer");
    counted_pass(on_answering);  // blanks the notice
    EXPECT_EQ(console.row(25), "");
    sink.next_status.log_behind = true;
    counted_pass(on_answering);  // the record's notice
    EXPECT_EQ(console.row(25), "Log file falling behind");

    // A lab's set-up: corrections, and alarms that begin, last and end with their notice.
    setup::ThermocoupleSetups setups{};
    setups[1][2].name = "furnace zone 1";
    setups[1][2].gain = 1.002;
    setups[1][2].high_c = 20.0;
    setups[0][0].low_c = 30.0;
    state.setups = &setups;
    counted_pass(on_answering);
    // Row 25 rounds as the field does: the cold junction's 24.85 C shows as 24.8 in both.
    EXPECT_EQ(console.row(3).substr(11, 6), "  24.8");
    EXPECT_EQ(console.row(25), "TC 0.1: 24.8 below 30.0 (+1)");
    counted_pass(on_answering);
    counted_pass(on_stuck);  // no reading: the alarms go on, of another kind
    EXPECT_EQ(console.row(25), "Board at port 797 does not answer");
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
}  // namespace tcmon
