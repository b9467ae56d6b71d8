// A scan pass over the simulated board: the temperature table, failed readings and the order.
#include "tcmon/scan_pass.h"

#include <gtest/gtest.h>

#include <bitset>
#include <memory>
#include <string>
#include <vector>

#include "board/demo_signals.h"
#include "board/sim_scene.h"
#include "board/simulated_board.h"
#include "board/testing/timed_port_bus.h"
#include "console/cell_buffer.h"
#include "console/testing/allocation_counter.h"
#include "console/testing/fakes.h"
#include "console/testing/screen_fixture.h"
#include "core/testing/manual_clock.h"

namespace tcmon {
namespace {

const board::BoardPorts ports{797, 796, 798};

// Input 3 at count 55032 is 3397.24 mV above the zero reference: a cold junction of 25.0 C.
// Every other input converts to 32768, 0 mV, like its zero reference.
constexpr const char* cold_junction_at_25_c = "3=55032,19=55032";

const std::string shown_25_c = "  25.0    ";
const std::string failed_mark = "------    ";

// Sits in front of the board: keeps the busy bit set while a chosen channel is selected, and
// notes each channel code written with how often the screen had changed by then.
class ProbeBus final : public board::PortBus {
  public:
    ProbeBus(board::PortBus& board, const console::CellBuffer& cells)
        : board_(board), cells_(cells) {
        selections.reserve(1024);  // so that noting a selection never allocates during a pass
    }

    std::uint8_t read_port(std::uint16_t port) override {
        const std::uint8_t status = board_.read_port(port);
        if (port == ports.status_port && stuck_codes.test(selected_)) {
            return status | board::busy_bit;
        }
        return status;
    }

    void write_port(std::uint16_t port, std::uint8_t value) override {
        if (port == ports.base_port) {
            selected_ = value;
            selections.push_back({value, cells_.generation()});
        }
        board_.write_port(port, value);
    }

    struct Selection {
        std::uint8_t channel_code;
        std::uint64_t screen_generation;
    };
    std::bitset<256> stuck_codes;
    std::vector<Selection> selections;

  private:
    board::PortBus& board_;
    const console::CellBuffer& cells_;
    std::uint8_t selected_ = 0;
};

class ScanPassTest : public ::testing::Test {
  protected:
    void SetUp() override { load_scene(cold_junction_at_25_c); }

    void load_scene(const char* scene_text) {
        std::string error;
        const auto scene = board::parse_sim_scene(scene_text, error);
        ASSERT_TRUE(scene.has_value()) << error;
        board_ = board::make_scene_board(*scene);
        probe_ = std::make_unique<ProbeBus>(*board_, cells);
        // A stuck reading waits out its bound in simulated time, 1 us per port access.
        timed_bus_ = std::make_unique<board::testing::TimedPortBus>(*probe_, monotonic_clock,
                                                                    std::chrono::microseconds(1));
        handshake_ = std::make_unique<board::Handshake>(*timed_bus_, ports, monotonic_clock);
        context_ = std::make_unique<MeasurementContext>(MeasurementContext{*handshake_, clock});
    }

    void run_pass() { scan_pass(*context_, console.screen, state); }
    ProbeBus& probe() { return *probe_; }

    // A temperature row: module 0's field from column 12, module 1's from column 28, and
    // nothing under the titles of modules 2 and 3.
    static std::string table_row(const std::string& module_0, const std::string& module_1) {
        std::string row = std::string(11, ' ') + module_0 + std::string(6, ' ') + module_1;
        return row + std::string(80 - row.size(), ' ');
    }

    void expect_table(const std::string (&module_0)[6], const std::string (&module_1)[6]) {
        for (int line = 0; line < 6; ++line) {
            EXPECT_EQ(cells.row_text(3 + line), table_row(module_0[line], module_1[line]))
                << "row " << 3 + line;
        }
    }

    std::string notice_row() const { return cells.row_text(25); }

    console::testing::ConsoleFixture console;
    console::CellBuffer& cells = console.cells;
    console::testing::SettableClock clock;
    core::testing::ManualClock monotonic_clock;
    ScanState state;

  private:
    std::unique_ptr<board::SimulatedBoard> board_;
    std::unique_ptr<ProbeBus> probe_;
    std::unique_ptr<board::testing::TimedPortBus> timed_bus_;
    std::unique_ptr<board::Handshake> handshake_;
    std::unique_ptr<MeasurementContext> context_;
};

const std::string all_25_c[6] = {shown_25_c, shown_25_c, shown_25_c,
                                 shown_25_c, shown_25_c, shown_25_c};
const std::string all_failed[6] = {failed_mark, failed_mark, failed_mark,
                                   failed_mark, failed_mark, failed_mark};
const std::string blank_row(80, ' ');

TEST_F(ScanPassTest, ThermocouplesAtTheReferenceShowTheColdJunction) {
    run_pass();
    expect_table(all_25_c, all_25_c);
    EXPECT_EQ(notice_row(), blank_row);
}

TEST_F(ScanPassTest, EachThermocoupleHasItsOwnRow) {
    // Module 0's thermocouples 167, 334, 500, 667, 834 and 1000 counts above the reference:
    // 5 degrees apart above the cold junction, in the first segment.
    load_scene("1=32935,2=33102,4=33268,5=33435,6=33602,7=33768,3=55032,19=55032");
    run_pass();
    const std::string module_0[6] = {"  30.0    ", "  35.0    ", "  40.0    ",
                                     "  45.0    ", "  50.0    ", "  55.0    "};
    expect_table(module_0, all_25_c);
}

TEST_F(ScanPassTest, ReadsChannelZeroThenEachModuleWholeBeforeShowingIt) {
    run_pass();
    std::vector<std::uint8_t> codes;
    for (const auto& selection : probe().selections) {
        codes.push_back(selection.channel_code);
    }
    const std::vector<std::uint8_t> expected_codes{0x00, 0x00, 0x01, 0x02, 0x03, 0x04,
                                                   0x05, 0x06, 0x07, 0x10, 0x11, 0x12,
                                                   0x13, 0x14, 0x15, 0x16, 0x17};
    ASSERT_EQ(codes, expected_codes);
    // The screen stands still while a module is read; module 0 is shown before module 1 is read.
    const auto& selections = probe().selections;
    for (std::size_t i = 1; i < 9; ++i) {
        EXPECT_EQ(selections[i].screen_generation, selections[0].screen_generation);
    }
    EXPECT_GT(selections[9].screen_generation, selections[8].screen_generation);
    for (std::size_t i = 10; i < selections.size(); ++i) {
        EXPECT_EQ(selections[i].screen_generation, selections[9].screen_generation);
    }
}

TEST_F(ScanPassTest, FailedThermocoupleMarksItsOwnFieldUntilItAnswersAgain) {
    probe().stuck_codes.set(0x15);  // module 1, input 5: row 6
    run_pass();
    const std::string module_1[6] = {shown_25_c,  shown_25_c, shown_25_c,
                                     failed_mark, shown_25_c, shown_25_c};
    expect_table(all_25_c, module_1);
    const std::string notice = "Board at port 797 does not answer";
    EXPECT_EQ(notice_row(), notice + std::string(80 - notice.size(), ' '));

    probe().stuck_codes.reset();
    run_pass();
    expect_table(all_25_c, all_25_c);
    EXPECT_EQ(notice_row(), blank_row);
}

TEST_F(ScanPassTest, FailedReferenceMarksTheWholeModule) {
    probe().stuck_codes.set(0x00);  // module 0's zero reference
    probe().stuck_codes.set(0x13);  // module 1's cold junction
    run_pass();
    expect_table(all_failed, all_failed);
}

TEST_F(ScanPassTest, PassesAllocateNothing) {
    run_pass();
    const std::size_t before = console::testing::allocation_count();
    probe().stuck_codes.set(0x01);
    run_pass();  // shows a marker and the notice
    probe().stuck_codes.reset();
    run_pass();  // blanks the notice
    run_pass();
    EXPECT_EQ(console::testing::allocation_count(), before);
}

// The demo board, decoded by the monitor's own pass, shows the demo's temperatures as the
// segment table reads them. The table's error is its own: it is straight where the type K curve
// bends, most below 0 C (the deep freezer near -38 C reads about 2.7 C high) and some at the
// furnace (about 0.5 C high near 750 C). The errors below come from the type K reference
// function and the table worked out apart from this code; the field adds its rounding to 0.1 and
// the whole counts of the averages, together within 0.1 C.
TEST(ScanPassOnTheDemoBoard, ShowsTheDemoTemperaturesWithinTheTablesError) {
    constexpr double demo_time_s = 1000.0;
    struct Case {
        int module;
        int input;
        double table_error_c;  // shown minus true, before the field's rounding
    };
    const Case cases[] = {
        {0, 1, 0.48},  // furnace, 749.9 C
        {0, 2, 0.21},  // oven, 196.2 C
        {0, 4, 0.02},  // room, 21.4 C
        {0, 5, 1.31},  // freezer, -20.0 C
        {0, 6, 0.63},  // boiler water, 84.7 C
        {0, 7, 0.13},  // exhaust, 323.8 C
        {1, 1, 0.43},  // kiln, 743.9 C
        {1, 2, 0.36},  // solder pot, 254.0 C
        {1, 4, 0.30},  // refrigerator, 4.2 C
        {1, 5, 0.16},  // outdoors, 10.8 C
        {1, 6, 0.29},  // hot water tank, 60.6 C
        {1, 7, 2.68},  // deep freezer, -37.7 C
    };
    console::testing::ConsoleFixture console;
    console::testing::SettableClock time_of_day;
    core::testing::ManualClock monotonic_clock;
    auto demo_board = board::make_demo_board(monotonic_clock);
    monotonic_clock.advance(std::chrono::seconds(static_cast<int>(demo_time_s)));
    board::Handshake handshake(*demo_board, ports, monotonic_clock);
    MeasurementContext context{handshake, time_of_day};
    ScanState state;

    scan_pass(context, console.screen, state);

    for (const auto& c : cases) {
        const std::string field = console.cells.row_text(temperature_row(c.input))
                                      .substr(temperature_column(c.module) - 1, 10);
        const double true_c = board::demo_thermocouple_c(c.module, c.input, demo_time_s);
        EXPECT_NEAR(std::stod(field) - true_c, c.table_error_c, 0.1)
            << "module " << c.module << " input " << c.input << ": \"" << field << "\" for "
            << true_c << " C";
    }
    EXPECT_EQ(console.cells.row_text(25), std::string(80, ' '));  // every reading answered
}

}  // namespace
}  // namespace tcmon
