// The real-arithmetic settings: faults of real results stop the program with their message.
#include "console/real_arithmetic.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "console/testing/screen_fixture.h"
#include "core/testing/manual_clock.h"
#include "keys/keyboard_key_source.h"
#include "keys/testing/scripted_keyboard.h"
#include "screen/standard_output_sink.h"
#include "screen/testing/counting_view.h"

namespace console {
namespace {

// Runs in the death test's child. The fault arrives as a signal, so the process end must
// really exit (nothing may be thrown out of a signal handler): it writes the error stop's text,
// which went to the redirected standard output, to stderr for the test to match.
class ReportingProcess final : public ProcessControl {
  public:
    explicit ReportingProcess(const testing::RecordingStreams& streams) : streams_(streams) {}
    [[noreturn]] void exit_process(int exit_code) override {
        std::fputs(streams_.output().c_str(), stderr);
        std::fflush(stderr);
        _exit(exit_code);
    }
    [[noreturn]] void end_by_signal(int signal_number) override {
        exit_process(128 + signal_number);
    }
    void report_error(std::string_view line) override {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }

  private:
    const testing::RecordingStreams& streams_;
};

[[noreturn]] void fault_and_report(auto&& fault) {
    screen::CellBuffer cells;
    testing::RecordingStreams streams;
    screen::testing::CountingView view;
    keys::testing::ScriptedKeyboard keyboard;
    keys::KeyboardKeySource keys(keyboard, view);
    screen::StandardOutputSink output(streams);
    ReportingProcess process(streams);
    screen::ScreenWriter screen(cells, view, output);
    core::testing::ManualClock clock;
    ProgramEnd end("tcmon", screen, keys, process, FinalWait::none, clock);
    core::install_error_stop(&end);
    apply_real_arithmetic_settings();
    fault();
    std::fputs("no fault\n", stderr);
    _exit(3);
}

TEST(RealArithmeticDeathTest, DivisionOfNonzeroByZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    volatile float numerator = 1.0f;
    volatile float denominator = 0.0f;
    EXPECT_EXIT(fault_and_report([&] {
                    volatile float q = numerator / denominator;
                    (void)q;
                }),
                ::testing::ExitedWithCode(1),
                "Division by zero in module tcmon    at address [0-9A-F]{4}:[0-9A-F]{4}");
}

TEST(RealArithmeticDeathTest, SingleResultTooLarge) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    volatile double big = 1e39;
    EXPECT_EXIT(fault_and_report([&] {
                    volatile float stored = static_cast<float>(big);
                    (void)stored;
                }),
                ::testing::ExitedWithCode(1), "Overflow in module tcmon    at address ");
}

TEST(RealArithmeticDeathTest, DoubleResultTooLarge) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    volatile double big = 1e300;
    EXPECT_EXIT(fault_and_report([&] {
                    volatile double product = big * big;
                    (void)product;
                }),
                ::testing::ExitedWithCode(1), "Overflow in module tcmon    at address ");
}

TEST(RealArithmetic, UnderflowAndInexactStopNothing) {
    EXPECT_EXIT(
        {
            apply_real_arithmetic_settings();
            volatile float tiny = 1e-30f;
            volatile float smaller = tiny * tiny;  // underflows to 0
            volatile float third = 1.0f / 3.0f;    // inexact
            std::exit(smaller == 0.0f && third > 0.0f ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace console
