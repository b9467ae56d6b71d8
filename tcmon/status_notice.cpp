// Row 25 of the monitor: the board's notice, else the record's, else nothing.
#include "tcmon/status_notice.h"

#include <cstring>

#include "program/board_notice.h"

namespace tcmon {

namespace {

// The system's text for an errno value; strerrordesc_np neither allocates nor depends on the
// locale, so it is safe on every pass.
void append_error_text(NoticeText& text, int error) {
    // A null description means the system has no text for this number; the number itself is then
    // written, 4321 as "error 4321".
    if (const char* description = strerrordesc_np(error)) {
        text.append(description);
        return;
    }
    text.append("error ");
    char digits[12];
    int length = 0;
    // Digits come out lowest first, 4321 as 1, 2, 3, 4, and the loop below appends them from the
    // end. The length test makes 0 give one digit.
    for (unsigned value = static_cast<unsigned>(error); value > 0 || length == 0; value /= 10) {
        digits[length++] = static_cast<char>('0' + value % 10);
    }
    while (length > 0) {
        text.push_back(digits[--length]);
    }
}

void append_failed_write(NoticeText& text, std::string_view file, int error) {
    text.append(file);
    text.append(": write failed (");
    append_error_text(text, error);
    text.append(")");
}

bool same(const NoticeText& a, const NoticeText& b) {
    return a.view() == b.view();
}

}  // namespace

NoticeText record_notice_text(const record::RecordStatus& status) {
    NoticeText text;
    if (status.log_error != 0) {
        append_failed_write(text, "Log file", status.log_error);
    } else if (status.log_behind) {
        text.append("Log file falling behind");
    } else if (status.metrics_error != 0) {
        append_failed_write(text, "Metrics file", status.metrics_error);
    }
    return text;
}

void StatusNotice::update(console::ScreenWriter& screen, bool every_reading_answered,
                          std::uint16_t base_port, const record::RecordStatus& record_status) {
    const NoticeText record_text = record_notice_text(record_status);
    // Compared and stored before the board's notice is considered, so a record fault hidden behind
    // that notice still counts as a change, and counts once.
    const bool record_changed = !same(record_text, record_text_);
    record_text_ = record_text;

    NoticeText wanted = record_text;
    if (!every_reading_answered) {
        wanted.clear();
        wanted.append(program::board_notice_text(base_port).view());
    }
    if (!screen.function_key_line_shown() && !same(wanted, shown_)) {
        // The text is remembered only once the screen has taken it; a refused text still differs
        // from the shown one and is offered again on the next pass.
        if (screen.put_status_text(console::last_row, wanted.view())) {
            shown_ = wanted;
            screen_ = Screen::shown;
        } else {
            screen_ = Screen::redirected;
        }
    }
    // This comes after the attempt on row 25 because that attempt may be what reveals the
    // redirection: a log error on the very first pass is refused above and reported here in the
    // same call. The output is tested first, since calling an empty std::function throws.
    if (record_changed && screen_ == Screen::redirected && error_line_) {
        error_line_(record_text.empty() ? record_ok_again_text : record_text.view());
    }
}

}  // namespace tcmon
