// Row 25 of the monitor: the board's notice, else the record's, else nothing.
#include "tcmon/status_notice.h"

#include <chrono>
#include <cstring>

#include "record/log_rotation.h"

namespace tcmon {

namespace {

// The system's text for an errno value; strerrordesc_np neither allocates nor depends on the
// locale, so it is safe on every pass.
void append_error_text(NoticeText& text, int error) {
    // A null pointer means the C library knows no such error number; 4321, for example, then reads
    // "error 4321".
    if (const char* description = strerrordesc_np(error)) {
        text.append(description);
        return;
    }
    text.append("error ");
    text.append_decimal(static_cast<unsigned>(error));
}

void append_stall(NoticeText& text, std::string_view file, std::chrono::milliseconds stalled) {
    text.append(file);
    text.append(": no write for ");
    // Integer division drops the started second: 12900 ms reads as "12 s".
    text.append_decimal(static_cast<unsigned long>(stalled.count() / 1000));
    text.append(" s");
}

// Which notice the status gives, and its errno: equal for two statuses whose notices differ
// only in the seconds of a stall.
RecordNoticeKind notice_kind(const record::RecordStatus& status) {
    // The order of these tests is the order of urgency, since the first match returns. A failed
    // log write therefore hides a log that falls behind and a failed metrics write. The errno is
    // part of the kind, so going from ENOSPC to EIO counts as a change.
    if (status.log_error != 0) {
        return {RecordNotice::log_write_failed, status.log_error};
    }
    if (status.log_reopen_error != 0) {
        return {RecordNotice::log_reopen_failed, status.log_reopen_error};
    }
    if (status.log_stalled.count() != 0) {
        return {RecordNotice::log_stalled, 0};
    }
    if (status.log_behind) {
        return {RecordNotice::log_behind, 0};
    }
    if (status.history_error != 0) {
        return {RecordNotice::history_write_failed, status.history_error};
    }
    if (status.metrics_error != 0) {
        return {RecordNotice::metrics_write_failed, status.metrics_error};
    }
    if (status.metrics_stalled.count() != 0) {
        return {RecordNotice::metrics_stalled, 0};
    }
    return {};
}

void append_failed_write(NoticeText& text, std::string_view file, int error) {
    text.append(file);
    text.append(": write failed (");
    append_error_text(text, error);
    text.append(")");
}

}  // namespace

// Takes its choice from notice_kind, as update does, so the text and the kind agree on which
// problem comes first. An ok status gives an empty text, on which update relies to let the board's
// own text through.
NoticeText record_notice_text(const record::RecordStatus& status) {
    NoticeText text;
    switch (notice_kind(status).notice) {
        case RecordNotice::log_write_failed:
            append_failed_write(text, "Log file", status.log_error);
            break;
        case RecordNotice::log_reopen_failed:
            text.append("Log file: reopen failed (");
            // These two values have wording of their own and must be tested before
            // append_error_text, which would treat them as errno values.
            if (status.log_reopen_error == record::reopen_refused) {
                text.append("another first line at its path");
            } else if (status.log_reopen_error == record::reopen_not_own) {
                text.append("another user's file at its path");
            } else {
                append_error_text(text, status.log_reopen_error);
            }
            text.append(")");
            break;
        case RecordNotice::log_stalled:
            append_stall(text, "Log file", status.log_stalled);
            break;
        case RecordNotice::log_behind:
            text.append("Log file falling behind");
            break;
        case RecordNotice::history_write_failed:
            append_failed_write(text, "Set-up history", status.history_error);
            break;
        case RecordNotice::metrics_write_failed:
            append_failed_write(text, "Metrics file", status.metrics_error);
            break;
        case RecordNotice::metrics_stalled:
            append_stall(text, "Metrics file", status.metrics_stalled);
            break;
        case RecordNotice::none:
            break;
    }
    return text;
}

// Names the file by the notice given last, since a run may have no log. The default covers the
// log's notices; update asks only when a notice has just cleared, so none does not get here from
// there.
std::string_view record_ok_again_text(RecordNotice cleared) {
    switch (cleared) {
        case RecordNotice::history_write_failed:
            return "Set-up history written again";
        case RecordNotice::metrics_write_failed:
        case RecordNotice::metrics_stalled:
            return "Metrics file written again";
        default:
            return "Log file written again";
    }
}

NoticeText board_answers_again_text(std::uint16_t base_port) {
    // The board's notice with its ending turned round.
    constexpr std::string_view failing = " does not answer";
    const NoticeText notice = program::board_notice_text(base_port);
    NoticeText text;
    // Only the length of the ending is used, so a change to how board_notice_text ends has to be
    // made here too. "Board at port 797 does not answer" keeps "Board at port 797".
    text.append(notice.view().substr(0, notice.view().size() - failing.size()));
    text.append(" answers again");
    return text;
}

// The three losses are tested independently, so a run can give several lines, in the order log,
// history, metrics.
std::vector<std::string> record_end_lines(const record::WriterEnd& end) {
    std::vector<std::string> lines;
    if (end.rows_lost != 0) {
        std::string line = std::to_string(end.rows_lost);
        line += end.rows_lost == 1 ? " row never reached the log" : " rows never reached the log";
        // The bracket is left out at zero: 4 lost rows with none at the end read "4 rows never
        // reached the log".
        if (end.rows_at_the_end != 0) {
            line += " (" + std::to_string(end.rows_at_the_end) + " at the end)";
        }
        lines.push_back(std::move(line));
    }
    if (end.history_behind) {
        std::string line = "the set-up history does not hold the run's set-up (";
        // An errno of 0 means there is no system error to quote, so a fixed reason stands in. The
        // strerror text is appended at once because a later call may overwrite its buffer.
        line +=
            end.history_error != 0 ? std::strerror(end.history_error) : "its entry was not written";
        lines.push_back(line + ")");
    }
    if (end.metrics_behind) {
        std::string line = "the metrics file does not show the last pass (";
        line +=
            end.metrics_error != 0 ? std::strerror(end.metrics_error) : "its write did not finish";
        lines.push_back(line + ")");
    }
    return lines;
}

// Works in two halves: it first chooses and shows the text of row 25, then, in a run whose screen
// is not shown, reports changes as lines. Call it once per pass, as the changes are found by
// comparing with the state the previous call stored.
void StatusNotice::update(screen::ScreenWriter& screen, bool every_reading_answered,
                          std::uint16_t base_port, const record::RecordStatus& record_status,
                          const BoardOwnNotice& board, const LimitAlarms* alarms,
                          std::string_view command_text) {
    const std::string_view board_text = board.text;
    const NoticeText record_text = record_notice_text(record_status);
    const RecordNoticeKind record_kind = notice_kind(record_status);
    const bool record_changed = record_kind != record_kind_;
    // The old kind is saved before it is overwritten, because the line for a cleared notice must
    // name what was wrong. Storing the new one ahead of the early return below keeps it current in
    // every run.
    const RecordNotice record_cleared = record_kind_.notice;
    record_kind_ = record_kind;

    // The candidates are applied from least to most pressing, each replacing the one before:
    // record, alarm, command, then a failed reading.
    NoticeText wanted = record_text;
    if (alarms != nullptr && !alarms->first.empty()) {
        wanted = alarms->first;
    }
    if (!command_text.empty()) {
        wanted.clear();
        wanted.append(command_text);
    }
    if (!every_reading_answered) {
        wanted.clear();
        if (board_text.empty()) {
            wanted.append(program::board_notice_text(base_port).view());
        } else {
            wanted.append(board_text);
        }
    } else if (wanted.empty()) {
        // While readings answer, the board's own text comes last, so a full disk is shown ahead of
        // "comedi0 has no digital input".
        wanted.append(board_text);
    }
    row_.show(screen, wanted.view());
    if (alarms != nullptr && alarms->began && row_.screen_shown()) {
        screen.ring_bell();
    }
    // Calling an empty std::function would throw, so a run without a line output stops here.
    if (row_.screen_shown() || !error_line_) {
        return;
    }
    // The two flags have opposite senses, so they are equal exactly when the state has flipped.
    // The stored one starts as false: a first pass that answers gives no line, a first one that
    // fails gives a warning.
    if (board_lines_ == BoardLines::each_change && board_failing_ == every_reading_answered) {
        board_failing_ = !every_reading_answered;
        if (board_failing_ && !board_text.empty()) {
            error_line_(board_text, NoticeLevel::warning);
        } else if (board_failing_) {
            error_line_(program::board_notice_text(base_port).view(), NoticeLevel::warning);
        } else if (!board.answers_again.empty()) {
            error_line_(board.answers_again, NoticeLevel::cleared);
        } else {
            error_line_(board_answers_again_text(base_port).view(), NoticeLevel::cleared);
        }
    }
    if (alarms != nullptr) {
        for (int change = 0; change < alarms->change_count; ++change) {
            // The text and the event are read at the same index, so entry i of both arrays must
            // describe the same alarm.
            const AlarmLineText& line = alarms->changes[static_cast<std::size_t>(change)];
            const bool ended = alarms->events[static_cast<std::size_t>(change)].transition ==
                               setup::AlarmTransition::end;
            error_line_(line.view(), ended ? NoticeLevel::cleared : NoticeLevel::warning);
        }
    }
    // Compares kinds, not texts, so a growing stall stays quiet. When one problem replaces
    // another, only the new one is reported, with no line that the old one cleared.
    if (record_changed) {
        if (record_text.empty()) {
            error_line_(record_ok_again_text(record_cleared), NoticeLevel::cleared);
        } else {
            error_line_(record_text.view(), NoticeLevel::warning);
        }
    }
}

}  // namespace tcmon
