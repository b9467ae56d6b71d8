// Standard input, output and error made sure of before start-up opens anything, so that no
// device or file the program opens can land on one of them.
#pragma once

#include <string>
#include <string_view>

#include "core/system_calls.h"

namespace program {

// Opens /dev/null in place of each of descriptors 0, 1 and 2 that is closed (for reading in
// place of standard input, for writing in place of the others). A program started as
// "tcmon >&-" would otherwise open /dev/port as descriptor 1 and write its screen to the
// machine's own ports. False with a message "PROGRAM: ..." when one cannot be opened.
bool ensure_standard_descriptors(core::SystemCalls& syscalls, std::string_view program_name,
                                 std::string& error_message);

}  // namespace program
