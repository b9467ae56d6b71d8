// The key poll that never waits.
#include "entry/key_poll.h"

#include "console/program_end.h"

namespace entry {

keys::KeyText poll_key(keys::KeySource& keys, console::ProgramEnd& end) {
    core::honour_end_request();
    std::optional<keys::KeyText> text = keys.poll();
    if (!text) {
        end.end_program();  // the end of redirected input is the orderly end
    }
    return *text;
}

}  // namespace entry
