// User text made safe and short for messages.
#include "core/quoted_input.h"

namespace core {

namespace {

constexpr std::string_view cut_mark = "...";

std::string escaped_byte(char byte, char quote) {
    switch (byte) {
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        case '\\':
            return "\\\\";
        default:
            break;
    }
    // A quote of '\0' means that no quote is escaped; without the first test a NUL byte would
    // match it and come out as a backslash and a raw NUL instead of \x00.
    if (quote != '\0' && byte == quote) {
        return std::string{'\\', quote};
    }
    // char may be signed, which would make 0xc3 negative; as unsigned it is 195, and its halves 12
    // and 3 index the digits of \xc3.
    const auto code = static_cast<unsigned char>(byte);
    if (code >= 0x20 && code < 0x7F) {
        return std::string(1, byte);
    }
    constexpr char hex_digits[] = "0123456789abcdef";
    return std::string{'\\', 'x', hex_digits[code >> 4], hex_digits[code & 0xF]};
}

// The escaped text, and whether it had to be cut.
std::pair<std::string, bool> escape(std::string_view text, std::size_t max_characters, char quote) {
    std::string shown;
    for (char byte : text) {
        std::string piece = escaped_byte(byte, quote);
        // With a limit of 40 and 38 characters shown, \x1b would make 42, so the text ends at 38;
        // later bytes are not tried, even if one would fit.
        if (shown.size() + piece.size() > max_characters) {
            return {shown, true};
        }
        shown += piece;
    }
    return {shown, false};
}

}  // namespace

std::string escaped_input(std::string_view text, std::size_t max_characters) {
    auto [shown, cut] = escape(text, max_characters, '\0');
    if (cut) {
        shown += cut_mark;
    }
    return shown;
}

std::string quoted_input(std::string_view text, std::size_t max_characters) {
    auto [shown, cut] = escape(text, max_characters, '"');
    std::string quoted = "\"" + shown + "\"";
    if (cut) {
        quoted += cut_mark;
    }
    return quoted;
}

}  // namespace core
