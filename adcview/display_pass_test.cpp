// The viewer's display pass and address entry, cell for cell.
#include "adcview/display_pass.h"

#include <gtest/gtest.h>

#include "adcview/address_entry.h"
#include "board/board_choice.h"
#include "board/testing/fake_comedi_layer.h"
#include "board/testing/scene_board.h"
#include "board/testing/timed_port_bus.h"
#include "console/testing/screen_fixture.h"
#include "core/testing/fake_system_calls.h"
#include "core/testing/manual_clock.h"

namespace adcview {
namespace {

using console::testing::ConsoleFixture;

// Runs the display pass against simulated boards and the address prompt against typed keys, and
// compares the screen's rows as text. Most passes go through pass_on, which makes a new clock and
// handshake for each; the fixture and the notice row belong to the test, so a second pass draws
// over the first. The address tests queue their keys before calling enter_base_address, and each
// queue must end with an acceptable address, because the prompt loop returns on nothing else.
const board::BoardPorts ports_797{797, 796, 798};

// One display pass on bus at ports, in simulated time: every port access takes 1 us.
void pass_on(board::PortBus& bus, const board::BoardPorts& ports, ConsoleFixture& f,
             program::NoticeRow& notice) {
    // Time here moves with the port accesses, so a wait for a board that does not answer runs out
    // without real waiting.
    core::testing::ManualClock clock;
    board::testing::TimedPortBus timed_bus(bus, clock, std::chrono::microseconds(1));
    board::Handshake handshake(timed_bus, ports, clock);
    display_pass(handshake, f.screen, notice);
}

TEST(DisplayPass, RowsOfTheLayout) {
    ConsoleFixture f;
    // The scene names channels by their selection code, channel times 16, so 48 is channel 3. Its
    // four samples go round ten times in the forty of a reading and average 131071 / 4 = 32767.75.
    auto board =
        board::testing::scene_board("0=32768,16=0,32=65535,48=32767/32769/32768/32767,din=on");
    program::NoticeRow notice(f.screen.screen_shown());
    pass_on(*board, ports_797, f, notice);
    EXPECT_EQ(f.row(5), "Channel 0  count = 32768    voltage = 0.0000");
    EXPECT_EQ(f.row(6), "Channel 1  count =     0    voltage =-5.0000");
    EXPECT_EQ(f.row(7), "Channel 2  count = 65535    voltage = 4.9999");
    // The count field rounds to 32768, while the voltage, -0.25 x 0.000152588 = -0.000038, rounds
    // to zero in four decimals but keeps its minus sign.
    EXPECT_EQ(f.row(8), "Channel 3  count = 32768    voltage =-0.0000");  // 32767.75
    EXPECT_EQ(f.row(9), "");
    EXPECT_EQ(f.row(10), "Digital input is ON");
    // The trailing blank is checked in the cells themselves, since row() gives the text without
    // it. The state starts after the 17 characters of "Digital input is ".
    EXPECT_EQ(f.cells.row_text(10).substr(17, 3), "ON ");
    for (int row : {1, 2, 3, 4, 11, 22, 24, 25}) {
        EXPECT_EQ(f.row(row), "") << "row " << row;
    }
}

TEST(DisplayPass, OnOverwritesOff) {
    ConsoleFixture f;
    program::NoticeRow notice(f.screen.screen_shown());
    auto off = board::testing::scene_board("din=off");
    pass_on(*off, ports_797, f, notice);
    EXPECT_EQ(f.row(10), "Digital input is OFF");
    auto on = board::testing::scene_board("din=on");
    // Drawn on the same screen as the pass before: "ON" without its blank would leave the last
    // letter of "OFF" standing and read "ONF".
    pass_on(*on, ports_797, f, notice);
    EXPECT_EQ(f.cells.row_text(10).substr(0, 21), "Digital input is ON  ");
}

TEST(DisplayPass, BoardThatDoesNotAnswerShowsMarkers) {
    ConsoleFixture f;
    program::NoticeRow notice(f.screen.screen_shown());
    auto board = board::testing::scene_board("base=797");
    const board::BoardPorts ports_769{769, 768, 770};  // an address that misses the board
    // The status port reads 0xFF here, so the busy bit never clears and the wait for each
    // channel's first sample runs out.
    pass_on(*board, ports_769, f, notice);
    for (int row = 5; row <= 8; ++row) {
        EXPECT_EQ(f.row(row),
                  "Channel " + std::to_string(row - 5) + "  count = -----    voltage =-------");
    }
    EXPECT_EQ(f.row(10), "Digital input is OFF");  // a bus with nothing behind it reads 0xFF
    // The four failed channels alone bring up this notice, as the digital input counts as answered
    // when it reads OFF.
    EXPECT_EQ(f.row(25), "Board at port 769 does not answer");
}

// comedi_test's analogue inputs and no digital input: the input's field shows ---, and row 25
// says the device has none until a failing read has its own say.
TEST(DisplayPass, OnAComediBoardWithoutDigitalInput) {
    // Declared before the board access that is given its address, so that it is destroyed after
    // it.
    board::testing::FakeComediLayer layer;
    layer.state->max_sample = 10000;  // 1 mV a step over -5..+5 V
    // In steps of 1 mV, 5000 is 0 V, or count 32768, and 6000 is 1 V. 10000 is 5 V, which would be
    // count 65536 but is expected as 65535, the highest count.
    const std::uint32_t raw[] = {5000, 10000, 0, 6000};
    layer.state->sample = [&raw](int channel, int) { return raw[channel]; };
    core::testing::FakeSystemCalls syscalls;
    core::testing::ManualClock clock;
    std::string error;
    auto access = board::open_board(*board::parse_board_choice("comedi", error), "adcview",
                                    board::PortRange{768, 798}, syscalls, clock, error, &layer);
    ASSERT_NE(access, nullptr) << error;
    access->narrow_to(ports_797);
    board::Handshake handshake(access->bus(), ports_797, clock, nullptr, access->sample_source(),
                               board::AnalogueInputMap{1});
    ConsoleFixture f;
    program::NoticeRow notice(f.screen.screen_shown());
    display_pass(handshake, f.screen, notice);
    EXPECT_EQ(f.row(5), "Channel 0  count = 32768    voltage = 0.0000");
    EXPECT_EQ(f.row(6), "Channel 1  count = 65535    voltage = 4.9999");
    EXPECT_EQ(f.row(7), "Channel 2  count =     0    voltage =-5.0000");
    // 1 V is 6553.6 counts, rounded to 6554: 1.00006 V.
    EXPECT_EQ(f.row(8), "Channel 3  count = 39322    voltage = 1.0001");
    // An absent input, unlike a failed one, leaves the pass counted as answered, so row 25 can
    // hold the lasting fact about the board.
    EXPECT_EQ(f.row(10), "Digital input is ---");
    EXPECT_EQ(f.row(25), "comedi0 has no digital input");

    // Only the layer's error changes; the board, handshake and notice row stay, so this also shows
    // the notice being replaced in place.
    layer.state->read_error = ETIMEDOUT;
    display_pass(handshake, f.screen, notice);
    EXPECT_EQ(f.row(5), "Channel 0  count = -----    voltage =-------");
    EXPECT_EQ(f.row(10), "Digital input is ---");
    EXPECT_EQ(f.row(25), "comedi0: read failed (Connection timed out)");

    // Once reads succeed again, the failure text must give way to the lasting notice.
    layer.state->read_error = 0;
    display_pass(handshake, f.screen, notice);
    EXPECT_EQ(f.row(5), "Channel 0  count = 32768    voltage = 0.0000");
    EXPECT_EQ(f.row(25), "comedi0 has no digital input");
}

// For a line that is not accepted, the test expects the prompt to come again and take the 780
// queued behind it.
struct AddressCase {
    std::string typed;
    bool accepted;
};

TEST(AddressEntry, AcceptsOnly769To797InSinglePrecision) {
    // Singles near 769 lie about 0.00006 apart, so 768.99999 becomes 769 and passes, while
    // 797.0001 becomes about 797.00012 and fails. The empty line reads as 0, so it is refused by
    // range and not as a line that is no number.
    for (const AddressCase& c :
         {AddressCase{"769", true}, AddressCase{"797", true}, AddressCase{"770.5", true},
          AddressCase{"768.99999", true}, AddressCase{"&H31D", true}, AddressCase{"768", false},
          AddressCase{"798", false}, AddressCase{"", false}, AddressCase{"-797", false},
          AddressCase{"797.0001", false}}) {
        ConsoleFixture f;
        entry::LineEditor editor(f.screen, f.keys, f.end);
        f.keyboard.type_text(c.typed + "\r");
        f.keyboard.type_text("780\r");  // accepted after a refusal
        float address = enter_base_address(f.screen, editor);
        if (c.accepted) {
            // No accepted case is itself 780, so that result would mean the first line had been
            // refused.
            EXPECT_NE(address, 780.0f) << c.typed;
            EXPECT_EQ(f.row(2), "") << c.typed;
        } else {
            EXPECT_EQ(address, 780.0f) << c.typed;
            EXPECT_EQ(f.row(2), "769 <= ADC <= 797") << c.typed;
        }
    }
}

TEST(AddressEntry, ScreenAfterTwoRefusals) {
    ConsoleFixture f;
    entry::LineEditor editor(f.screen, f.keys, f.end);
    // A range refusal takes one row, so the prompts fall on rows 1, 3 and 5.
    f.keyboard.type_text("12\r800\r797\r");
    EXPECT_EQ(enter_base_address(f.screen, editor), 797.0f);
    EXPECT_EQ(f.row(1), "Enter ADC (check your manual) ? 12");
    EXPECT_EQ(f.row(2), "769 <= ADC <= 797");
    EXPECT_EQ(f.row(3), "Enter ADC (check your manual) ? 800");
    EXPECT_EQ(f.row(4), "769 <= ADC <= 797");
    EXPECT_EQ(f.row(5), "Enter ADC (check your manual) ? 797");
}

TEST(AddressEntry, ALineThatIsNoNumberIsRefusedAsTheNumberEntryRefusesIt) {
    ConsoleFixture f;
    entry::LineEditor editor(f.screen, f.keys, f.end);
    // "7x" has no message of its own and gets only "Redo from start"; 1E39 is too large for a
    // single and gets "Overflow" first. Both show an empty row before their texts, which the range
    // refusal of 800 does not.
    f.keyboard.type_text("7x\r1E39\r800\r769\r");
    EXPECT_EQ(enter_base_address(f.screen, editor), 769.0f);
    const std::vector<std::string> rows = {
        "Enter ADC (check your manual) ? 7x",
        "",
        "Redo from start",
        "Enter ADC (check your manual) ? 1E39",
        "",
        "Overflow",
        "Redo from start",
        "Enter ADC (check your manual) ? 800",
        "769 <= ADC <= 797",
        "Enter ADC (check your manual) ? 769",
    };
    // Screen rows count from 1, the expected list from 0.
    for (std::size_t row = 0; row < rows.size(); ++row) {
        EXPECT_EQ(f.row(static_cast<int>(row) + 1), rows[row]) << "row " << row + 1;
    }
}

}  // namespace
}  // namespace adcview
