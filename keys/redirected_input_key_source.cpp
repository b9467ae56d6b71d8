// Keys from redirected standard input.
#include "keys/redirected_input_key_source.h"

namespace keys {

namespace {
constexpr std::uint8_t line_feed = 10;
constexpr std::uint8_t carriage_return = 13;
}  // namespace

std::optional<std::uint8_t> RedirectedInputKeySource::next_byte() {
    std::optional<std::uint8_t> byte = streams_.read_input_byte();
    // Only the byte right after the CR is affected: of CR LF LF the first LF is skipped and the
    // second returned. At end of input byte is empty and unequal to line_feed, so nothing more is
    // read.
    if (line_ended_at_carriage_return_ && byte == line_feed) {
        byte = streams_.read_input_byte();
    }
    line_ended_at_carriage_return_ = false;
    return byte;
}

std::optional<KeyText> RedirectedInputKeySource::poll() {
    view_.present_if_due();
    std::optional<std::uint8_t> byte = next_byte();
    if (!byte) {
        return std::nullopt;
    }
    return KeyText::ordinary(*byte);
}

LineFeedEnd RedirectedInputKeySource::feed_line(LineEntry& entry) {
    for (;;) {
        view_.present_if_due();
        std::optional<std::uint8_t> byte = next_byte();
        if (!byte) {
            // Characters typed before the end stay in entry: input ending after "12" leaves "12"
            // there.
            return LineFeedEnd::input_ended;
        }
        if (*byte == carriage_return) {
            // The LF is left to the next read, since looking for it now could block on a pipe
            // although the line is complete.
            line_ended_at_carriage_return_ = true;
            return LineFeedEnd::line_ended;
        }
        if (*byte == line_feed) {
            return LineFeedEnd::line_ended;
        }
        // Printable characters are typed; every other byte is dropped.
        if (*byte >= 32 && *byte <= 126) {
            entry.type_character(*byte);
        }
    }
}

}  // namespace keys
