// A scene for the simulated board: what each channel converts to, the digital input, the busy
// bit and the base port, parsed from the text after "sim:".
//
// Invariants: every sample is 0 to 65535 (by its type); base_port is 1 to 65534, so the board's
// three ports base_port - 1 to base_port + 1 all exist; busy_reads is 0 to max_busy_reads.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "physics/installation.h"

namespace board {

// The converter's count for 0 V, and the board's base port as installed.
inline constexpr auto zero_volt_sample = static_cast<std::uint16_t>(physics::zero_volt_count);
inline constexpr std::uint16_t default_base_port = physics::base_port;
static_assert(zero_volt_sample == 32768 && default_base_port == 797);
inline constexpr std::uint32_t max_busy_reads = 1'000'000;

enum class DigitalInput { off, on };
enum class BusyBit { clears, stuck };

struct SimScene {
    // Indexed by channel code. An empty list converts to zero_volt_sample; a list gives its
    // samples one per conversion, cyclically, from the start again after each selection.
    std::array<std::vector<std::uint16_t>, 256> samples_by_channel;
    DigitalInput digital_input = DigitalInput::off;
    // Status reads that show the busy bit 1 before each conversion is ready.
    std::uint32_t busy_reads = 1;
    BusyBit busy_bit = BusyBit::clears;
    std::uint16_t base_port = default_base_port;
};

// SCENE is a comma-separated list of items: C=N or C=N1/N2/... (channel code C 0 to 255, sample
// N 0 to 65535, numbers decimal or 0x hex), din=on|off, busy=N, busy=stuck, base=N. An empty
// text is the scene of all defaults. On a bad item: nullopt, and error_message names the item,
// e.g. bad scene item "7=70000": sample must be 0 to 65535
std::optional<SimScene> parse_sim_scene(std::string_view scene_text, std::string& error_message);

}  // namespace board
