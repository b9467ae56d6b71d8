// One pass of the viewer's display.
#include "adcview/display_pass.h"

#include "adcview/channel_reading.h"

namespace adcview {

using screen::item_end;

namespace {
// Markers as wide as the fields they stand in, that cannot be read as numbers.
constexpr char failed_count[] = "-----";      // "#####"
constexpr char failed_voltage[] = "-------";  // "##.####"
}  // namespace

void display_pass(board::Handshake& handshake, screen::ScreenWriter& screen,
                  program::NoticeRow& notice) {
    bool every_reading_answered = true;
    screen.set_cursor(first_channel_row, 1);
    for (int channel = 0; channel < channels_shown; ++channel) {
        std::optional<ChannelReading> reading = read_channel(handshake, channel);
        screen.write_text("Channel", item_end::none);
        screen.write_number(static_cast<float>(channel), item_end::none);
        screen.write_text(" count = ", item_end::none);
        if (reading) {
            screen.write_formatted("#####", reading->average_count, item_end::none);
        } else {
            every_reading_answered = false;
            screen.place_text_unfitted(failed_count);
        }
        screen.write_text("", item_end::next_zone);
        screen.write_text("voltage =", item_end::none);
        if (reading) {
            screen.write_formatted("##.####", reading->voltage_v, item_end::line_end);
        } else {
            screen.place_text_unfitted(failed_voltage);
            screen.line_end();
        }
    }
    screen.write_text("", item_end::line_end);
    screen.write_text("Digital input is ", item_end::none);
    switch (handshake.digital_input()) {
        case board::DigitalInputReading::off:
            screen.write_text("OFF", item_end::line_end);
            break;
        case board::DigitalInputReading::on:
            screen.write_text("ON ", item_end::line_end);
            break;
        case board::DigitalInputReading::failed:
            every_reading_answered = false;
            [[fallthrough]];
        case board::DigitalInputReading::absent:
            // A board without the input (or whose read of it failed) says nothing of it.
            screen.write_text("---", item_end::line_end);
            break;
    }
    // A board with notices of its own says why its reading failed, or a lasting fact about
    // itself, in place of the port's notice and the blank row.
    const std::string_view board_text = handshake.board_notice(every_reading_answered);
    if (!board_text.empty()) {
        notice.show(screen, board_text);
    } else {
        notice.show(screen, every_reading_answered
                                ? std::string_view()
                                : program::board_notice_text(handshake.ports().base_port).view());
    }
}

}  // namespace adcview
