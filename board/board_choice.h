// The --board option: which port back end a program runs on, and opening it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_access.h"
#include "board/comedi_layer.h"
#include "board/iio_board.h"
#include "board/iio_layer.h"
#include "board/port_gate.h"
#include "board/sim_scene.h"
#include "core/monotonic_clock.h"
#include "core/system_calls.h"

namespace board {

enum class BoardKind {
    io_ports,         // "ports": the in and out instructions after ioperm
    dev_port,         // "devport": /dev/port
    simulated_demo,   // "sim": the simulated board with the live demo signals
    simulated_scene,  // "sim:SCENE": the simulated board playing a fixed scene
    comedi,           // "comedi" or "comedi:DEVICE": a board behind the kernel's comedi driver
    iio,              // "iio:DEVICE[+DEVICE...]": converters behind the kernel's IIO framework
};

struct BoardChoice {
    BoardKind kind = BoardKind::io_ports;
    SimScene scene;                          // used by simulated_scene only
    std::string device_path;                 // used by comedi only
    std::vector<IioDeviceName> iio_devices;  // used by iio only
};

// "ports", "devport", "sim", "sim:SCENE", "comedi" (the device /dev/comedi0), "comedi:DEVICE"
// (a path, or a name under /dev) or "iio:DEVICE[+DEVICE...]". nullopt with a one-line reason
// (without the program's name) when value is none of these or the scene has a bad item.
std::optional<BoardChoice> parse_board_choice(std::string_view value, std::string& error_message);

// Opens the chosen board for ports_in_use and takes exactly those ports; giving up privilege is
// the caller's next step (drop_privileges), whatever the board. nullptr with one message
// "PROGRAM: ..." when the ports cannot be had. syscalls and clock must outlive the access; the
// simulated boards make no system call, and the demo's signals run on clock. A comedi board is
// opened through comedi_layer, an IIO board through iio_layer; they take no ports.
std::unique_ptr<BoardAccess> open_board(const BoardChoice& choice, std::string_view program_name,
                                        PortRange ports_in_use, core::SystemCalls& syscalls,
                                        core::MonotonicClock& clock, std::string& error_message,
                                        ComediLayer* comedi_layer = nullptr,
                                        IioLayer* iio_layer = nullptr);

}  // namespace board
