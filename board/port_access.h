// The two Linux back ends of the port bus: the in/out instructions after ioperm, and /dev/port.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "board/board_access.h"
#include "board/port_gate.h"
#include "core/system_calls.h"

namespace board {

// ioperm for exactly ports_in_use. nullptr with one message "PROGRAM: ..." that says why and
// what to do. syscalls must outlive the access.
std::unique_ptr<BoardAccess> open_io_ports(std::string_view program_name, PortRange ports_in_use,
                                           core::SystemCalls& syscalls, std::string& error_message);

// /dev/port opened for reading and writing; only ports_in_use are ever read or written through
// it, and the access closes it again. Refused when it opens as descriptor 0, 1 or 2. Otherwise
// as open_io_ports.
std::unique_ptr<BoardAccess> open_dev_port(std::string_view program_name, PortRange ports_in_use,
                                           core::SystemCalls& syscalls, std::string& error_message);

}  // namespace board
