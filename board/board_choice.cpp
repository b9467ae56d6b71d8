// Parsing the --board value and opening the board it names.
#include "board/board_choice.h"

#include <utility>

#include "board/comedi_board.h"
#include "board/demo_signals.h"
#include "board/port_access.h"
#include "board/simulated_board.h"
#include "core/quoted_input.h"

namespace board {

namespace {

// Opening a board takes two steps: the option text becomes a BoardChoice, and the choice becomes a
// BoardAccess. parse_board_choice tries the exact words and the prefixes in turn, passing what
// follows a scene or IIO prefix to that kind's own parser, and opens no board itself. open_board
// then switches on the kind and uses the field that the parser filled for it. Both report failure
// through an empty result, with the reason in error_message.
constexpr std::string_view scene_prefix = "sim:";
constexpr std::string_view comedi_prefix = "comedi:";
constexpr std::string_view iio_prefix = "iio:";

// A simulated board behind the same gate as the real ones, so that narrowing means the same.
class SimulatedAccess final : public BoardAccess {
  public:
    SimulatedAccess(std::unique_ptr<SimulatedBoard> board, PortRange ports_in_use)
        : board_(std::move(board)), gate_(*board_, ports_in_use) {}

    PortBus& bus() override { return gate_; }
    void narrow_to(const BoardPorts& ports) override { gate_.narrow_to(ports); }

  private:
    // Must stay declared before gate_: members are built in this order, and gate_ is constructed
    // from *board_. Destruction runs in reverse, so the gate goes before the board it refers to.
    std::unique_ptr<SimulatedBoard> board_;
    PortGate gate_;
};

}  // namespace

std::optional<BoardChoice> parse_board_choice(std::string_view value, std::string& error_message) {
    BoardChoice choice;
    if (value == "ports") {
        choice.kind = BoardKind::io_ports;
    } else if (value == "devport") {
        choice.kind = BoardKind::dev_port;
    } else if (value == "sim") {
        choice.kind = BoardKind::simulated_demo;
    } else if (value.starts_with(scene_prefix)) {
        // The text after the prefix may be empty: "sim:" is still a scene, not the demo that "sim"
        // selects. On failure the scene parser's message is passed on unchanged.
        auto scene = parse_sim_scene(value.substr(scene_prefix.size()), error_message);
        if (!scene) {
            return std::nullopt;
        }
        choice.kind = BoardKind::simulated_scene;
        choice.scene = std::move(*scene);
    } else if (value == "comedi") {
        choice.kind = BoardKind::comedi;
        choice.device_path = default_comedi_device;
    } else if (value.starts_with(comedi_prefix)) {
        // Any slash makes the rest a path taken as typed, so sub/comedi1 is not put under /dev. An
        // empty name is refused instead of falling back to the default device, which only the bare
        // word "comedi" selects.
        const std::string_view device = value.substr(comedi_prefix.size());
        if (device.empty()) {
            error_message = "--board=comedi: needs a device, as comedi:/dev/comedi1";
            return std::nullopt;
        }
        choice.kind = BoardKind::comedi;
        // A bare name is a device under /dev, as comedi1 for /dev/comedi1.
        choice.device_path = device.find('/') == std::string_view::npos
                                 ? std::string("/dev/").append(device)
                                 : std::string(device);
    } else if (value.starts_with(iio_prefix)) {
        auto devices = parse_iio_device_names(value.substr(iio_prefix.size()), error_message);
        if (!devices) {
            return std::nullopt;
        }
        choice.kind = BoardKind::iio;
        choice.iio_devices = std::move(*devices);
    } else {
        // The value is quoted with its control characters escaped, so an escape sequence typed
        // into the option cannot act on the terminal that shows the message.
        error_message = "unknown board " + core::quoted_input(value) +
                        ": use ports, devport, sim, sim:SCENE, comedi, comedi:DEVICE or "
                        "iio:DEVICE";
        return std::nullopt;
    }
    return choice;
}

std::unique_ptr<BoardAccess> open_board(const BoardChoice& choice, std::string_view program_name,
                                        PortRange ports_in_use, core::SystemCalls& syscalls,
                                        core::MonotonicClock& clock, std::string& error_message,
                                        ComediLayer* comedi_layer, IioLayer* iio_layer) {
    // There is no default label, so a compiler that checks switches over enums can point out a
    // BoardKind added later without a case.
    switch (choice.kind) {
        case BoardKind::io_ports:
            return open_io_ports(program_name, ports_in_use, syscalls, error_message);
        case BoardKind::dev_port:
            return open_dev_port(program_name, ports_in_use, syscalls, error_message);
        case BoardKind::comedi:
            // A value that parsed well can still be refused here, because the layer pointer
            // defaults to nullptr and the parser does not know which layers the caller has.
            if (comedi_layer == nullptr) {
                error_message.assign(program_name)
                    .append(": this build cannot reach comedi devices");
                return nullptr;
            }
            return open_comedi_board(program_name, choice.device_path, *comedi_layer,
                                     error_message);
        case BoardKind::iio:
            if (iio_layer == nullptr) {
                error_message.assign(program_name).append(": this build cannot reach IIO devices");
                return nullptr;
            }
            return open_iio_board(program_name, choice.iio_devices, *iio_layer, error_message);
        case BoardKind::simulated_demo:
        case BoardKind::simulated_scene:
            break;
    }
    // Only the two simulated kinds get this far. The demo needs the clock for its signals, while a
    // scene is built from the parsed choice alone.
    if (choice.kind == BoardKind::simulated_demo) {
        return std::make_unique<SimulatedAccess>(make_demo_board(clock), ports_in_use);
    }
    return std::make_unique<SimulatedAccess>(make_scene_board(choice.scene), ports_in_use);
}

}  // namespace board
