// Parsing the --board value and opening the board it names.
#include "board/board_choice.h"

#include <utility>

#include "board/demo_signals.h"
#include "board/linux_port_access.h"
#include "board/simulated_board.h"
#include "core/quoted_input.h"

namespace board {

namespace {

constexpr std::string_view scene_prefix = "sim:";

// A simulated board behind the same gate as the real ones, so that narrowing means the same.
class SimulatedAccess final : public BoardAccess {
  public:
    SimulatedAccess(std::unique_ptr<SimulatedBoard> board, PortRange ports_in_use)
        : board_(std::move(board)), gate_(*board_, ports_in_use) {}

    PortBus& bus() override { return gate_; }
    void narrow_to(const BoardPorts& ports) override { gate_.narrow_to(ports); }

  private:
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
        auto scene = parse_sim_scene(value.substr(scene_prefix.size()), error_message);
        if (!scene) {
            return std::nullopt;
        }
        choice.kind = BoardKind::simulated_scene;
        choice.scene = std::move(*scene);
    } else {
        error_message =
            "unknown board " + core::quoted_input(value) + ": use ports, devport, sim or sim:SCENE";
        return std::nullopt;
    }
    return choice;
}

std::unique_ptr<BoardAccess> open_board(const BoardChoice& choice, std::string_view program_name,
                                        PortRange ports_in_use, core::SystemCalls& syscalls,
                                        core::MonotonicClock& clock, std::string& error_message) {
    switch (choice.kind) {
        case BoardKind::io_ports:
            return open_io_ports(program_name, ports_in_use, syscalls, error_message);
        case BoardKind::dev_port:
            return open_dev_port(program_name, ports_in_use, syscalls, error_message);
        case BoardKind::simulated_demo:
        case BoardKind::simulated_scene:
            break;
    }
    if (choice.kind == BoardKind::simulated_demo) {
        return std::make_unique<SimulatedAccess>(make_demo_board(clock), ports_in_use);
    }
    return std::make_unique<SimulatedAccess>(make_scene_board(choice.scene), ports_in_use);
}

}  // namespace board
