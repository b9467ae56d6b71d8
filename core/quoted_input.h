// Text that came from the user (an argument, a scene item, TERM) as a message shows it: safe to
// send to a terminal and short enough to read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

inline constexpr std::size_t shown_input_characters = 40;

// text with every byte outside printable ASCII written as an escape (\n, \r, \t, \x1b, \xc3),
// a backslash as \\, and cut after max_characters characters of that with "..." after it.
// An escape is never cut in two.
std::string escaped_input(std::string_view text,
                          std::size_t max_characters = shown_input_characters);

// escaped_input in double quotes, a quote inside as \", the "..." of a cut outside them:
// "abc", "\x1b[2J", "aaaa"...
std::string quoted_input(std::string_view text,
                         std::size_t max_characters = shown_input_characters);

}  // namespace core
