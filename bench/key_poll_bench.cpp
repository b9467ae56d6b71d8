// The cost of looking for a key with none typed, and of decoding key bytes.
//
// KeyWaitingNothingTyped uses the real keyboard queue on standard input when that is a
// terminal (run it in one and type nothing), otherwise on an empty pipe: both take the same
// path, a flag test and a clock read per call, with a poll of the input once a millisecond.
// The label says which input was used.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "console/testing/fakes.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_keyboard.h"
#include "screen/testing/counting_view.h"

namespace {

using core::MonotonicClock;
using core::SteadyClock;
using terminal::KeyDecoder;
using terminal::TerminalKeyboard;

struct Input {
    Input() {
        if (::isatty(STDIN_FILENO) == 1) {
            fd = STDIN_FILENO;
            label = "stdin terminal";
        } else if (::pipe(pipe_fds) == 0) {
            fd = pipe_fds[0];
            label = "empty pipe";
        }
    }
    ~Input() {
        for (int f : pipe_fds) {
            if (f >= 0) {
                ::close(f);
            }
        }
    }
    int fd = -1;
    int pipe_fds[2] = {-1, -1};
    const char* label = "no input";
};

// A clock a millisecond on at every reading: every key_waiting looks at the input, which is
// the cost that the look interval spreads over a millisecond of calls.
class RacingClock final : public MonotonicClock {
  public:
    TimePoint now() override { return now_ += std::chrono::milliseconds(1); }
    void sleep_for(Duration duration) override { now_ += duration; }

  private:
    TimePoint now_{};
};

template <typename ClockType>
void key_waiting_with(benchmark::State& state) {
    Input input;
    ClockType clock;
    screen::testing::CountingView view;
    TerminalKeyboard keyboard(input.fd, -1, terminal::build_key_table({}), clock, view);
    for (auto _ : state) {
        benchmark::DoNotOptimize(keyboard.key_waiting());
    }
    state.SetLabel(input.label);
}

void KeyWaitingNothingTyped(benchmark::State& state) {
    key_waiting_with<SteadyClock>(state);
}
BENCHMARK(KeyWaitingNothingTyped);

void KeyWaitingLookingEveryCall(benchmark::State& state) {
    key_waiting_with<RacingClock>(state);
}
BENCHMARK(KeyWaitingLookingEveryCall);

void DecodeTypicalKeys(benchmark::State& state) {
    KeyDecoder decoder(terminal::build_key_table({}));
    std::deque<keys::Keystroke> keys;
    const std::string_view bytes = "a\x1b[A\x1bOP\x1b[1;5D\r\xc3\xa9\x1b[15;2~9";  // 8 keys
    KeyDecoder::TimePoint now{};
    for (auto _ : state) {
        now += std::chrono::milliseconds(1);
        decoder.feed(bytes, now, keys);
        benchmark::DoNotOptimize(keys.back());
        keys.clear();
    }
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(DecodeTypicalKeys);

}  // namespace

BENCHMARK_MAIN();
