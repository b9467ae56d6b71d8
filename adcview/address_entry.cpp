// The viewer's entry of the board's base address.
#include "adcview/address_entry.h"

#include "console/number_entry.h"

namespace adcview {

float enter_base_address(console::ScreenWriter& screen, console::LineEditor& editor) {
    for (;;) {
        float base_address = console::ask_number("Enter ADC (check your manual) ", screen, editor);
        if (base_address >= lowest_base_address && base_address <= highest_base_address) {
            return base_address;
        }
        screen.write_text("769 <= ADC <= 797", console::item_end::line_end);
    }
}

}  // namespace adcview
