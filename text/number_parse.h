// Reads one number from the start of a typed line: decimal with exponent and type character,
// or "&H"/"&O"/"&" integers.
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

// What parse_number found. When failure is empty the number was read: value is its
// single-precision value and next is the index of the first character after it, blanks
// skipped (line.size() at the end of the line). Otherwise failure is "Overflow" or
// "Type mismatch" and value and next mean nothing.
struct ParsedNumber {
    float value = 0.0f;
    std::size_t next = 0;
    std::string_view failure;

    bool read() const { return failure.empty(); }
};

// "&H", "&O" and "&" digits that do not fit 32 bits refuse the line with "Overflow"; a "-"
// after the prefix negates the 32-bit value before it is taken as 16 bits ("&H-1" is -1).
// Blanks inside a decimal number are ignored up to its type character: "797 %" is 797%.
//
// Never raises a floating-point exception that traps: every range is checked before the
// conversion that could overflow.
ParsedNumber parse_number(std::string_view line);

}  // namespace text
