// adcview's own option.
#include "adcview/viewer_options.h"

#include <string>

#include "adcview/address_entry.h"
#include "board/handshake.h"
#include "physics/installation.h"
#include "program/board_address.h"

namespace adcview {

namespace {

constexpr std::string_view address_prefix = "--address=";

}  // namespace

ViewerOptions::Reading ViewerOptions::read_option(std::string_view argument, std::string& error) {
    if (argument == "--address") {
        error = "--address needs a value: --address=N";
        return Reading::refused;
    }
    if (!argument.starts_with(address_prefix)) {
        return Reading::not_mine;
    }
    if (base_address) {
        error = "--address given more than once";
        return Reading::refused;
    }
    // The value is read as the prompt reads a typed line, so it refuses it with the same texts.
    const AddressLine line = read_address_line(argument.substr(address_prefix.size()));
    if (!line.base_address) {
        error.clear();
        for (std::string_view text : line.refusal) {
            error.append(error.empty() ? "" : "\n").append(text);
        }
        return Reading::refused;
    }
    base_address = line.base_address;
    return Reading::taken;
}

std::vector<std::string_view> ViewerOptions::usage_options() const {
    return {"[--address=N]"};
}

std::string ViewerOptions::usage_notes() const {
    return "N:     the board's base address, " + std::to_string(physics::lowest_base_port) +
           " to " + std::to_string(physics::highest_base_port) +
           " as the prompt takes it (797, &H31D);\n"
           "       the display then starts without the prompt\n";
}

std::optional<board::PortRange> ViewerOptions::ports_in_use() const {
    if (!base_address) {
        return std::nullopt;
    }
    const board::BoardPorts ports = program::board_ports(*base_address);
    return board::PortRange{ports.status_port, ports.high_byte_port};
}

}  // namespace adcview
