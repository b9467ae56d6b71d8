// The board's port map and conversion handshake, on the narrow port interface only.
//
// Three ports around the base port: status (base - 1; bit 1 busy, bit 7 digital input, 1 = off),
// base (channel code written, low byte read) and high byte (base + 1, read only).
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "board/port_bus.h"
#include "board/sample_source.h"
#include "core/monotonic_clock.h"

namespace board {

inline constexpr std::uint8_t busy_bit = 0x02;           // 1 while no result is ready
inline constexpr std::uint8_t digital_input_bit = 0x80;  // 1 = input off, 0 = input on

// How long the wait for the busy bit lasts before the reading fails: a port with no board
// behind it reads 0xFF and would keep the busy bit set for good.
inline constexpr std::chrono::milliseconds busy_timeout_ms{100};
// The clock is looked at only every this many status reads, so that a conversion that is ready
// after a few reads costs no clock read at all and the poll itself stays a tight loop.
inline constexpr std::uint32_t status_reads_per_clock_check = 64;

// What a wait for the busy bit came to.
enum class BusyWait : std::uint8_t {
    ready,
    timed_out,    // busy_timeout_ms passed with the busy bit set
    interrupted,  // an end was pending at a clock check: the caller carries it out
};

// Whether the program has an end to carry out. Looked at in the busy wait at each clock check,
// so an end asked for by a signal need not wait for the whole bound.
using EndPendingCheck = bool (*)();

// A sum of samples, and how the last wait for the busy bit ended: the sum is whole only when
// that wait is ready.
struct SampleSum {
    BusyWait wait = BusyWait::ready;
    std::int32_t sum = 0;
    bool operator==(const SampleSum&) const = default;
};

// How a program's channel codes name the analogue inputs of a board that takes its own samples:
// the code's high four bits count modules of inputs_per_module inputs, its low four bits the
// input within the module.
struct AnalogueInputMap {
    int inputs_per_module = 1;
    int analogue_input(std::uint8_t channel_code) const {
        return (channel_code >> 4) * inputs_per_module + (channel_code & 0x0F);
    }
};

// The conversion handshake with one board: its bus, its three ports, the clock that bounds the
// wait for the busy bit and the end-pending check (none: the wait looks for no end). The bus and
// the clock outlive the handshake.
//
// With a sample source (a board behind a kernel driver), the same questions go to the source
// instead: the channel code names an input through the map, the source bounds its own waits,
// and the ports are not touched.
class Handshake {
  public:
    Handshake(PortBus& bus, const BoardPorts& ports, core::MonotonicClock& clock,
              EndPendingCheck end_pending = nullptr, SampleSource* source = nullptr,
              AnalogueInputMap input_map = {})
        : bus_(bus),
          ports_(ports),
          clock_(clock),
          end_pending_(end_pending),
          source_(source),
          input_map_(input_map) {}

    const BoardPorts& ports() const { return ports_; }

    void select_channel(std::uint8_t channel_code);
    void discard_read();
    // Reads the status port until the busy bit is 0: ready. timed_out once busy_timeout_ms has
    // passed on the clock; interrupted when the end-pending check says so at a clock check.
    BusyWait wait_until_ready();
    std::uint16_t read_sample();
    // sample_count times wait_until_ready and read_sample, up to the first wait that is not
    // ready. sample_count is at most 32768, so that the sum stays within 32 bits.
    SampleSum sum_samples(int sample_count);
    // The digital input; on a port board only off or on.
    DigitalInputReading digital_input();
    bool digital_input_on() { return digital_input() == DigitalInputReading::on; }

    // What row 25 says of this board after a pass, where it says something of its own: while a
    // reading of the pass failed, why; else a lasting fact about the board, if any. Empty for a
    // port board, whose notice is the program's own ("Board at port N does not answer").
    std::string_view board_notice(bool every_reading_answered) const;
    // The line that says so when every reading answers again, where the board says it itself
    // ("comedi0 answers again"); empty for a port board.
    std::string_view board_answers_again() const;

  private:
    // wait_until_ready on the port bus: the first status_reads_per_clock_check reads, then
    // wait_until_deadline.
    BusyWait wait_for_busy_bit();
    // The wait after the first status_reads_per_clock_check reads, against the clock. Out of
    // line, so the first reads' loop stays small.
    [[gnu::noinline]] BusyWait wait_until_deadline();

    PortBus& bus_;
    BoardPorts ports_;
    core::MonotonicClock& clock_;
    EndPendingCheck end_pending_;
    SampleSource* source_;
    AnalogueInputMap input_map_;
};

}  // namespace board
