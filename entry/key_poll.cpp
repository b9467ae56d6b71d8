// The key poll that never waits.
#include "entry/key_poll.h"

#include "console/program_end.h"

namespace console {

KeyText poll_key(KeySource& keys, ProgramEnd& end) {
    core::honour_end_request();
    std::optional<KeyText> text = keys.poll();
    if (!text) {
        end.end_program();  // the end of redirected input is the orderly end
    }
    return *text;
}

}  // namespace console
