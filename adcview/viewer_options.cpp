// adcview's own option.
#include "adcview/viewer_options.h"

#include <string>

#include "adcview/address_entry.h"
#include "board/handshake.h"
#include "physics/installation.h"
#include "program/board_address.h"

namespace adcview {

// Turns the --address option into a base address and the ports to ask for at start-up.
// viewer_program_options describes the option and supplies a callback, which has
// read_viewer_options check the values given. Only when that succeeds are the caller's options
// overwritten and the ports worked out from them; a bad value leaves them as they were and hands
// back the refusal text.
std::optional<ViewerOptions> read_viewer_options(const std::vector<program::GivenOption>& given,
                                                 std::string& error) {
    ViewerOptions options;
    for (const program::GivenOption& option : given) {
        // The value is read as the prompt reads a typed line, so it refuses it with the same
        // texts.
        const AddressLine line = read_address_line(option.value);
        if (!line.base_address) {
            // Must start empty, because emptiness decides whether a newline goes first: 1E39 gives
            // "Overflow", then a newline and "Redo from start".
            error.clear();
            for (std::string_view text : line.refusal()) {
                error.append(error.empty() ? "" : "\n").append(text);
            }
            return std::nullopt;
        }
        options.base_address = line.base_address;
    }
    return options;
}

std::optional<board::PortRange> ports_in_use(const ViewerOptions& options) {
    if (!options.base_address) {
        return std::nullopt;
    }
    const board::BoardPorts ports = program::board_ports(*options.base_address);
    // The status port is the lowest of the three and the high byte's the highest, so 797 gives 796
    // to 798.
    return board::PortRange{ports.status_port, ports.high_byte_port};
}

program::ProgramOptions viewer_program_options(ViewerOptions& read_into) {
    program::ProgramOptions options;
    options.options = {{"--address", "--address=N"}};
    options.usage_options = {"[--address=N]"};
    options.usage_notes = "N:     the board's base address, " +
                          std::to_string(physics::lowest_base_port) + " to " +
                          std::to_string(physics::highest_base_port) +
                          " as the prompt takes it (797, &H31D);\n"
                          "       the display then starts without the prompt\n";
    options.read = [&read_into](const std::vector<program::GivenOption>& given) {
        program::OptionsReading reading;
        if (const std::optional<ViewerOptions> read = read_viewer_options(given, reading.refusal)) {
            read_into = *read;
            // Stays nullopt when no address was given and the prompt has yet to ask.
            reading.plan.ports_in_use = ports_in_use(read_into);
        }
        return reading;
    };
    return options;
}

}  // namespace adcview
