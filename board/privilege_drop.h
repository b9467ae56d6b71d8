// Giving up every privilege the process holds beyond what it has already been granted (the
// ports), before anything is drawn.
#pragma once

#include <string>
#include <string_view>

#include "board/port_syscalls.h"

namespace board {

// Back to the real group and user ids (effective and saved too), every capability dropped, and
// no exec that could grant privilege again. Ports already granted stay usable. False with a
// message "PROGRAM: ..." when any step fails or the ids did not change as asked.
bool drop_privileges(PortSyscalls& syscalls, std::string_view program_name,
                     std::string& error_message);

}  // namespace board
