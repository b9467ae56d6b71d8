// The guard in front of toml++: bytes outside ASCII are let through only inside strings and
// comments, read as TOML reads them.
#include <string>

#include "setup/toml_parser.h"

namespace setup {

std::optional<std::pair<std::size_t, std::size_t>> non_ascii_outside_strings(
    std::string_view text) {
    std::size_t line = 1;
    std::size_t column = 0;
    std::size_t at = 0;
    // Moves past the byte at `at`, counting lines and columns (a UTF-8 continuation byte is no
    // column of its own).
    auto step = [&] {
        const auto byte = static_cast<unsigned char>(text[at++]);
        if (byte == '\n') {
            ++line;
            column = 0;
        } else if ((byte & 0xC0) != 0x80) {
            ++column;
        }
    };
    auto starts = [&](std::string_view delimiter) {
        return text.substr(at).starts_with(delimiter);
    };
    // Moves past a string whose opening delimiter is at `at`, to just past its closing one (or
    // the line's end, for a one-line string that is not closed).
    auto skip_string = [&](std::string_view delimiter, bool escapes, bool multi_line) {
        for (std::size_t i = 0; i < delimiter.size(); ++i) {
            step();
        }
        while (at < text.size()) {
            if (starts(delimiter)) {
                for (std::size_t i = 0; i < delimiter.size(); ++i) {
                    step();
                }
                // A multi-line string may end in one or two quotes of its own before its
                // closing three: the last three close it.
                for (int extra = 0; multi_line && extra < 2 && starts(delimiter.substr(0, 1));
                     ++extra) {
                    step();
                }
                return;
            }
            if (!multi_line && text[at] == '\n') {
                return;
            }
            if (escapes && text[at] == '\\' && at + 1 < text.size()) {
                step();
            }
            step();
        }
    };
    // Where a key or a value may start: at a line's start, after "=", "," and an opening
    // bracket or brace, and after the "." of a dotted key.
    bool token_may_start = true;
    bool in_key = true;   // a key is read here, not a value
    std::string nesting;  // the open arrays ('[') and inline tables ('{'), innermost last
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const bool quote = byte == '"' || byte == '\'';
        if (byte == '#') {
            while (at < text.size() && text[at] != '\n') {
                step();
            }
            continue;
        }
        if (quote && token_may_start) {
            if (starts("\"\"\"")) {
                skip_string("\"\"\"", true, true);
            } else if (byte == '"') {
                skip_string("\"", true, false);
            } else if (starts("'''")) {
                skip_string("'''", false, true);
            } else {
                skip_string("'", false, false);
            }
            token_may_start = false;
            continue;
        }
        if (byte >= 0x80) {
            return std::pair{line, column + 1};
        }
        switch (byte) {
            case ' ':
            case '\t':
            case '\r':
                break;
            case '\n':
                // Inside an array a value may go on to the next line; elsewhere a line ends a
                // key's value and the next line starts with a key.
                if (nesting.empty()) {
                    token_may_start = true;
                    in_key = true;
                }
                break;
            case '=':
                token_may_start = true;
                in_key = false;
                break;
            case ',':
                token_may_start = true;
                in_key = !nesting.empty() && nesting.back() == '{';
                break;
            case '{':
                nesting.push_back('{');
                token_may_start = true;
                in_key = true;
                break;
            case '[':
                // At a line's start a table's header, whose parts are keys; else an array.
                if (!(in_key && nesting.empty())) {
                    nesting.push_back('[');
                    in_key = false;
                }
                token_may_start = true;
                break;
            case ']':
            case '}':
                if (!nesting.empty()) {
                    nesting.pop_back();
                }
                token_may_start = false;
                in_key = false;
                break;
            case '.':
                token_may_start = in_key;
                break;
            default:
                token_may_start = false;
                break;
        }
        step();
    }
    return std::nullopt;
}

std::optional<toml::parse_result> parse_toml(std::string_view text, std::string_view path,
                                             std::pair<std::size_t, std::size_t>& refused_at) {
    if (const auto place = non_ascii_outside_strings(text)) {
        refused_at = *place;
        return std::nullopt;
    }
    return toml::parse(text, path);
}

}  // namespace setup
