// Keys from redirected standard input.
#include "console/redirected_input_key_source.h"

namespace console {

namespace {
constexpr std::uint8_t carriage_return = 13;
}  // namespace

std::optional<KeyText> RedirectedInputKeySource::poll() {
    view_.present_if_due();
    std::optional<std::uint8_t> byte = streams_.read_input_byte();
    if (!byte) {
        return std::nullopt;
    }
    return KeyText::ordinary(*byte);
}

LineFeedEnd RedirectedInputKeySource::feed_line(LineEntry& entry) {
    for (;;) {
        view_.present_if_due();
        std::optional<std::uint8_t> byte = streams_.read_input_byte();
        if (!byte) {
            return LineFeedEnd::input_ended;
        }
        if (*byte == carriage_return) {
            return LineFeedEnd::line_ended;
        }
        // Printable characters are typed; line feeds and every other byte are dropped.
        if (*byte >= 32 && *byte <= 126) {
            entry.type_character(*byte);
        }
    }
}

}  // namespace console
