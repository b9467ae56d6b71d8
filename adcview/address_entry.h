// The viewer's entry of the board's base address, asked until it lies in 769 to 797, and the
// same rule for an address given on the command line.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "entry/line_editor.h"
#include "entry/number_entry.h"
#include "physics/installation.h"
#include "screen/screen_writer.h"
#include "text/short_text.h"

namespace adcview {

// The base ports the board can be set to, as the entry holds its number (a real).
inline constexpr float lowest_base_address = static_cast<float>(physics::lowest_base_port);
inline constexpr float highest_base_address = static_cast<float>(physics::highest_base_port);
static_assert(lowest_base_address == 769.0f && highest_base_address == 797.0f);

namespace detail {
constexpr text::FixedText<24> range_refusal_text() {
    text::FixedText<24> text;
    text.append_decimal(physics::lowest_base_port);
    text.append(" <= ADC <= ");
    text.append_decimal(physics::highest_base_port);
    return text;
}
inline constexpr text::FixedText<24> range_refusal_storage = range_refusal_text();
}  // namespace detail

// "769 <= ADC <= 797": the refusal of an address outside the range.
inline constexpr std::string_view range_refusal = detail::range_refusal_storage.view();

// Compared in single precision, as the entry holds the number.
bool base_address_in_range(float base_address);

// Asks with "Enter ADC (check your manual) " until read_address_line accepts the line: a line
// that is not one number is refused as the number entry refuses it, a number outside
// lowest_base_address..highest_base_address with "769 <= ADC <= 797" on its own row; either
// way the prompt comes again on the next row.
float enter_base_address(screen::ScreenWriter& screen, entry::LineEditor& editor);

// What the entry makes of one line typed at its prompt: the address it accepts, or else the
// line read as a number (refused as the number entry refuses it when it is not one number, else
// out of range).
struct AddressLine {
    std::optional<float> base_address;
    entry::NumberLine number;

    // The texts the refusal shows, in order: "769 <= ADC <= 797"; or "Redo from start"; or the
    // number's own message, such as "Overflow", and "Redo from start". None for an address.
    std::vector<std::string_view> refusal() const;
};
AddressLine read_address_line(std::string_view line);

}  // namespace adcview
