// The monitor's fixed screen.
#include "tcmon/startup_screen.h"

#include "tcmon/monitor_settings.h"

namespace tcmon {

using screen::item_end;

void draw_startup_screen(screen::ScreenWriter& screen) {
    screen.clear_screen();
    screen.write_text(heading_line, item_end::line_end);
    screen.write_text("", item_end::line_end);
    for (int label = 1; label <= thermocouples_per_module; ++label) {
        screen.write_text("TC # ", item_end::none);
        screen.write_number(static_cast<float>(label), item_end::line_end);
    }
    // Covered by the first temperature of module 0 once the first pass has read it.
    screen.set_cursor(3, 13);
    screen.write_text("Wait", item_end::line_end);
    screen.set_cursor(22, 20);
    screen.write_text("Press Esc to exit", item_end::line_end);
}

}  // namespace tcmon
