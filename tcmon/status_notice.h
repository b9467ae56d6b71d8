// Row 25 of the monitor: the board's notice while a reading fails, else the first limit alarm,
// else what is wrong with the record, else nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "program/notice_row.h"
#include "record/record_status.h"
#include "record/record_writer.h"
#include "screen/screen_writer.h"
#include "tcmon/limit_notice.h"

namespace tcmon {

using program::NoticeText;

// Which of the record's notices row 25 gives, most pressing first in the order of
// record_notice_text, and its errno where it has one.
enum class RecordNotice : std::uint8_t {
    none,
    log_write_failed,
    log_reopen_failed,
    log_stalled,
    log_behind,
    metrics_write_failed,
    metrics_stalled,
};
struct RecordNoticeKind {
    RecordNotice notice = RecordNotice::none;
    int error = 0;
    bool operator==(const RecordNoticeKind&) const = default;
};

// What the record's status says, or an empty text when it is ok: a failed log write first,
// then a log that could not be opened again after a rotation, then a log writer stalled in a
// write ("Log file: no write for 12 s"), then a log that falls behind, then a failed metrics
// write, then a stalled one.
NoticeText record_notice_text(const record::RecordStatus& status);

// The lines for standard error at the end of a run whose record lost something: how many rows
// never reached the log ("17 rows never reached the log (3 at the end)"), and a metrics file
// that does not show the last pass. None when everything was written.
std::vector<std::string> record_end_lines(const record::WriterEnd& end);

// The line for standard error when the record's status is ok again.
inline constexpr std::string_view record_ok_again_text = "Log and metrics files written again";

// Whether a line on standard error says that something went wrong or that it has cleared (the
// journal files them at different levels).
enum class NoticeLevel { warning, cleared };

// Whether the board's notice has lines on standard error too: in a headless run, where nothing
// else shows it; in a run with a screen or with redirected output it stays off, as before the
// record existed.
enum class BoardLines { none, each_change };

// "Board at port N answers again": the line when every reading of a pass answered after one
// that had not.
NoticeText board_answers_again_text(std::uint16_t base_port);

// What a board with notices of its own says after a pass (Handshake::board_notice and
// board_answers_again); both empty for a port board, whose notices are "Board at port N ...".
struct BoardOwnNotice {
    std::string_view text;
    std::string_view answers_again;
};

// Invariant: shown() is the text row 25 holds (empty while the notice row is blank).
//
// With standard output redirected nothing reaches row 25, and each change of the record's
// status is one line through the error-line output instead. The board's own notice has lines
// there only when board_lines says so.
class StatusNotice {
  public:
    using ErrorLine = std::function<void(std::string_view, NoticeLevel)>;
    // Whether the screen is shown, as start-up chose the output.
    explicit StatusNotice(bool screen_shown) : row_(screen_shown) {}

    // Where the lines of a redirected run go (standard error in the program); none by default.
    void set_error_lines(ErrorLine error_line, BoardLines board_lines = BoardLines::none) {
        error_line_ = std::move(error_line);
        board_lines_ = board_lines;
    }

    // After each pass: the board's notice while a reading of the pass failed, else the first
    // limit alarm, else the record's notice while its status is not ok; row 25 is blanked when
    // none holds. The cursor does not move, and row 25 is left alone while the function-key
    // line holds it. The bell rings once for a pass in which an alarm began, on a screen that
    // is shown; a redirected run says each alarm that began or ended as a line instead.
    // A board with notices of its own gives them in board: its text stands in for the port's
    // notice after a failed reading (and for its line), after the others it is shown while
    // nothing else has something to say, and its answers_again is the line when readings answer
    // again.
    // A line of the alarm command's (command_text) stands in for the alarm's and the record's
    // while it is given, on a screen that is shown.
    void update(screen::ScreenWriter& screen, bool every_reading_answered, std::uint16_t base_port,
                const record::RecordStatus& record_status, const BoardOwnNotice& board = {},
                const LimitAlarms* alarms = nullptr, std::string_view command_text = {});

    std::string_view shown() const { return row_.shown(); }

  private:
    program::NoticeRow row_;
    // What the record's notice says, apart from the seconds of a stall, which count up.
    RecordNoticeKind record_kind_;
    ErrorLine error_line_;
    BoardLines board_lines_ = BoardLines::none;
    bool board_failing_ = false;
};

}  // namespace tcmon
