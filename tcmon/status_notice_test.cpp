// Row 25 of the monitor: which notice wins, the record's texts, and the lines of a redirected run.
#include "tcmon/status_notice.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/testing/screen_fixture.h"
#include "record/log_rotation.h"

namespace tcmon {
namespace {

// Feeds hand-made record statuses and board texts through the notice code and compares the results
// with exact strings. The text functions are checked from tables of cases. StatusNotice is instead
// driven by sequences of passes on one object, because its lines depend on what the pass before
// left behind; the order of the entries in those tables therefore matters. Runs with a screen are
// judged by row 25, redirected ones by the lines collected through the error-line callback.
constexpr std::uint16_t base_port = 797;

// The other fields keep their defaults, so the log error is the only thing wrong.
record::RecordStatus with_log_error(int error) {
    record::RecordStatus status;
    status.log_error = error;
    return status;
}

record::RecordStatus reopen_failing(int error) {
    record::RecordStatus status;
    status.log_reopen_error = error;
    return status;
}

// Checks the wording of each notice and, through statuses with several problems at once, which one
// wins.
TEST(RecordNoticeText, SaysWhatIsWrongWithTheLogFirst) {
    record::RecordStatus everything;
    everything.log_error = EIO;
    everything.log_behind = true;
    everything.metrics_error = EACCES;
    // The statuses are built by taking away or adding one problem: without its log error,
    // everything still has a log behind and a metrics error, and the log must win.
    record::RecordStatus behind_and_metrics = everything;
    behind_and_metrics.log_error = 0;
    record::RecordStatus metrics_only;
    metrics_only.metrics_error = ENOSPC;
    record::RecordStatus stalled = behind_and_metrics;  // a stall before the rest
    // Not a whole number of seconds on purpose: 12900 ms must read "12 s", not 13.
    stalled.log_stalled = std::chrono::milliseconds(12'900);
    record::RecordStatus metrics_stalled;
    metrics_stalled.metrics_stalled = std::chrono::milliseconds(10'000);
    // The history's failure is its own, after the log's and before the metrics file's.
    record::RecordStatus history_and_metrics = metrics_only;
    // Added to a status that already has ENOSPC for the metrics file, so the expected text shows
    // that the history goes first.
    history_and_metrics.history_error = EFBIG;
    const struct {
        record::RecordStatus status;
        std::string text;
    } cases[] = {
        {{}, ""},
        {with_log_error(ENOSPC), "Log file: write failed (No space left on device)"},
        {everything, "Log file: write failed (Input/output error)"},
        {behind_and_metrics, "Log file falling behind"},
        {metrics_only, "Metrics file: write failed (No space left on device)"},
        {with_log_error(4321), "Log file: write failed (error 4321)"},
        {stalled, "Log file: no write for 12 s"},
        {metrics_stalled, "Metrics file: no write for 10 s"},
        {reopen_failing(EACCES), "Log file: reopen failed (Permission denied)"},
        {reopen_failing(record::reopen_refused),
         "Log file: reopen failed (another first line at its path)"},
        {reopen_failing(record::reopen_not_own),
         "Log file: reopen failed (another user's file at its path)"},
        {history_and_metrics, "Set-up history: write failed (File too large)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(record_notice_text(c.status).view(), c.text);
    }
}

// Runs one StatusNotice through a sequence of passes, so row 25 must also be replaced and blanked
// correctly when a longer, shorter or empty text follows.
TEST(StatusNotice, TheBoardGoesFirstThenTheRecordThenNothing) {
    console::testing::ConsoleFixture console;
    StatusNotice notice(console.screen.screen_shown());
    const std::string board = "Board at port 797 does not answer";
    const std::string disk_full = "Log file: write failed (No space left on device)";
    // A board with notices of its own (a comedi device) gives its text with each pass.
    const std::string inputs = "comedi0 has 8 analogue inputs";
    const std::string no_input = "comedi0 has no digital input";
    // An entry without board_text acts as a port board, and a failed reading then gives the text
    // with port 797. With it, the board's text wins over the full disk only when a reading failed.
    const struct {
        bool every_reading_answered;
        record::RecordStatus record;
        std::string row_25;
        std::string board_text = "";
    } passes[] = {
        {true, {}, ""},
        {true, with_log_error(ENOSPC), disk_full},
        {false, with_log_error(ENOSPC), board},
        {false, {}, board},
        {true, with_log_error(ENOSPC), disk_full},
        {true, {}, ""},
        {false, with_log_error(ENOSPC), inputs, inputs},
        {true, with_log_error(ENOSPC), disk_full, no_input},
        {true, {}, no_input, no_input},
        {false, {}, board},
    };
    int pass_number = 0;
    for (const auto& pass : passes) {
        // Puts the cursor away from row 25 before each pass, so that the checks below catch an
        // update that leaves it moved.
        console.screen.set_cursor(5, 7);
        notice.update(console.screen, pass.every_reading_answered, base_port, pass.record,
                      {pass.board_text, ""});
        EXPECT_EQ(console.row(25), pass.row_25) << "pass " << pass_number;
        // Compared with the console's row as well, since shown() must match what row 25 really
        // holds.
        EXPECT_EQ(notice.shown(), pass.row_25) << "pass " << pass_number;
        EXPECT_EQ(console.screen.cursor_row(), 5);
        EXPECT_EQ(console.screen.cursor_column(), 7);
        ++pass_number;
    }
}

// The screen of this fixture is not shown, so update goes on to the error lines instead of
// returning after the row.
TEST(StatusNotice, ARedirectedRunGetsOneErrorLinePerChangeOfTheRecord) {
    console::testing::ConsoleFixture console(false, false);
    StatusNotice notice(console.screen.screen_shown());
    std::vector<std::string> lines;
    // The line is copied into a string because the view may point into a text local to update.
    // Leaving out the second argument keeps BoardLines::none, so failed readings give no line.
    notice.set_error_lines(
        [&lines](std::string_view line, NoticeLevel) { lines.emplace_back(line); });
    record::RecordStatus behind;
    behind.log_behind = true;
    record::RecordStatus stalled_10_s;
    stalled_10_s.log_stalled = std::chrono::milliseconds(10'000);
    record::RecordStatus stalled_12_s;
    stalled_12_s.log_stalled = std::chrono::milliseconds(12'000);
    record::RecordStatus metrics_failing;
    metrics_failing.metrics_error = EROFS;
    const struct {
        bool every_reading_answered;
        record::RecordStatus record;
    } passes[] = {
        {true, {}},
        {false, {}},  // the board's notice stays off standard error
        {true, with_log_error(ENOSPC)},
        {false, with_log_error(ENOSPC)},
        {true, with_log_error(ENOSPC)},
        {true, behind},
        {true, stalled_10_s},
        {true, stalled_12_s},  // the seconds count up: no new line
        {true, {}},
        {true, {}},
        {true, metrics_failing},
        {true, {}},  // a run may have no log: the line names the file that failed
    };
    // The three passes with ENOSPC give one line, even though the board fails in the middle one.
    // The log then falls behind and stalls, each giving a new line without a "written again"
    // between them.
    for (const auto& pass : passes) {
        notice.update(console.screen, pass.every_reading_answered, base_port, pass.record);
    }
    // Twelve passes give six lines. "Log file written again" follows the stall, the last log
    // notice; the metrics failure clears with its own file's name.
    const std::vector<std::string> expected{
        "Log file: write failed (No space left on device)",
        "Log file falling behind",
        "Log file: no write for 10 s",
        "Log file written again",
        "Metrics file: write failed (Read-only file system)",
        "Metrics file written again",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(console.streams.output(), "");  // nothing of it on standard output
}

// With BoardLines::each_change the board's failures and recoveries become lines too, and the
// prefix records the level each was sent with.
TEST(StatusNotice, AHeadlessRunGetsTheBoardsChangesTooEachWithItsLevel) {
    console::testing::ConsoleFixture console(false, false);
    StatusNotice notice(console.screen.screen_shown());
    std::vector<std::string> lines;
    notice.set_error_lines(
        [&lines](std::string_view line, NoticeLevel level) {
            lines.push_back((level == NoticeLevel::warning ? "! " : "ok ") + std::string(line));
        },
        BoardLines::each_change);
    // The second pass reports the board and the third repeats it silently. The fourth adds only
    // the log error. The fifth clears both, board first, and the last starts a new failure, which
    // is reported again.
    const struct {
        bool every_reading_answered;
        record::RecordStatus record;
    } passes[] = {
        {true, {}}, {false, {}}, {false, {}}, {false, with_log_error(EIO)},
        {true, {}}, {true, {}},  {false, {}},
    };
    for (const auto& pass : passes) {
        notice.update(console.screen, pass.every_reading_answered, base_port, pass.record);
    }
    const std::vector<std::string> expected{
        "! Board at port 797 does not answer", "! Log file: write failed (Input/output error)",
        "ok Board at port 797 answers again",  "ok Log file written again",
        "! Board at port 797 does not answer",
    };
    EXPECT_EQ(lines, expected);

    // A comedi board's lines are its own: said once when readings start failing, once when
    // they answer again.
    StatusNotice comedi(console.screen.screen_shown());
    // Both callbacks collect into the same vector, so the lines of the port board have to go
    // before the next comparison.
    lines.clear();
    comedi.set_error_lines(
        [&lines](std::string_view line, NoticeLevel level) {
            lines.push_back((level == NoticeLevel::warning ? "! " : "ok ") + std::string(line));
        },
        BoardLines::each_change);
    const BoardOwnNotice missing{"comedi0 has 8 analogue inputs", "comedi0 answers again"};
    // The text is empty once readings answer, while answers_again is given in both states; update
    // uses it only on the pass where the failure ends.
    const BoardOwnNotice answering{"", "comedi0 answers again"};
    comedi.update(console.screen, false, base_port, {}, missing);
    // The same failing state again must add no line, so two lines are expected from three updates.
    comedi.update(console.screen, false, base_port, {}, missing);
    comedi.update(console.screen, true, base_port, {}, answering);
    EXPECT_EQ(lines, (std::vector<std::string>{"! comedi0 has 8 analogue inputs",
                                               "ok comedi0 answers again"}));
}

// Covers singular and plural, the optional bracket, and both reasons for a late metrics file: a
// system error or a write that did not finish.
TEST(RecordEndLines, CountTheRowsLostAndSayWhenTheMetricsMissTheLastPass) {
    // The values of end are positional: rows lost, rows at the end, metrics behind and its errno,
    // then history behind and its errno. Adding or moving a member of WriterEnd changes what these
    // cases mean.
    const struct {
        record::WriterEnd end;
        std::vector<std::string> lines;
    } cases[] = {
        {{}, {}},
        {{17, 3, false, 0}, {"17 rows never reached the log (3 at the end)"}},
        {{1, 1, false, 0}, {"1 row never reached the log (1 at the end)"}},
        {{4, 0, false, 0}, {"4 rows never reached the log"}},
        {{0, 0, true, EROFS},
         {"the metrics file does not show the last pass (Read-only file system)"}},
        {{2, 2, true, 0},
         {"2 rows never reached the log (2 at the end)",
          "the metrics file does not show the last pass (its write did not finish)"}},
        {{0, 0, false, 0, true, EFBIG},
         {"the set-up history does not hold the run's set-up (File too large)"}},
    };
    // Whole vectors are compared, so the number of lines and their order count too; with rows lost
    // and metrics late, the rows come first.
    for (const auto& c : cases) {
        EXPECT_EQ(record_end_lines(c.end), c.lines);
    }
}

}  // namespace
}  // namespace tcmon
