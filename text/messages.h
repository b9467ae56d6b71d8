// The texts that the console services show, exactly as the user sees them.
#pragma once

#include <string_view>

namespace text::message {
inline constexpr std::string_view overflow = "Overflow";
inline constexpr std::string_view division_by_zero = "Division by zero";
inline constexpr std::string_view illegal_function_call = "Illegal function call";
inline constexpr std::string_view redo_from_start = "Redo from start";
inline constexpr std::string_view type_mismatch = "Type mismatch";
inline constexpr std::string_view input_past_end = "Input past end of file";
inline constexpr std::string_view break_stop = "*Break*";
inline constexpr std::string_view hit_any_key = "Hit any key to return to system";
}  // namespace text::message
