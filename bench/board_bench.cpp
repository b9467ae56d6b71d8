// The conversion handshake's cost per port access on the simulated board: one reading of 100
// samples (select, discarded read, then per sample the status polls and the two data reads),
// read port by port, beside the same reading summed at once by the board, on a scene and on the
// demo's signals.
#include <benchmark/benchmark.h>

#include <string>

#include "board/demo_signals.h"
#include "board/handshake.h"
#include "board/port_gate.h"
#include "board/sim_scene.h"
#include "board/simulated_board.h"

namespace {

constexpr board::BoardPorts ports_797{797, 796, 798};
constexpr int samples_per_reading = 100;

std::unique_ptr<board::SimulatedBoard> board_with_busy_reads(std::int64_t busy_reads) {
    std::string error;
    const auto scene =
        board::parse_sim_scene("0x17=100/200/300,busy=" + std::to_string(busy_reads), error);
    return board::make_scene_board(*scene);
}

// Port accesses of one reading: the selection, the discarded read, and per sample busy_reads + 1
// status reads and the two data reads.
double accesses_per_reading(std::int64_t busy_reads) {
    return 2.0 + samples_per_reading * (static_cast<double>(busy_reads) + 3.0);
}

void run_readings(benchmark::State& state, board::PortBus& bus) {
    core::SteadyClock clock;
    board::Handshake handshake(bus, ports_797, clock);
    for (auto _ : state) {
        handshake.select_channel(0x17);
        handshake.discard_read();
        auto sum = handshake.sum_samples(samples_per_reading);
        benchmark::DoNotOptimize(sum);
    }
    // Shown as time per port access of the reading port by port (the inverse of the access
    // rate), so that the two ways of reading compare directly.
    state.counters["per_port_access"] = benchmark::Counter(
        accesses_per_reading(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Passes single accesses on and declines a whole reading, as a real bus does: the reference.
class PortByPort final : public board::PortBus {
  public:
    explicit PortByPort(board::PortBus& inner) : inner_(inner) {}
    std::uint8_t read_port(std::uint16_t port) override { return inner_.read_port(port); }
    void write_port(std::uint16_t port, std::uint8_t value) override {
        inner_.write_port(port, value);
    }

  private:
    board::PortBus& inner_;
};

// As the programs reach the board: through the gate that open_board puts in front of it.
void BM_ReadingPortByPort(benchmark::State& state) {
    auto board = board_with_busy_reads(state.range(0));
    PortByPort single_accesses(*board);
    board::PortGate gate(single_accesses, {796, 798});
    run_readings(state, gate);
}
BENCHMARK(BM_ReadingPortByPort)->Arg(0)->Arg(1)->Arg(8);

void BM_ReadingAtOnce(benchmark::State& state) {
    auto board = board_with_busy_reads(state.range(0));
    board::PortGate gate(*board, {796, 798});
    run_readings(state, gate);
}
BENCHMARK(BM_ReadingAtOnce)->Arg(0)->Arg(1)->Arg(8);

// The demo board, one busy read a conversion, noise on every conversion.
void BM_DemoReadingPortByPort(benchmark::State& state) {
    core::SteadyClock clock;
    auto board = board::make_demo_board(clock);
    PortByPort single_accesses(*board);
    board::PortGate gate(single_accesses, {796, 798});
    run_readings(state, gate);
}
BENCHMARK(BM_DemoReadingPortByPort)->Arg(1);

void BM_DemoReadingAtOnce(benchmark::State& state) {
    core::SteadyClock clock;
    auto board = board::make_demo_board(clock);
    board::PortGate gate(*board, {796, 798});
    run_readings(state, gate);
}
BENCHMARK(BM_DemoReadingAtOnce)->Arg(1);

}  // namespace
