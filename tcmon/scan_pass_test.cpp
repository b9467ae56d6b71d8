// A scan pass over the simulated board: the temperature table, failed readings and the order.
#include "tcmon/scan_pass.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "board/board_choice.h"
#include "board/demo_signals.h"
#include "board/sim_scene.h"
#include "board/simulated_board.h"
#include "board/testing/fake_comedi_layer.h"
#include "board/testing/timed_port_bus.h"
#include "console/testing/fakes.h"
#include "console/testing/screen_fixture.h"
#include "core/testing/fake_system_calls.h"
#include "core/testing/manual_clock.h"
#include "screen/cell_buffer.h"
#include "setup/thermocouple_setup.h"
#include "tcmon/reference_conversion.h"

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
    ProbeBus(board::PortBus& board, const screen::CellBuffer& cells)
        : board_(board), cells_(cells) {}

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
    const screen::CellBuffer& cells_;
    std::uint8_t selected_ = 0;
};

// Keeps the passes handed to it and answers with a status the test sets.
class RecordingSink final : public PassRecordSink {
  public:
    void take_pass(record::PassRecord& pass) override {
        pass.end_unix_ms = 1234;
        pass.passes_total = ++passes;
        last = pass;
    }
    record::RecordStatus status() const override { return next_status; }

    record::PassRecord last;
    std::uint64_t passes = 0;
    record::RecordStatus next_status;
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
        context_ = std::make_unique<MeasurementContext>(
            MeasurementContext{*handshake_, clock, monotonic_clock});
    }

    void run_pass() { scan_pass(*context_, console.screen, state); }
    void run_pass_on(screen::ScreenWriter& screen) { scan_pass(*context_, screen, state); }
    ProbeBus& probe() { return *probe_; }

    // A temperature row: module 0's field from column 12, module 1's from column 28, and
    // nothing under the titles of modules 2 and 3.
    static std::string table_row(const std::string& module_0, const std::string& module_1) {
        std::string row = std::string(11, ' ') + module_0 + std::string(6, ' ') + module_1;
        return row + std::string(80 - row.size(), ' ');
    }

    // One pass on scene with the conversion given, into sink.
    void pass_with_record(const char* scene, const ConversionSettings& conversion,
                          RecordingSink& sink) {
        load_scene(scene);
        state.record = &sink;
        state.conversion = conversion;
        run_pass();
    }

    void expect_table(const std::string (&module_0)[6], const std::string (&module_1)[6]) {
        for (int line = 0; line < 6; ++line) {
            EXPECT_EQ(cells.row_text(3 + line), table_row(module_0[line], module_1[line]))
                << "row " << 3 + line;
        }
    }

    std::string notice_row() const { return cells.row_text(25); }

    console::testing::ConsoleFixture console;
    screen::CellBuffer& cells = console.cells;
    console::testing::SettableClock clock;
    core::testing::ManualClock monotonic_clock;
    ScanState state{console.screen.screen_shown()};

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

// Every type in both conversions on one scene, the cold junction at 3397.22 mV above the zero
// reference: 25.00 C for the tables (273 K), 24.85 C for the reference functions (273.15 K).
// Thermocouple signals: 1000 counts above the reference are 122.07 hundredths of a millivolt,
// -5734 counts are -699.95, 19480 counts 2500.00, 21232 counts 2591.80, 18232 counts 2225.59.
// Table values: the segment through the compensated signal, e.g. type T at 1000 counts
// 25.00 * 4.04 + 122.07 = 223.07 in the segment from 202: 50 + 21.07 / 4.53 = 54.65. Reference
// values: the cold junction's EMF from the direct function plus the signal, through the
// inverse, e.g. type K at 1000 counts 0.9942 + 1.2207 = 2.2149 mV, 54.68 C; type K at -5734
// counts gives -6.005 mV, below the inverse's -5.891 mV (LOW), and type T at 21232 counts
// 26.90 mV, above its 20.872 mV (HIGH).
constexpr const char* every_type_scene =
    "3=55032,19=55032,1=33768,2=33768,4=33768,5=33768,6=27034,7=54000,"
    "17=27034,18=27034,20=53248,21=53248,22=53248,23=51000";

ThermocoupleTypes every_type_types() {
    using physics::ThermocoupleType;
    ThermocoupleTypes types;
    const ThermocoupleType module_0[6] = {ThermocoupleType::k, ThermocoupleType::t,
                                          ThermocoupleType::e, ThermocoupleType::j,
                                          ThermocoupleType::k, ThermocoupleType::t};
    const ThermocoupleType module_1[6] = {ThermocoupleType::e, ThermocoupleType::j,
                                          ThermocoupleType::e, ThermocoupleType::j,
                                          ThermocoupleType::k, ThermocoupleType::k};
    for (int tc = 1; tc <= 6; ++tc) {
        types.set_thermocouple(0, tc, module_0[tc - 1]);
        types.set_thermocouple(1, tc, module_1[tc - 1]);
    }
    return types;
}

// One conversion of the scene of every type: the table it shows and the cold junction the record
// keeps.
struct ConversionCase {
    ConversionMode mode;
    std::string module_0[6];
    std::string module_1[6];
    float cold_junction_c;
};

TEST_F(ScanPassTest, EachTypeInEachConversionShowsItsOwnTemperature) {
    const ConversionCase cases[] = {
        {ConversionMode::table,
         {"  55.0    ", "  54.7    ", "  45.0    ", "  48.5    ", "-147.0    ", " 498.4    "},
         {" -89.7    ", "-109.6    ", " 369.7    ", " 480.5    ", " 626.5    ", " 562.1    "},
         25.00f},
        {ConversionMode::its90,
         {"  54.7    ", "  54.0    ", "  44.6    ", "  48.2    ", "   LOW    ", "  HIGH    "},
         {"-106.2    ", "-128.1    ", " 369.2    ", " 479.9    ", " 625.6    ", " 561.1    "},
         24.85f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(conversion_name(c.mode)));
        RecordingSink sink;
        pass_with_record(every_type_scene, {every_type_types(), c.mode}, sink);
        expect_table(c.module_0, c.module_1);

        // The record holds what the screen shows, the markers as statuses with no number.
        ASSERT_EQ(sink.passes, 1u);
        for (int module = 0; module < 2; ++module) {
            const record::ModuleReadings& readings = sink.last.modules[module];
            EXPECT_TRUE(readings.cold_junction_ok);
            EXPECT_NEAR(readings.cold_junction_c, c.cold_junction_c, 0.005);
            const auto& fields = module == 0 ? c.module_0 : c.module_1;
            for (int tc = 0; tc < 6; ++tc) {
                const record::ThermocoupleReading& reading = readings.thermocouples[tc];
                if (fields[tc] == "   LOW    ") {
                    EXPECT_EQ(reading.status, record::ReadingStatus::low);
                } else if (fields[tc] == "  HIGH    ") {
                    EXPECT_EQ(reading.status, record::ReadingStatus::high);
                } else {
                    ASSERT_EQ(reading.status, record::ReadingStatus::ok);
                    EXPECT_NEAR(reading.temperature_c, std::stod(fields[tc]), 0.05)
                        << "module " << module << " tc " << tc + 1;
                }
            }
        }
    }
}

// Types B, N, R and S on the scene of every type, in place of thermocouples 0.3, 0.4 (1000
// counts, 1.2207 mV), 1.3 and 1.4 (20480 counts, 25.000 mV): they have no table, so on either
// conversion they are the reference functions' own, from the cold junction at 24.85 C (type S
// 190.69 C, B 495.28, N 728.72, and R above its 21.103 mV), while the others keep what each
// conversion gives them and the record keeps the monitor's cold junction.
TEST_F(ScanPassTest, TypesWithoutATableTakeTheReferenceFunctionsOnEitherConversion) {
    using enum physics::ThermocoupleType;
    ThermocoupleTypes types = every_type_types();
    types.set_thermocouple(0, 3, s);
    types.set_thermocouple(0, 4, b);
    types.set_thermocouple(1, 3, n);
    types.set_thermocouple(1, 4, r);
    const ConversionCase cases[] = {
        {ConversionMode::table,
         {"  55.0    ", "  54.7    ", " 190.7    ", " 495.3    ", "-147.0    ", " 498.4    "},
         {" -89.7    ", "-109.6    ", " 728.7    ", "  HIGH    ", " 626.5    ", " 562.1    "},
         25.00f},
        {ConversionMode::its90,
         {"  54.7    ", "  54.0    ", " 190.7    ", " 495.3    ", "   LOW    ", "  HIGH    "},
         {"-106.2    ", "-128.1    ", " 728.7    ", "  HIGH    ", " 625.6    ", " 561.1    "},
         24.85f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(conversion_name(c.mode)));
        RecordingSink sink;
        pass_with_record(every_type_scene, {types, c.mode}, sink);
        expect_table(c.module_0, c.module_1);
        EXPECT_NEAR(sink.last.modules[0].cold_junction_c, c.cold_junction_c, 0.005);
        EXPECT_NEAR(sink.last.modules[0].thermocouples[2].temperature_c, 190.692f, 0.001);
        EXPECT_NEAR(sink.last.modules[0].thermocouples[3].temperature_c, 495.283f, 0.001);
        EXPECT_NEAR(sink.last.modules[1].thermocouples[2].temperature_c, 728.724f, 0.001);
        EXPECT_EQ(sink.last.modules[1].thermocouples[3].status, record::ReadingStatus::high);
    }
}

TEST_F(ScanPassTest, ReferenceFunctionsShowLowForAColdJunctionBelowTheirRange) {
    // The sensor at the zero reference: the junction at -273.15 C, below every direct
    // function's -270 C (or -210 C for type J).
    load_scene("1=33768");
    state.conversion.mode = ConversionMode::its90;
    state.conversion.types.set_thermocouple(1, 2, physics::ThermocoupleType::j);
    run_pass();
    const std::string all_low[6] = {"   LOW    ", "   LOW    ", "   LOW    ",
                                    "   LOW    ", "   LOW    ", "   LOW    "};
    expect_table(all_low, all_low);
}

TEST_F(ScanPassTest, FailedReadingsAreRecordedAsFailedAndTheBoardNoticeComesFirst) {
    RecordingSink sink;
    sink.next_status.log_error = ENOSPC;
    state.record = &sink;
    probe().stuck_codes.set(0x03);  // module 0's cold junction: the whole module fails
    probe().stuck_codes.set(0x12);  // module 1, thermocouple 2
    run_pass();
    EXPECT_EQ(sink.passes, 1u);
    EXPECT_FALSE(sink.last.modules[0].cold_junction_ok);
    for (const auto& reading : sink.last.modules[0].thermocouples) {
        EXPECT_EQ(reading.status, record::ReadingStatus::failed);
    }
    EXPECT_TRUE(sink.last.modules[1].cold_junction_ok);
    EXPECT_EQ(sink.last.modules[1].thermocouples[1].status, record::ReadingStatus::failed);
    EXPECT_EQ(sink.last.modules[1].thermocouples[2].status, record::ReadingStatus::ok);
    EXPECT_EQ(notice_row().substr(0, 33), "Board at port 797 does not answer");

    // The board answers again: the record's own notice takes row 25.
    probe().stuck_codes.reset();
    run_pass();
    EXPECT_EQ(notice_row().substr(0, 48), "Log file: write failed (No space left on device)");
    sink.next_status = {};
    run_pass();
    EXPECT_EQ(notice_row(), blank_row);
    EXPECT_EQ(sink.passes, 3u);
}

TEST_F(ScanPassTest, FourModulesFillTheFourColumnsWithTheirOwnAmplifiers) {
    // Every module's cold junction at 25 C; input 1 of modules 2 and 3 above the reference, by
    // 2000 counts behind the usual amplifier and by 1000 behind one of twice its gain.
    load_scene("3=55032,19=55032,35=55032,51=55032,33=34768,49=33768");
    state.module_count = 4;
    state.conversion.amplifiers[3].amplifier_gain = 1.6f;
    RecordingSink sink;
    state.record = &sink;
    run_pass();
    std::vector<std::uint8_t> codes;
    for (const auto& selection : probe().selections) {
        codes.push_back(selection.channel_code);
    }
    ASSERT_EQ(codes.size(), 1u + 4u * 8u);
    for (std::size_t i = 1; i < codes.size(); ++i) {
        EXPECT_EQ(codes[i], ((i - 1) / 8) * 16 + (i - 1) % 8) << i;
    }
    const std::string first = cells.row_text(3);
    EXPECT_EQ(first.substr(11, 10), shown_25_c);
    EXPECT_EQ(first.substr(27, 10), shown_25_c);
    EXPECT_NE(first.substr(43, 10), shown_25_c);
    EXPECT_EQ(first.substr(59, 10), first.substr(43, 10)) << first;
    EXPECT_EQ(first.substr(69), std::string(11, ' '));
    for (int row = 4; row <= 8; ++row) {
        EXPECT_EQ(cells.row_text(row), std::string(11, ' ') + shown_25_c + std::string(6, ' ') +
                                           shown_25_c + std::string(6, ' ') + shown_25_c +
                                           std::string(6, ' ') + shown_25_c + std::string(11, ' '))
            << row;
    }
    EXPECT_EQ(sink.last.module_count, 4);
    EXPECT_TRUE(sink.last.modules[3].cold_junction_ok);

    // A cold-junction sensor of half the scale reads its block twice as far above 0 K.
    state.conversion.amplifiers[2].cj_scale_mv_per_k = 5.7f;
    run_pass();
    EXPECT_NEAR(sink.last.modules[2].cold_junction_c, 2.0 * (25.0 + 273.0) - 273.0, 0.05);
    EXPECT_NEAR(sink.last.modules[1].cold_junction_c, 25.0, 0.05);

    // One module: only its column, and its record alone.
    state.module_count = 1;
    load_scene(cold_junction_at_25_c);
    console::testing::ConsoleFixture fresh;
    run_pass_on(fresh.screen);
    EXPECT_EQ(fresh.cells.row_text(3), std::string(11, ' ') + shown_25_c + std::string(59, ' '));
    EXPECT_EQ(sink.last.module_count, 1);
}

TEST_F(ScanPassTest, AnInputNotInUseIsReadButShowsRecordsAndAlarmsNothing) {
    setup::ThermocoupleSetups setups{};
    setups[0][1].enabled = false;  // module 0, thermocouple 2: input 2
    setups[0][1].high_c = 0.0;     // a limit it would pass
    setups[1][5].enabled = false;  // module 1, thermocouple 6: input 7
    state.setups = &setups;
    RecordingSink sink;
    state.record = &sink;
    probe().stuck_codes.set(0x17);  // the unused input does not answer: nobody is told
    run_pass();
    ASSERT_EQ(probe().selections.size(), 17u) << "every input still read";
    const std::string module_0[6] = {shown_25_c, std::string(10, ' '), shown_25_c,
                                     shown_25_c, shown_25_c,           shown_25_c};
    const std::string module_1[6] = {shown_25_c, shown_25_c, shown_25_c,
                                     shown_25_c, shown_25_c, std::string(10, ' ')};
    expect_table(module_0, module_1);
    EXPECT_EQ(notice_row(), blank_row);
    EXPECT_TRUE(state.every_reading_answered);
    EXPECT_EQ(sink.last.modules[0].thermocouples[1].status, record::ReadingStatus::disabled);
    EXPECT_EQ(sink.last.modules[0].thermocouples[1].alarm, record::LimitAlarm::none);
    EXPECT_EQ(sink.last.modules[1].thermocouples[5].status, record::ReadingStatus::disabled);
    EXPECT_EQ(state.alarms.alarm_count, 0);

    // A thermocouple in use still fails as before.
    probe().stuck_codes.set(0x16);
    run_pass();
    EXPECT_FALSE(state.every_reading_answered);
    EXPECT_EQ(notice_row().substr(0, 33), "Board at port 797 does not answer");
}

// The lab's correction on every type in both conversions: each temperature is gain x t +
// offset_c of the converted t, in double and held as float, before the screen and the record
// take it; a marker stays a marker; a thermocouple without a correction keeps its bits.
TEST_F(ScanPassTest, TheCorrectionComesAfterTheConversionAndBeforeTheScreenAndTheRecord) {
    setup::ThermocoupleSetups setups{};
    for (int module = 0; module < 2; ++module) {
        for (int tc = 0; tc < 6; ++tc) {
            setups[module][tc].gain = tc == 3 ? 1.0 : 0.9 + 0.04 * tc;
            setups[module][tc].offset_c = tc == 3 ? 0.0 : -2.5 + module + tc;
        }
    }
    for (const ConversionMode mode : {ConversionMode::table, ConversionMode::its90}) {
        SCOPED_TRACE(std::string(conversion_name(mode)));
        load_scene(every_type_scene);
        RecordingSink sink;
        state = ScanState{console.screen.screen_shown()};
        state.record = &sink;
        state.conversion = {every_type_types(), mode};
        run_pass();
        const record::PassRecord converted = sink.last;

        load_scene(every_type_scene);
        state.setups = &setups;
        run_pass();
        for (int module = 0; module < 2; ++module) {
            for (int tc = 0; tc < 6; ++tc) {
                SCOPED_TRACE("module " + std::to_string(module) + " tc " + std::to_string(tc + 1));
                const record::ThermocoupleReading& before =
                    converted.modules[module].thermocouples[tc];
                const record::ThermocoupleReading& after =
                    sink.last.modules[module].thermocouples[tc];
                ASSERT_EQ(after.status, before.status);
                const int input = tc < 2 ? tc + 1 : tc + 2;
                const std::string field = cells.row_text(temperature_row(input))
                                              .substr(temperature_column(module) - 1, 10);
                if (before.status != record::ReadingStatus::ok) {
                    EXPECT_TRUE(field == "   LOW    " || field == "  HIGH    ") << field;
                    continue;
                }
                const float expected = static_cast<float>(
                    setups[module][tc].gain * static_cast<double>(before.temperature_c) +
                    setups[module][tc].offset_c);
                EXPECT_EQ(after.temperature_c, expected);
                char shown[16];
                std::snprintf(shown, sizeof shown, "%6.1f    ", static_cast<double>(expected));
                EXPECT_EQ(field, shown);
            }
        }
        // The one without a correction is the conversion's own.
        EXPECT_EQ(sink.last.modules[1].thermocouples[3].temperature_c,
                  converted.modules[1].thermocouples[3].temperature_c);
        EXPECT_EQ(sink.last.modules[0].cold_junction_c, converted.modules[0].cold_junction_c);
    }
}

// Worked apart: the cold junction's 22264 counts are 3397.22 mV, 298.0017 K, so each
// thermocouple at its zero reference reads 25.0017 C in the tables; 0.9 x 25.0017 + 10 =
// 32.5015, shown as 32.5.
TEST_F(ScanPassTest, ACorrectedTemperatureAsTheScreenShowsIt) {
    setup::ThermocoupleSetups setups{};
    setups[0][0].gain = 0.9;
    setups[0][0].offset_c = 10.0;
    setups[1][5].gain = 1.1;  // 27.5019
    state.setups = &setups;
    run_pass();
    const std::string module_0[6] = {"  32.5    ", shown_25_c, shown_25_c,
                                     shown_25_c,   shown_25_c, shown_25_c};
    const std::string module_1[6] = {shown_25_c, shown_25_c, shown_25_c,
                                     shown_25_c, shown_25_c, "  27.5    "};
    expect_table(module_0, module_1);
}

// The reference functions on the scene of every type: thermocouple 1.3 (type E) shows 369.2,
// so 10 more shows 379.2; 0.5 (type K) and 0.6 (type T) lie beyond their inverse functions and
// stay LOW and HIGH whatever the correction: beyond a limit of their side, inside where that
// side has none.
TEST_F(ScanPassTest, TheReferenceConversionCorrectedAndLimited) {
    load_scene(every_type_scene);
    state.conversion = {every_type_types(), ConversionMode::its90};
    setup::ThermocoupleSetups setups{};
    setups[1][2].offset_c = 10.0;
    setups[1][2].high_c = 375.0;
    setups[0][4].offset_c = 30.0;
    setups[0][4].high_c = 0.0;
    setups[0][5].gain = 0.9;
    setups[0][5].high_c = 100.0;
    state.setups = &setups;
    RecordingSink sink;
    state.record = &sink;
    run_pass();
    const std::string module_0[6] = {"  54.7    ", "  54.0    ", "  44.6    ",
                                     "  48.2    ", "   LOW    ", "  HIGH    "};
    const std::string module_1[6] = {"-106.2    ", "-128.1    ", " 379.2    ",
                                     " 479.9    ", " 625.6    ", " 561.1    "};
    expect_table(module_0, module_1);
    EXPECT_EQ(console.row(25), "TC 0.6: HIGH above 100.0 (+1)");
    EXPECT_EQ(sink.last.modules[0].thermocouples[4].alarm, record::LimitAlarm::none);
    EXPECT_EQ(sink.last.modules[0].thermocouples[5].alarm, record::LimitAlarm::high);
    EXPECT_EQ(sink.last.modules[1].thermocouples[2].alarm, record::LimitAlarm::high);
}

// Every thermocouple reads 25.0017 C; the limits move between passes as a temperature would
// move against them.
TEST_F(ScanPassTest, AnAlarmTakesRow25AfterTheBoardAndBeforeTheRecordAndRingsOnce) {
    setup::ThermocoupleSetups setups{};
    setup::ThermocoupleSetup& furnace = setups[1][2];
    furnace.name = "furnace zone 1";
    furnace.high_c = 24.0;
    setup::ThermocoupleSetup& bath = setups[0][1];
    bath.low_c = 30.0;
    state.setups = &setups;
    RecordingSink sink;
    sink.next_status.log_error = ENOSPC;
    state.record = &sink;

    run_pass();
    EXPECT_EQ(console.row(25), "TC 0.2: 25.0 below 30.0 (+1)");
    EXPECT_EQ(console.view.bells, 1);
    EXPECT_EQ(sink.last.modules[0].thermocouples[1].alarm, record::LimitAlarm::low);
    EXPECT_EQ(sink.last.modules[1].thermocouples[2].alarm, record::LimitAlarm::high);
    EXPECT_EQ(sink.last.modules[0].thermocouples[0].alarm, record::LimitAlarm::none);
    run_pass();
    EXPECT_EQ(console.view.bells, 1) << "the bell rings when an alarm begins, not while it lasts";

    // Inside again, but not by the deadband of 1.0: the alarm lasts.
    bath.low_c = 24.5;
    run_pass();
    EXPECT_EQ(console.row(25), "TC 0.2: 25.0 below 24.5 (+1)");
    // Inside by the deadband: it ends, and the next alarm takes the row.
    bath.low_c = 24.0;
    run_pass();
    EXPECT_EQ(console.row(25), "TC 1.3 furnace zone 1: 25.0 above 24.0");
    EXPECT_EQ(sink.last.modules[0].thermocouples[1].alarm, record::LimitAlarm::none);

    // The board's notice goes first; a failed reading is no alarm.
    probe().stuck_codes.set(0x16);  // module 1, input 6: thermocouple 1.5
    run_pass();
    EXPECT_EQ(console.row(25), "Board at port 797 does not answer");
    probe().stuck_codes.reset();
    run_pass();
    EXPECT_EQ(console.row(25), "TC 1.3 furnace zone 1: 25.0 above 24.0");

    // No alarm left: the record's notice.
    furnace.high_c = 30.0;
    run_pass();
    EXPECT_EQ(console.row(25), "Log file: write failed (No space left on device)");
    EXPECT_EQ(console.view.bells, 1);
    // A new alarm rings again; at its limit, with the decimals that tell the two apart.
    furnace.high_c = 25.0;
    run_pass();
    EXPECT_EQ(console.row(25), "TC 1.3 furnace zone 1: 25.002 above 25.000");
    EXPECT_EQ(console.view.bells, 2);
    furnace.high_c = 24.99;
    run_pass();
    EXPECT_EQ(console.row(25), "TC 1.3 furnace zone 1: 25.00 above 24.99");
}

TEST_F(ScanPassTest, ARunWhoseScreenIsNotShownSaysEachAlarmThatBeginsOrEnds) {
    console::testing::ConsoleFixture redirected(true, false);
    state.notice = StatusNotice(redirected.screen.screen_shown());
    std::vector<std::string> lines;
    state.notice.set_error_lines([&lines](std::string_view line, NoticeLevel level) {
        lines.push_back((level == NoticeLevel::warning ? "<4>" : "<6>") + std::string(line));
    });
    setup::ThermocoupleSetups setups{};
    setups[1][2].name = "furnace zone 1";
    setups[1][2].high_c = 24.0;
    setups[0][1].low_c = 30.0;
    state.setups = &setups;

    run_pass_on(redirected.screen);
    run_pass_on(redirected.screen);
    setups[0][1].low_c = 24.0;
    run_pass_on(redirected.screen);
    // A failed reading during the alarm: the same alarm, of another kind.
    probe().stuck_codes.set(0x14);  // module 1, input 4: thermocouple 1.3
    run_pass_on(redirected.screen);
    run_pass_on(redirected.screen);
    probe().stuck_codes.reset();
    run_pass_on(redirected.screen);
    setups[1][2].high_c = 30.0;
    run_pass_on(redirected.screen);
    const std::vector<std::string> expected{
        "<4>TC 0.2: 25.0 below 30.0",
        "<4>TC 1.3 furnace zone 1: 25.0 above 24.0",
        "<6>TC 0.2: 25.0 back within limits",
        "<4>TC 1.3 furnace zone 1: no reading (was above 24.0)",
        "<4>TC 1.3 furnace zone 1: 25.0 above 24.0 (was no reading)",
        "<6>TC 1.3 furnace zone 1: 25.0 back within limits",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(redirected.view.bells, 0);
}

std::int64_t fake_unix_ms = 0;

// The delay goes by the passes' own times, and each transition is there for a consumer as a
// plain event of the pass.
TEST_F(ScanPassTest, AnAlarmWaitsOutItsDelayByThePassesTimesAndGivesItsEvents) {
    setup::ThermocoupleSetups setups{};
    setup::ThermocoupleSetup& furnace = setups[1][2];
    furnace.high_c = 24.0;
    furnace.delay_s = 10.0;
    furnace.severity = record::AlarmSeverity::critical;
    state.setups = &setups;
    RecordingSink sink;
    state.record = &sink;
    fake_unix_ms = 1798034645000;
    state.unix_time_ms = [] { return fake_unix_ms; };
    const std::int64_t first_ms = fake_unix_ms;
    for (int pass = 0; pass < 3; ++pass) {  // at 0, 4 and 8 s
        run_pass();
        EXPECT_EQ(state.alarms.change_count, 0);
        EXPECT_EQ(sink.last.modules[1].thermocouples[2].alarm, record::LimitAlarm::none);
        fake_unix_ms += 4000;
    }
    run_pass();  // at 12 s
    EXPECT_EQ(sink.last.modules[1].thermocouples[2].alarm, record::LimitAlarm::high);
    EXPECT_EQ(sink.last.modules[1].thermocouples[2].alarm_since_unix_ms, first_ms + 12000);
    ASSERT_EQ(state.alarms.change_count, 1);
    setup::AlarmEvent begin;
    begin.transition = setup::AlarmTransition::begin;
    begin.module = 1;
    begin.tc_number = 3;
    begin.kind = record::LimitAlarm::high;
    begin.severity = record::AlarmSeverity::critical;
    begin.value_c = sink.last.modules[1].thermocouples[2].temperature_c;
    begin.limit_c = 24.0;
    begin.pass_unix_ms = first_ms + 12000;
    EXPECT_EQ(state.alarms.events[0], begin);
    EXPECT_EQ(console.row(25), "TC 1.3: 25.0 above 24.0");
}

TEST_F(ScanPassTest, EachAlarmBeginAndEndIsHandedToTheCommandOnceAndTheCommandsLineShows) {
    struct Events final : AlarmEventSink {
        void alarm_changed(const setup::AlarmEvent& transition,
                           const setup::ThermocoupleSetup& tc) override {
            const alarm_command::AlarmEvent event = alarm_event_of(transition, tc, "", "");
            seen.push_back(alarm_command::thermocouple_text(event) + " " +
                           std::string(alarm_command::event_name(event.event)));
        }
        std::vector<std::string> seen;
    } events;
    setup::ThermocoupleSetups setups{};
    setups[1][2].high_c = 24.0;
    state.setups = &setups;
    state.alarm_events = &events;
    run_pass();
    run_pass();
    EXPECT_EQ(events.seen, std::vector<std::string>{"1.3 begin"});
    // The command's line stands in for the alarm's on row 25 while it is given.
    state.command_notice.append("alarm command for TC 1.3 (begin) exited with status 3");
    run_pass();
    EXPECT_EQ(console.row(25), "alarm command for TC 1.3 (begin) exited with status 3");
    state.command_notice.clear();
    setups[1][2].high_c = 30.0;
    run_pass();
    EXPECT_EQ(events.seen, (std::vector<std::string>{"1.3 begin", "1.3 end"}));
    EXPECT_EQ(console.row(25), "");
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
    MeasurementContext context{handshake, time_of_day, monotonic_clock};
    ScanState state(console.screen.screen_shown());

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

// On a comedi device with eight analogue inputs (as comedi_test has), module 0 is read on
// inputs 0 to 7 and module 1, inputs 8 to 15, does not exist: its fields show markers and row 25
// says what the device has.
TEST(ScanPassOnAComediBoard, AModuleBeyondTheDevicesInputsShowsMarkersAndTheNotice) {
    board::testing::FakeComediLayer layer;
    layer.state->max_sample = 10000;  // 1 mV a step over -5..+5 V
    std::vector<int> inputs_read;
    layer.state->sample = [&inputs_read](int channel, int) {
        inputs_read.push_back(channel);
        return channel == cold_junction_input ? 8397U : 5000U;  // 3.397 V, else 0 V
    };
    core::testing::FakeSystemCalls syscalls;
    core::testing::ManualClock monotonic_clock;
    std::string error;
    auto access =
        board::open_board(*board::parse_board_choice("comedi", error), "tcmon",
                          board::PortRange{796, 798}, syscalls, monotonic_clock, error, &layer);
    ASSERT_NE(access, nullptr) << error;
    board::Handshake handshake(access->bus(), ports, monotonic_clock, nullptr,
                               access->sample_source(), board::AnalogueInputMap{inputs_per_module});
    console::testing::ConsoleFixture console;
    console::testing::SettableClock clock;
    MeasurementContext context{handshake, clock, monotonic_clock};
    ScanState state(console.screen.screen_shown());
    scan_pass(context, console.screen, state);

    for (int line = 0; line < 6; ++line) {
        const std::string row = console.cells.row_text(3 + line);
        EXPECT_EQ(row.substr(11, 10), "  25.0    ") << "module 0, row " << 3 + line;
        EXPECT_EQ(row.substr(27, 10), failed_mark) << "module 1, row " << 3 + line;
    }
    const std::string notice = "comedi0 has 8 analogue inputs";
    EXPECT_EQ(console.cells.row_text(25), notice + std::string(80 - notice.size(), ' '));
    // Each of module 0's inputs once, 100 samples each; module 1's never reach the driver.
    std::vector<int> expected;
    for (int input = 0; input < inputs_per_module; ++input) {
        expected.insert(expected.end(), samples_per_reading, input);
    }
    EXPECT_EQ(inputs_read, expected);
}

}  // namespace
}  // namespace tcmon
