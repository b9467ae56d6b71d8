// Fuzzes the set-up history's reader: any bytes as a history's end say whether its last entry
// holds a set-up, nothing may crash, and the run's own entry added after any text is read back
// as the last entry.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "setup/setup_history.h"
#include "setup/setup_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    setup::RunSetup run;
    run.thermocouples[1][2].name = "furnace \xd1\x9c";
    run.thermocouples[1][2].high_c = 750.0;
    static_cast<void>(setup::last_entry_is(text, run));
    std::string history(text);
    history += "\n[[setup]]\nfrom = \"2026-12-23T14:04:05.123+00:00\"\n";
    history += setup::history_entry_body(run);
    if (!setup::last_entry_is(history, run)) {
        __builtin_trap();
    }
    return 0;
}
