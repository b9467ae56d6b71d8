// The log's header, its rows with their local time, and which files may be appended to.
#include "record/csv_record.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "record/local_time.h"
#include "record/testing/sample_pass.h"

namespace record {
namespace {

// Sets the process's time zone for one test and puts the old one back after it.
class TimeZone {
  public:
    // Sets TZ to a POSIX zone string for the life of the object. The environment belongs to the
    // whole process, so two of these must not overlap in different threads.
    explicit TimeZone(const char* zone) {
        // The old value is copied before setenv runs, because setenv may overwrite or free the
        // text getenv points at.
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        setenv("TZ", zone, 1);
        // localtime_r need not look at TZ again by itself, so tzset has to follow the change of
        // the variable.
        tzset();
    }
    ~TimeZone() {
        if (old_.empty()) {
            unsetenv("TZ");
        } else {
            setenv("TZ", old_.c_str(), 1);
        }
        // Without this second tzset the C library could go on using the test's zone after the
        // variable is back.
        tzset();
    }

  private:
    std::string old_;
};

TEST(CsvRecord, HeaderNamesTheTimeThenEachModulesColdJunctionAndThermocouples) {
    std::string expected = "time";
    for (int module = 0; module < 2; ++module) {
        const std::string m = "m" + std::to_string(module);
        expected += "," + m + "_cj_c";
        for (int tc = 1; tc <= 6; ++tc) {
            expected += "," + m + "_tc" + std::to_string(tc) + "_c";
        }
    }
    // Called without an argument, the header is that of two modules: the time and 2 * 7 = 15
    // columns.
    EXPECT_EQ(csv_header(), expected);
    // expected still holds the first two modules, so each round adds one more and compares the
    // longer header: index 2 makes the header of three modules, index 3 that of four.
    for (int modules = 2; modules < 4; ++modules) {
        const std::string m = "m" + std::to_string(modules);
        expected += "," + m + "_cj_c";
        for (int tc = 1; tc <= 6; ++tc) {
            expected += "," + m + "_tc" + std::to_string(tc) + "_c";
        }
        EXPECT_EQ(csv_header(modules + 1), expected);
    }
    // Ties the constant to the exact length of the four-module header, so a renamed or added
    // column has to change both.
    EXPECT_EQ(csv_header(4).size(), longest_csv_header);
    EXPECT_EQ(csv_header(1), "time,m0_cj_c,m0_tc1_c,m0_tc2_c,m0_tc3_c,m0_tc4_c,m0_tc5_c,m0_tc6_c");
}

TEST(CsvRecord, ARowHoldsTheModulesOfItsPass) {
    TimeZone zone("UTC0");
    PassRecord pass = testing::sample_pass();
    pass.module_count = 4;
    pass.modules[3].cold_junction_ok = true;
    pass.modules[3].cold_junction_c = 21.5f;
    // Index 5 is the column tc6. Nothing else but the cold junction is set on this module, which
    // leaves five empty cells between the two.
    pass.modules[3].thermocouples[5] = {ReadingStatus::ok, -3.25f};
    CsvRow row;
    format_csv_row(pass, row);
    // 29 cells: the time and four times seven. A module without any reading still takes its seven
    // empty cells, so the later ones stay under their headings.
    EXPECT_EQ(row.view(),
              "2026-12-23T14:04:05.123+00:00,"
              "25.00,25.00,,,-196.00,1234.57,0.00,"
              ",,,,,,99.50,"
              ",,,,,,,"
              "21.50,,,,,,-3.25\n");
    // The same row object is filled again: the shorter result shows that nothing of the
    // four-module row stays behind, and that modules past module_count are left out although they
    // still hold readings.
    pass.module_count = 1;
    format_csv_row(pass, row);
    EXPECT_EQ(row.view(), "2026-12-23T14:04:05.123+00:00,25.00,25.00,,,-196.00,1234.57,0.00\n");
}

TEST(CsvRecord, RowHasTwoDecimalsAndEmptyCellsForReadingsWithoutATemperature) {
    TimeZone zone("UTC0");
    CsvRow row;
    format_csv_row(testing::sample_pass(), row);
    EXPECT_FALSE(row.overflowed());
    EXPECT_EQ(row.view(),
              "2026-12-23T14:04:05.123+00:00,"
              "25.00,25.00,,,-196.00,1234.57,0.00,"
              ",,,,,,99.50\n");
}

TEST(CsvRecord, RowCellsStayWholeAtTheLargestFloat) {
    PassRecord pass;
    for (auto& module : pass.modules) {
        module.cold_junction_ok = true;
        // The largest float in magnitude has 39 digits before the point; with the minus sign, the
        // point and two decimals the cell takes 43 characters.
        module.cold_junction_c = -3.4028235e38f;
        for (auto& reading : module.thermocouples) {
            reading = {ReadingStatus::ok, -3.4028235e38f};
        }
    }
    CsvRow row;
    format_csv_row(pass, row);
    EXPECT_FALSE(row.overflowed());
    // The line end is the last thing in a row, so finding it there shows that the row was not cut
    // short.
    EXPECT_EQ(row.view().back(), '\n');
}

struct TimeCase {
    // In a POSIX zone string the number counts west of Greenwich, so CET-1 is written +01:00 and
    // EST5 is written -05:00.
    const char* zone;
    std::int64_t unix_ms;
    const char* expected;
};

// POSIX zone rules, so the test needs no zone database.
const TimeCase time_cases[] = {
    {"UTC0", 1798034645123, "2026-12-23T14:04:05.123+00:00"},
    {"CET-1CEST,M3.5.0,M10.5.0/3", 1798034645123, "2026-12-23T15:04:05.123+01:00"},
    {"CET-1CEST,M3.5.0,M10.5.0/3", 1782900000000, "2026-07-01T12:00:00.000+02:00"},
    {"EST5EDT,M3.2.0,M11.1.0", 1798034645123, "2026-12-23T09:04:05.123-05:00"},
    {"IST-5:30", 1798034645007, "2026-12-23T19:34:05.007+05:30"},
    {"NST3:30", 1798034645999, "2026-12-23T10:34:05.999-03:30"},
    {"UTC0", -1, "1969-12-31T23:59:59.999+00:00"},
    // An offset of seconds cannot be written: the instant in UTC instead, never 59 s off.
    {"XYZ-14:59:59", 1798034645123, "2026-12-23T14:04:05.123Z"},
    {"XYZ+0:00:01", -1, "1969-12-31T23:59:59.999Z"},
};

TEST(CsvRecord, TimeIsLocalWithMillisecondsAndTheOffsetOrElseUtc) {
    for (const auto& c : time_cases) {
        TimeZone zone(c.zone);
        text::FixedText<64> text;
        // For IST-5:30 the offset is 19800 s, whole minutes, and 14:04 UTC becomes 19:34. For
        // XYZ-14:59:59 it is 53999 s, which leaves 59 s over, so local_time_of falls back to UTC
        // and the text ends in Z. UTC0 has the whole offset 0 and keeps +00:00.
        append_iso8601(text, local_time_of(c.unix_ms));
        EXPECT_EQ(text.view(), c.expected) << c.zone << " " << c.unix_ms;
    }
}

TEST(CsvRecord, AnExistingFileIsAppendedToOnlyUnderTheSameHeader) {
    const std::string header(csv_header());
    const struct {
        std::string file_start;
        LogStart expected;
    } cases[] = {
        {"", LogStart::write_header},
        {header + "\n", LogStart::append},
        {header + "\n2026-12-23T15:04:05.123+01:00,25.00", LogStart::append},
        {header + "\r\n", LogStart::append},
        {header, LogStart::append},  // cut off before its line end
        {header + ",m2_cj_c\n", LogStart::refuse},
        // The monitor's own log of another number of modules.
        {std::string(csv_header(4)) + "\n", LogStart::move_aside},
        {std::string(csv_header(1)) + "\r\n1,2", LogStart::move_aside},
        {header.substr(0, 20), LogStart::refuse},
        {"time,a,b\n", LogStart::refuse},
        {"\n", LogStart::refuse},
    };
    for (const auto& c : cases) {
        // No module count is passed, so the two-module header is the one to match. The whole first
        // line counts: a header with a column more or cut short is refused, while the complete
        // header of another module count is moved aside.
        EXPECT_EQ(check_log_start(c.file_start), c.expected) << c.file_start;
    }
}

TEST(CsvRecord, FixedNumbersRoundAndNeverShowMinusZero) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {25.0, "25.00"}, {-196.004, "-196.00"}, {0.125, "0.12"},  // ties to even
        {0.126, "0.13"}, {-0.004, "0.00"},      {-0.005001, "-0.01"}, {9999.999, "10000.00"},
    };
    for (const auto& c : cases) {
        text::FixedText<32> text;
        // 0.125 is exact in binary and so a real tie, which goes to the even 0.12. -0.004 rounds
        // to zero and loses its sign, and 9999.999 carries into one more digit.
        text.append_fixed(c.value, 2);
        EXPECT_EQ(text.view(), c.expected) << c.value;
    }
    // Four characters cannot hold 123.45. The number is left out whole, since a cut one such as
    // 123. would read as another value.
    text::FixedText<4> small;
    small.append_fixed(123.45, 2);
    EXPECT_TRUE(small.overflowed());
    EXPECT_EQ(small.view(), "");
}

}  // namespace
}  // namespace record
