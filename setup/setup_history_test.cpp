/*
 * Checks how a set-up becomes TOML text and when that text counts as a change. The SetupText tests
 * build a RunSetup, mostly through furnace_setup, and compare the exact lines written for the
 * history and for the check, then feed history entries back through last_entry_is. The
 * SetupHistory tests run open_setup_history on a fake file system whose contents they set
 * beforehand, and look at the entry and lead it hands back or at its refusal. The last test passes
 * an opening on to a RecordWriter and compares the resulting file byte for byte.
 */
#include "setup/setup_history.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "core/monotonic_clock.h"
#include "files/testing/fake_file_system.h"
#include "record/record_writer.h"
#include "record/testing/sample_pass.h"

namespace setup {
namespace {

using files::testing::FakeFileSystem;

// The offset is the one value the callers vary, so furnace_setup(-0.4) and furnace_setup(-0.5) are
// two set-ups a single calibration apart. The rest is chosen to reach the optional parts of the
// text: a name, one limit, and a type with its own conversion.
RunSetup furnace_setup(double offset_c) {
    RunSetup run;
    for (auto& module : run.thermocouples) {
        for (auto& tc : module) {
            tc.type = physics::ThermocoupleType::k;
        }
    }
    ThermocoupleSetup& furnace = run.thermocouples[1][2];
    // The quotes make the name depend on toml_string's escaping, both when written and when read
    // back.
    furnace.name = "furnace \"zone\" 1";
    furnace.type = physics::ThermocoupleType::j;
    furnace.offset_c = offset_c;
    furnace.gain = 1.002;
    // Only the high limit is set, so the expected text must have high_c and a deadband but no
    // low_c.
    furnace.high_c = 750.0;
    // A kiln's type S, which has no table of its own: its conversion is not the monitor's.
    run.thermocouples[0][5].type = physics::ThermocoupleType::s;
    return run;
}

TEST(SetupText, TheHistoryEntryHoldsEveryThermocoupleAndReadsBackTheSame) {
    const RunSetup run = furnace_setup(-0.4);
    const std::string body = history_entry_body(run);
    // Modules count from 0 and thermocouples from 1, so the first key is 0.1. It has no name and
    // no limits, and neither a name nor a deadband may appear.
    EXPECT_TRUE(
        body.starts_with("conversion = \"table\"\n"
                         "thermocouple.\"0.1\" = { type = \"K\", offset_c = 0.0, "
                         "gain = 1.0 }\n"))
        << body;
    // Index [0][5] is key 0.6. The run converts by table and type S by its90, so this line must
    // name its conversion.
    EXPECT_NE(body.find("thermocouple.\"0.6\" = { type = \"S\", offset_c = 0.0, gain = 1.0, "
                        "conversion = \"its90\" }\n"),
              body.npos)
        << body;
    EXPECT_NE(body.find("thermocouple.\"1.3\" = { name = \"furnace \\\"zone\\\" 1\", type = "
                        "\"J\", offset_c = -0.4, gain = 1.002, high_c = 750.0, "
                        "deadband_c = 1.0 }\n"),
              body.npos)
        << body;
    // One conversion line and two modules of six thermocouples: 1 + 12 = 13. A default
    // installation adds no modules line.
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 13);

    const std::string history = "[[setup]]\nfrom = \"2026-12-23T14:04:05.123+00:00\"\n" + body;
    EXPECT_TRUE(last_entry_is(history, run));
    // An offset of -0.5 against -0.4 is the only difference, and it is enough to make another
    // set-up.
    EXPECT_FALSE(last_entry_is(history, furnace_setup(-0.5)));
    // The last entry counts, not the first.
    EXPECT_FALSE(last_entry_is(
        history + "\n[[setup]]\nfrom = \"x\"\n" + history_entry_body(furnace_setup(-0.5)), run));
    // No text and broken text both mean that no entry is held, not an error.
    EXPECT_FALSE(last_entry_is("", run));
    EXPECT_FALSE(last_entry_is("not toml at all [", run));

    // A delay and a severity are there only where set, so an entry written without them still
    // reads as the same set-up; where set they make a new one.
    RunSetup patient = run;
    patient.thermocouples[1][2].delay_s = 30.0;
    patient.thermocouples[1][2].severity = record::AlarmSeverity::critical;
    EXPECT_NE(history_entry_body(patient).find(
                  "high_c = 750.0, deadband_c = 1.0, delay_s = 30.0, severity = \"critical\" }\n"),
              std::string::npos);
    EXPECT_FALSE(last_entry_is(history, patient));
    EXPECT_TRUE(last_entry_is("[[setup]]\nfrom = \"x\"\n" + history_entry_body(patient), patient));
}

TEST(SetupText, TheHistoryHoldsTheInstallationWhereItIsNotTheDefault) {
    RunSetup run = furnace_setup(-0.4);
    run.modules = 3;
    run.module_setups[2].amplifier_gain = 0.4f;
    // The gain differs from the default, so only the module count of 3 keeps it out: the modules
    // written are 0, 1 and 2.
    run.module_setups[3].amplifier_gain = 0.2f;  // a module not read is not written
    run.thermocouples[2][5].enabled = false;
    run.thermocouples[2][5].type = physics::ThermocoupleType::t;
    const std::string body = history_entry_body(run);
    // The installation's lines come between the conversion and the thermocouples. Only the gain of
    // module 2 was changed, yet its scale is written with it.
    EXPECT_TRUE(
        body.starts_with("conversion = \"table\"\nmodules = 3\n"
                         "module.\"2\" = { amplifier_gain = 0.4, "
                         "cj_scale_mv_per_k = 11.4 }\n"
                         "thermocouple.\"0.1\" = {"))
        << body;
    EXPECT_TRUE(
        body.ends_with("thermocouple.\"2.6\" = { type = \"T\", offset_c = 0.0, "
                       "gain = 1.0, enabled = false }\n"))
        << body;
    // One conversion line, two for the module count and module 2, and 3 x 6 = 18 thermocouples.
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 1 + 2 + 18);
    const std::string history = "[[setup]]\nfrom = \"t\"\n" + body;
    EXPECT_TRUE(last_entry_is(history, run));
    RunSetup other = run;
    // A change to an amplifier alone, with all thermocouples as before, must also count as a new
    // set-up.
    other.module_setups[2].cj_scale_mv_per_k = 11.0f;
    EXPECT_FALSE(last_entry_is(history, other));
    other = run;
    // With four modules, module 3 is read: its gain of 0.2 and six more thermocouples join the
    // text, beside the changed count.
    other.modules = 4;
    EXPECT_FALSE(last_entry_is(history, other));
}

TEST(SetupText, NumbersReadBackAsTheSameDouble) {
    const struct {
        double value;
        std::string_view text;
    } cases[] = {{1.0, "1.0"},   {-0.4, "-0.4"},   {1.002, "1.002"},
                 {750, "750.0"}, {1e-05, "1e-05"}, {-273.15, "-273.15"}};
    for (const auto& c : cases) {
        // The text is the shortest that reads back as the same double. 1.0 and 750 come out
        // without a point and get ".0"; 1e-05 has an exponent and stays as it is.
        EXPECT_EQ(toml_number(c.value), c.text);
    }
    EXPECT_EQ(toml_string("a\"b\\c\x1b"), "\"a\\\"b\\\\c\\u001B\"");
}

TEST(SetupText, TheCheckShowsEveryKeyWithItsDefault) {
    MonitorWideSetup monitor;
    monitor.log = "/var/lib/tcmon/tcmon.csv";
    const std::string text = check_text(monitor, furnace_setup(-0.4));
    // Keys that are not set appear as comment lines, so the text shows them and still parses as
    // TOML. Here only the log is set for the monitor, and headless falls back to false.
    EXPECT_TRUE(
        text.starts_with("conversion = \"table\"\n"
                         "log = \"/var/lib/tcmon/tcmon.csv\"\n"
                         "# metrics: none\n"
                         "# name: none\n"
                         "# metrics_interval_s: 10\n"
                         "headless = false\n"
                         "# output: none\n"
                         "# count: none, the run goes on until it is ended\n"
                         "\n[thermocouple.\"0.1\"]\n# name: none\ntype = \"K\"\n"
                         "offset_c = 0.0\ngain = 1.0\n# low_c: none\n# high_c: none\n"
                         "deadband_c = 1.0\ndelay_s = 0.0\nseverity = \"warning\"\n"))
        << text;
    EXPECT_NE(text.find("[thermocouple.\"1.3\"]\nname = \"furnace \\\"zone\\\" 1\"\ntype = "
                        "\"J\"\noffset_c = -0.4\ngain = 1.002\n# low_c: none\nhigh_c = 750.0\n"
                        "deadband_c = 1.0\n"),
              text.npos)
        << text;
    // The check gives the conversion as a comment, where the history entry has it as a key.
    EXPECT_NE(text.find("[thermocouple.\"0.6\"]\n# name: none\ntype = \"S\"\n"
                        "# conversion: its90 (no conversion table for this type)\n"
                        "offset_c = 0.0\n"),
              text.npos)
        << text;
    // Types that convert as the run does get no conversion line, so the run's own mode must not
    // turn up in a comment.
    EXPECT_EQ(text.find("# conversion: table"), text.npos);
}

// Times are written with their offset from UTC, and the expected texts say +00:00, so the zone is
// fixed whatever the machine's own is.
class UtcZone : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TZ", "UTC0", 1);
        // The C library takes up a changed TZ for local times through tzset, so it follows each
        // change.
        tzset();
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
};

using SetupHistory = UtcZone;

TEST_F(SetupHistory, AnEntryIsAddedOnlyWhenTheSetUpChanged) {
    FakeFileSystem files;
    const RunSetup run = furnace_setup(-0.4);
    // No history is there yet: it is created empty, so the run's entry is due and needs no lead
    // before it.
    HistoryOpening opening = open_setup_history(files, "/var/lib/tcmon/tcmon.csv", run);
    ASSERT_TRUE(opening.history) << opening.refusal;
    EXPECT_EQ(opening.history->entry, history_entry_body(run));
    EXPECT_EQ(opening.history->lead, "");
    EXPECT_TRUE(files.files.count("/var/lib/tcmon/tcmon.csv.setup"));
    // No writer takes this opening over, so the test closes the descriptor itself, here and after
    // each later opening.
    files.close(opening.history->file.fd);

    const std::string one = "[[setup]]\nfrom = \"t\"\n" + history_entry_body(run);
    // Opening a history writes nothing into it, so the entry is put there by hand. Its from is no
    // time at all, which does not matter, since from is left out of the comparison.
    files.files["/var/lib/tcmon/tcmon.csv.setup"].content = one;
    opening = open_setup_history(files, "/var/lib/tcmon/tcmon.csv", run);
    ASSERT_TRUE(opening.history);
    EXPECT_EQ(opening.history->entry, "") << "the same set-up again";
    files.close(opening.history->file.fd);

    // A calibration since: a new entry after a blank line; a cut-off last line gets its end.
    for (const std::string& before : {one, one.substr(0, one.size() - 1)}) {
        // The second text lacks only its final newline, so its entry is still whole; what differs
        // is the lead.
        files.files["/var/lib/tcmon/tcmon.csv.setup"].content = before;
        opening = open_setup_history(files, "/var/lib/tcmon/tcmon.csv", furnace_setup(-0.5));
        ASSERT_TRUE(opening.history);
        EXPECT_EQ(opening.history->entry, history_entry_body(furnace_setup(-0.5)));
        EXPECT_EQ(opening.history->lead, before.ends_with('\n') ? "\n" : "\n\n");
        files.close(opening.history->file.fd);
    }
    // Shows that the openings above left no descriptor behind once their own was closed.
    EXPECT_EQ(files.open_descriptors(), 0u);
}

TEST_F(SetupHistory, APlantedLinkOrFifoOrASecondWriterIsRefused) {
    const std::string path = "/l/tcmon.csv.setup";
    const struct {
        std::string_view what;
        std::function<void(FakeFileSystem&)> arrange;
        std::string refusal;
    } cases[] = {
        {"link", [&](FakeFileSystem& fs) { fs.files[path].link = true; },
         "the set-up history /l/tcmon.csv.setup is a symbolic link, which the log does not "
         "follow"},
        {"fifo", [&](FakeFileSystem& fs) { fs.files[path].kind = files::FileKind::fifo; },
         "the set-up history /l/tcmon.csv.setup is not a regular file"},
        {"fifo nothing reads",
         [&](FakeFileSystem& fs) {
             fs.files[path].kind = files::FileKind::fifo;
             fs.files[path].has_reader = false;
         },
         "the set-up history /l/tcmon.csv.setup is a FIFO that nothing reads"},
        {"another user's",
         [&](FakeFileSystem& fs) {
             fs.files[path].content = "[[setup]]\n";
             fs.files[path].owner = 0;
         },
         "the set-up history /l/tcmon.csv.setup belongs to user root, not to the run's user "
         "lab"},
        {"cannot open", [](FakeFileSystem& fs) { fs.open_cues.push_back(EACCES); },
         "cannot open the set-up history /l/tcmon.csv.setup: Permission denied"},
    };
    for (const auto& c : cases) {
        // A new file system for each case, so that one arrangement cannot reach the next.
        FakeFileSystem files;
        c.arrange(files);
        // Compared again after the refusal: a descriptor opened before the refusal, as for a FIFO,
        // must have been closed.
        const std::size_t open_before = files.open_descriptors();
        // The set-up plays no part, since these refusals come before the text is compared. No user
        // name is given, so the permission refusal names none.
        const HistoryOpening opening = open_setup_history(files, "/l/tcmon.csv", RunSetup{});
        EXPECT_FALSE(opening.history) << c.what;
        EXPECT_EQ(opening.refusal, c.refusal) << c.what;
        EXPECT_EQ(files.open_descriptors(), open_before) << c.what;
    }
}

// Only the end is read: a history grown past any bound, or with anything before its last entry,
// is judged by that entry alone; one cut off, or no TOML, counts as none, and a whole one is
// then added.
TEST_F(SetupHistory, TheLastEntryIsReadFromTheEndAndATornOneCountsAsNone) {
    const std::string path = "/l/tcmon.csv.setup";
    const std::string entry = "[[setup]]\nfrom = \"t\"\n" + history_entry_body(furnace_setup(-0.4));
    const std::string junk(3 * history_tail_bytes, '\xd1');
    const struct {
        std::string_view what;
        std::string history;
        bool adds_entry;
        std::string_view lead;
    } cases[] = {
        {"3 MiB of bytes that are no TOML, then the entry", junk + "\n" + entry, false, ""},
        {"the entry, then one cut off by a crash", entry + "\n" + entry.substr(0, 60), true,
         "\n\n"},
        {"an entry too large for the end that is read",
         entry.substr(0, 30) + "# " + std::string(history_tail_bytes, 'x') + "\n" +
             entry.substr(30),
         true, "\n"},
        {"a character outside ASCII alone", "\xd1\x9c", true, "\n\n"},
        {"a quote inside a bare value", "[[setup]]\nx = 1'\xd1\x9c\n", true, "\n"},
    };
    for (const auto& c : cases) {
        FakeFileSystem files;
        files.files[path].content = c.history;
        const HistoryOpening opening =
            open_setup_history(files, "/l/tcmon.csv", furnace_setup(-0.4));
        // Text that is no TOML is no reason to refuse: the history opens, and the run's entry goes
        // after that text.
        ASSERT_TRUE(opening.history) << c.what << ": " << opening.refusal;
        // An empty entry is how the opening says that the last one already holds the set-up.
        EXPECT_EQ(!opening.history->entry.empty(), c.adds_entry) << c.what;
        // A lead is only set together with an entry, so a case that adds none expects it empty
        // too.
        EXPECT_EQ(opening.history->lead, c.lead) << c.what;
    }
}

TEST_F(SetupHistory, TheWriterAddsTheEntryBeforeTheFirstRowWithItsTime) {
    FakeFileSystem files;
    // The history ends with the offset -0.5 and the run has -0.4, so opening it yields an entry to
    // write.
    const std::string before = "[[setup]]\nfrom = \"2026-12-01T00:00:00.000+00:00\"\n" +
                               history_entry_body(furnace_setup(-0.5));
    files.files["/l/tcmon.csv.setup"].content = before;
    std::optional<record::LogFile> log = record::open_log(files, "/l/tcmon.csv").log;
    HistoryOpening opening = open_setup_history(files, "/l/tcmon.csv", furnace_setup(-0.4));
    ASSERT_TRUE(log && opening.history);
    {
        core::SteadyClock clock;
        // The writer takes over the history by move; from here on the entry is its to write.
        record::RecordWriter writer(files, clock, log, std::nullopt, record::RecordLabels{}, {},
                                    std::move(opening.history));
        record::PassRecord pass = record::testing::sample_pass();
        writer.submit(pass);
        // The second pass ends 1.9 s after the first, at 14:04:07.023, so the expected text would
        // show an entry written with the wrong pass's time, or written twice.
        pass.end_unix_ms += 1900;
        writer.submit(pass);
        // Waits for the log's lines to arrive before the writer is stopped, so that both passes
        // are known to be written.
        ASSERT_TRUE(files.wait_until([](FakeFileSystem& fs) {
            return std::count(fs.files["/l/tcmon.csv"].content.begin(),
                              fs.files["/l/tcmon.csv"].content.end(), '\n') == 3;
        }));
        EXPECT_TRUE(writer.stop().ok());
    }
    const std::string history = files.content("/l/tcmon.csv.setup");
    // The old text stays as it was, and the lead's single newline makes the blank line before the
    // new entry.
    EXPECT_EQ(history, before + "\n[[setup]]\nfrom = \"2026-12-23T14:04:05.123+00:00\"\n" +
                           history_entry_body(furnace_setup(-0.4)));
    // The next start with this set-up would therefore add nothing.
    EXPECT_TRUE(last_entry_is(history, furnace_setup(-0.4)));
    // The log holds a row with the same time, which ties the entry to the first row it applies to.
    EXPECT_TRUE(files.content("/l/tcmon.csv").find("2026-12-23T14:04:05.123+00:00,") !=
                std::string::npos);
}

}  // namespace
}  // namespace setup
