// toml++, as the set-up's readers include it (every one the same way, for one definition of its
// inline parser).
//
// toml++ 3.3.0 makes its internal checks optimiser assumptions in a release build
// (__builtin_assume where the compiler has one), and one of them does not hold for every input:
// a table header such as "[ = 1" reaches its key reader with neither a key character nor a
// quote, which the reader then refuses as a syntax error. A false assumption would let the
// compiler do anything there, and an assert would end a debug build; the checks are made
// no-ops instead, so that the parser's own error answers such a file in every build.
#pragma once

#pragma push_macro("NDEBUG")
#undef NDEBUG
#define TOML_ASSERT(expr) static_cast<void>(0)
#include <toml++/toml.h>
#pragma pop_macro("NDEBUG")

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace setup {

// Where (line and column, from 1) a byte outside ASCII stands outside every string and comment,
// as TOML reads them, or nullopt. Such a byte is a syntax error in TOML; toml++ 3.3.0 answers
// some of them (U+045C, say) by reaching a point its code marks unreachable, so they are
// refused before it sees them. A quote starts a string only where a key or a value may start:
// one inside a bare value ("x = 1'...") is the value's own byte, and what follows it is not
// taken for a string.
std::optional<std::pair<std::size_t, std::size_t>> non_ascii_outside_strings(std::string_view text);

// The one way the set-up's readers parse a TOML text: toml::parse behind that guard. nullopt,
// with refused_at the place of the first such byte, when the guard refuses the text.
std::optional<toml::parse_result> parse_toml(std::string_view text, std::string_view path,
                                             std::pair<std::size_t, std::size_t>& refused_at);

}  // namespace setup
