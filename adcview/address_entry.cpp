// The viewer's entry of the board's base address.
#include "adcview/address_entry.h"

#include "text/messages.h"

namespace adcview {

// Both the prompt loop and the command-line option go through read_address_line, so they accept
// the same lines. It keeps the number as read and fills base_address only when the inclusive range
// check passes too. A refusal is worked out from what is left: a number without an address is out
// of range.
bool base_address_in_range(float base_address) {
    return base_address >= lowest_base_address && base_address <= highest_base_address;
}

float enter_base_address(screen::ScreenWriter& screen, entry::LineEditor& editor) {
    for (;;) {
        const AddressLine address =
            read_address_line(entry::ask_line("Enter ADC (check your manual) ", screen, editor));
        if (address.base_address) {
            return *address.base_address;
        }
        // An address outside the range, such as 800, still has its number here, so a missing
        // number means the line could not be read as one.
        if (!address.number.value) {
            entry::show_number_refusal(screen, address.number.failure);
        } else {
            screen.write_text(range_refusal, screen::item_end::line_end);
        }
    }
}

AddressLine read_address_line(std::string_view line) {
    AddressLine address;
    address.number = entry::read_number_line(line);
    if (address.number.value && base_address_in_range(*address.number.value)) {
        address.base_address = address.number.value;
    }
    return address;
}

std::vector<std::string_view> AddressLine::refusal() const {
    if (base_address) {
        return {};
    }
    if (number.value) {
        return {range_refusal};
    }
    std::vector<std::string_view> texts;
    if (!number.failure.empty()) {
        texts.push_back(number.failure);
    }
    texts.push_back(text::message::redo_from_start);
    return texts;
}

}  // namespace adcview
