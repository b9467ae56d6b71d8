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
