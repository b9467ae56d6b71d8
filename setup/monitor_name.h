// A monitor's name as the metrics label it: 1 to 64 letters, digits, '_', '-' and '.', which
// need no escaping anywhere a lab may use them (file names, queries, alert texts).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace setup {

inline constexpr std::size_t longest_monitor_name = 64;

constexpr bool is_monitor_name(std::string_view name) {
    if (name.empty() || name.size() > longest_monitor_name) {
        return false;
    }
    for (const char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// What a monitor name is made of, as the refusals say it: "1 to 64 letters, digits, _, - and .".
inline std::string monitor_name_form() {
    return "1 to " + std::to_string(longest_monitor_name) + " letters, digits, _, - and .";
}

}  // namespace setup
