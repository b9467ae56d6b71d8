// The viewer's entry of the board's base address.
#include "adcview/address_entry.h"

#include "entry/number_entry.h"
#include "text/messages.h"

namespace adcview {

bool base_address_in_range(float base_address) {
    return base_address >= lowest_base_address && base_address <= highest_base_address;
}

float enter_base_address(console::ScreenWriter& screen, console::LineEditor& editor) {
    for (;;) {
        float base_address = console::ask_number("Enter ADC (check your manual) ", screen, editor);
        if (base_address_in_range(base_address)) {
            return base_address;
        }
        screen.write_text(range_refusal, console::item_end::line_end);
    }
}

AddressLine read_address_line(std::string_view line) {
    const console::NumberLine number = console::read_number_line(line);
    if (!number.value) {
        AddressLine refused;
        if (!number.failure.empty()) {
            refused.refusal.push_back(number.failure);
        }
        refused.refusal.push_back(console::message::redo_from_start);
        return refused;
    }
    if (!base_address_in_range(*number.value)) {
        return {std::nullopt, {range_refusal}};
    }
    return {*number.value, {}};
}

}  // namespace adcview
