// What tcmon's own options said on the command line.
#include "tcmon/command_line_options.h"

#include "core/exit_codes.h"
#include "core/quoted_input.h"
#include "setup/monitor_name.h"
#include "setup/thermocouple_setup.h"

namespace tcmon {

namespace {

// A digit from first to last on its own, or nullopt.
std::optional<int> single_digit(std::string_view text, int first, int last) {
    // The length test runs first, so text[0] is never read from an empty view. Asked for 1 to 6,
    // "6" gives 6, while "7", "06" and "" give nullopt. Both bounds must lie in 0 to 9, since '0'
    // + last has to stay a digit character.
    if (text.size() != 1 || text[0] < '0' + first || text[0] > '0' + last) {
        return std::nullopt;
    }
    return text[0] - '0';
}

// Refuses an empty text and one such as "KK" by length before looking at a character; which
// letters count, and in which case, is left to type_from_letter.
std::optional<physics::ThermocoupleType> type_letter_alone(std::string_view text) {
    if (text.size() != 1) {
        return std::nullopt;
    }
    return physics::type_from_letter(text[0]);
}

// Shared by the two refusals of read_type_items that concern an item's form: an empty item, and
// one with '=' but no dot before it.
constexpr std::string_view type_item_forms = "use X or M.N=X, X one of K, T, E, J, B, N, R, S";

// Decimal digits only, from least to most: N of --count, SECONDS of --interval and
// --metrics-interval.
std::optional<std::uint64_t> whole_number_of(std::string_view text, std::int64_t least_value,
                                             std::int64_t most_value) {
    // The bounds arrive signed and are compared unsigned, so neither may be negative: -1 would
    // turn into the largest 64-bit value.
    const auto least = static_cast<std::uint64_t>(least_value);
    const auto most = static_cast<std::uint64_t>(most_value);
    // A text with more digits than most has is refused unread, which also keeps the sum below from
    // overflowing: most has at most 19 digits, and 19 nines still fit in 64 unsigned bits. Leading
    // zeros count towards the length, so with most 300 "007" reads as 7 but "0300" is refused.
    if (text.empty() || text.size() > std::to_string(most).size()) {
        return std::nullopt;
    }
    std::uint64_t count = 0;
    for (char digit : text) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        // Shifts the digits so far one decimal place and adds the next: "86" goes 0, 8, 86.
        count = count * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    // Still needed after the length test: with most 300, "999" has an allowed length and is
    // refused only here.
    if (count < least || count > most) {
        return std::nullopt;
    }
    return count;
}

}  // namespace

bool read_type_items(std::string_view value, ThermocoupleTypes& types, TypeItems& given,
                     std::string& error) {
    // These two take what the longer overload reports about the highest module and are dropped,
    // for callers that have no use for it.
    std::string highest_item;
    int highest_module = 0;
    return read_type_items(value, types, given, highest_item, highest_module, error);
}

bool read_type_items(std::string_view value, ThermocoupleTypes& types, TypeItems& given,
                     std::string& highest_item, int& highest_module, std::string& error) {
    // Everything is gathered in locals and handed over only after the last item, so a bad item
    // halfway leaves all the caller's results but error as they were. As read starts from the
    // defaults, a successful call replaces the caller's types and does not merge into them.
    ThermocoupleTypes read;
    TypeItems read_given{};
    std::string read_highest_item;
    int read_highest_module = 0;
    for (;;) {
        // Without a comma, substr(0, npos) takes the whole rest, so "J,1.3=K" yields "J" and then
        // "1.3=K". An empty value, or one ending in a comma, yields an empty item, which is
        // refused below.
        const std::size_t comma = value.find(',');
        const std::string_view item = value.substr(0, comma);
        auto refuse = [&](std::string_view reason) {
            error = "bad --type item " + core::quoted_input(item) + ": " + std::string(reason);
            return false;
        };
        // The first '=' splits the item, so "1.3=K=J" leaves "K=J" as the letter, refused for its
        // length.
        const std::size_t equals = item.find('=');
        std::optional<int> module;
        std::optional<int> tc_number;
        if (equals != item.npos) {
            const std::string_view place = item.substr(0, equals);
            const std::size_t dot = place.find('.');
            if (dot == place.npos) {
                return refuse(type_item_forms);
            }
            // Whether the module is read is checked once the set-up is merged.
            module = single_digit(place.substr(0, dot), 0, largest_module_count - 1);
            // A module that is not a single digit in range ranks as largest_module_count, one
            // above the highest real index, so it outdoes every real module in the comparison
            // below.
            const int named_module = module ? *module : largest_module_count;
            // The strict comparison keeps the first of several items naming the same module. The
            // test for empty is needed because read_highest_module starts at 0: without it "0.2=K"
            // alone would not be recorded, 0 not being greater than 0. A bare letter names no
            // module and never gets here.
            if (read_highest_item.empty() || named_module > read_highest_module) {
                read_highest_item = std::string(item);
                read_highest_module = named_module;
            }
            // Takes all that follows the first dot, so "1.2.3=K" offers "2.3" and "1.=K" offers
            // nothing, both refused. The number is checked even when the module is out of range.
            // The message below spells out 1 to 6 and must be kept in step with
            // thermocouples_per_module.
            tc_number = single_digit(place.substr(dot + 1), 1, thermocouples_per_module);
            if (!tc_number) {
                return refuse("thermocouple must be 1 to 6");
            }
        } else if (item.empty()) {
            return refuse(type_item_forms);
        }
        // Without '=' the whole item has to be the letter, so "1.3" is refused as a type and not
        // as a place.
        const std::string_view letter = equals == item.npos ? item : item.substr(equals + 1);
        const std::optional<physics::ThermocoupleType> type = type_letter_alone(letter);
        if (!type) {
            return refuse("type must be K, T, E, J, B, N, R or S");
        }
        // A module is set only on the path that has also required tc_number, so both may be
        // dereferenced. Thermocouple numbers count from 1 and the flags from 0: "1.3=K" marks
        // read_given[1][2].
        if (module) {
            read.set_thermocouple(*module, *tc_number, *type);
            read_given[*module][*tc_number - 1] = true;
        } else if (equals != item.npos) {
            // A module no installation has: refused once the modules read are known.
        } else {
            // A bare letter overwrites every earlier item as well: "1.3=K,J" ends with J
            // everywhere, while "J,1.3=K" keeps K for 1.3. It marks all modules up to
            // largest_module_count as given, whichever the run reads.
            read.set_all(*type);
            for (auto& module_given : read_given) {
                module_given.fill(true);
            }
        }
        if (comma == value.npos) {
            types = read;
            given = read_given;
            highest_item = std::move(read_highest_item);
            highest_module = read_highest_module;
            return true;
        }
        // Drops the item and its comma. After a trailing comma the view is empty, and the next
        // round refuses it.
        value.remove_prefix(comma + 1);
    }
}

std::optional<CommandLineOptions> read_command_line_options(
    const std::vector<program::GivenOption>& given, std::string& error) {
    // Options not given keep the defaults of the struct. A refusal returns nullopt, so a
    // half-filled line never reaches the caller.
    CommandLineOptions line;
    for (const auto& [name, value] : given) {
        auto refuse = [&error](std::string reason) {
            error = std::move(reason);
            return std::nullopt;
        };
        if (name == "--type") {
            // On failure error already holds the message for the item, so this branch returns
            // without going through refuse.
            if (!read_type_items(value, line.types, line.types_given, line.type_item_of_module,
                                 line.type_item_module, error)) {
                return std::nullopt;
            }
        } else if (name == "--conversion") {
            // An empty optional means the option was not given, and an unknown name gives the
            // same. It must therefore be refused at once, or a misspelt conversion would pass for
            // none.
            line.conversion = physics::conversion_of_name(value);
            if (!line.conversion) {
                return refuse("unknown conversion " + core::quoted_input(value) +
                              ": use table or its90");
            }
        } else if (name == "--name") {
            if (!setup::is_monitor_name(value)) {
                return refuse("bad --name " + core::quoted_input(value) + ": use " +
                              setup::monitor_name_form());
            }
            line.named_monitor = std::string(value);
        } else if (name == "--headless") {
            line.headless = true;
        } else if (name == "--count") {
            // As with --conversion, a failed reading would look like no --count at all if it were
            // not tested right away.
            line.pass_count = whole_number_of(value, 1, setup::largest_count);
            if (!line.pass_count) {
                return refuse("bad --count " + core::quoted_input(value) +
                              ": use a whole number of passes from 1 to " +
                              std::to_string(setup::largest_count));
            }
        } else if (name == "--interval") {
            // Read into a local because the field is signed and the reading unsigned. The cast
            // keeps the value, as it is at most longest_interval_s, which is passed as a signed
            // 64-bit number.
            const auto seconds =
                whole_number_of(value, setup::shortest_interval_s, setup::longest_interval_s);
            if (!seconds) {
                return refuse("bad --interval " + core::quoted_input(value) +
                              ": use a whole number of seconds from " +
                              std::to_string(setup::shortest_interval_s) + " to " +
                              std::to_string(setup::longest_interval_s));
            }
            line.interval_s = static_cast<std::int64_t>(*seconds);
        } else if (name == "--metrics-interval") {
            const auto seconds = whole_number_of(value, setup::least_metrics_interval_s,
                                                 setup::most_metrics_interval_s);
            if (!seconds) {
                return refuse("bad --metrics-interval " + core::quoted_input(value) +
                              ": use a whole number of seconds from " +
                              std::to_string(setup::least_metrics_interval_s) + " to " +
                              std::to_string(setup::most_metrics_interval_s));
            }
            line.metrics_interval_s = static_cast<std::int64_t>(*seconds);
        } else if (name == "--output") {
            // The field has a plain default of none, so the name is read into an optional first
            // and a bad one is refused, not taken for no output.
            const std::optional<record::PassOutput> form = record::pass_output_of_name(value);
            if (!form) {
                return refuse("unknown output " + core::quoted_input(value) + ": use csv or json");
            }
            line.pass_output = *form;
        } else if (name == "--check") {
            line.check_only = true;
        } else if (name == "--test-alarm") {
            line.test_alarm = true;
        } else if (name == "--log" || name == "--metrics" || name == "--config") {
            // An empty path stands for an option that was not given, so an empty value has to be
            // refused here or it would be silently ignored.
            if (value.empty()) {
                return refuse(std::string(name) + " needs a file name: " + std::string(name) +
                              "=FILE");
            }
            // Picks the field the value goes to; the last arm can only be --config, as the
            // condition above admits just these three names.
            std::string& path = name == "--log"       ? line.log_path
                                : name == "--metrics" ? line.metrics_path
                                                      : line.config_path;
            path = std::string(value);
        } else {
            // An option of monitor_option_texts without its reading here.
            return refuse("unknown argument " + core::quoted_input(name));
        }
    }
    return line;
}

program::ProgramOptions monitor_option_texts() {
    program::ProgramOptions options;
    // Each name must match, character for character, one compared in read_command_line_options; a
    // name listed here without a branch there ends in its final "unknown argument" refusal.
    options.options = {{"--type", "--type=X or --type=M.N=X,..."},
                       {"--conversion", "--conversion=table|its90"},
                       {"--log", "--log=FILE"},
                       {"--metrics", "--metrics=FILE"},
                       {"--metrics-interval", "--metrics-interval=SECONDS"},
                       {"--name", "--name=NAME"},
                       {"--headless", ""},
                       {"--count", "--count=N"},
                       {"--interval", "--interval=SECONDS"},
                       {"--output", "--output=csv|json"},
                       {"--config", "--config=FILE"},
                       {"--check", ""},
                       {"--test-alarm", ""}};
    // --check and --test-alarm stand inside the brackets of --config to show that they go with a
    // set-up file and exclude each other.
    options.usage_options = {"[--type=TYPES]",
                             "[--conversion=table|its90]",
                             "[--log=FILE]",
                             "[--metrics=FILE]",
                             "[--metrics-interval=SECONDS]",
                             "[--name=NAME]",
                             "[--headless]",
                             "[--count=N]",
                             "[--interval=SECONDS]",
                             "[--output=csv|json]",
                             "[--config=FILE [--check|--test-alarm]]"};
    // Only the name form and the largest count are inserted from setup. Other ranges, such as 1 to
    // 86400 seconds or 1 to 4 modules, are written out, so a changed limit has to be changed in
    // this text too.
    options.usage_notes =
        "TYPES: the thermocouple type, K, T, E, J, B, N, R or S (either case; the\n"
        "       default K): X for every one, or a list of M.N=X for thermocouple N (1 to\n"
        "       6, as the rows TC #  N count them) of module M (0 or 1, or 0 to modules\n"
        "       - 1 with the set-up file's modules); a later item overrides an earlier\n"
        "       one, as in J,1.3=K\n"
        "table|its90: the monitor's own conversion tables (the default), or the ITS-90\n"
        "       reference functions, LOW or HIGH beyond their range; types B, N, R and S\n"
        "       have no table and always use the reference functions (B from 250 C)\n"
        "FILE:  for --log a CSV record appended to, one row per pass: the time, then\n"
        "       per module the cold junction and TC 1 to 6 in degrees C; for --metrics\n"
        "       the readings in the Prometheus text format, the file replaced whole at\n"
        "       most every --metrics-interval; both opened as the user the run goes on\n"
        "       as; for --config a TOML set-up file read as that user, with the keys\n"
        "       conversion, log, metrics, name, metrics_interval_s, headless, output,\n"
        "       count, interval_s, modules (1 to 4, the default 2: modules 0 and 1),\n"
        "       alarm_command (a command and its arguments, run without a shell at each\n"
        "       alarm's begin, change and end) and alarm_command_timeout_s, per module\n"
        "       [module.\"M\"] amplifier_gain and cj_scale_mv_per_k, and per thermocouple\n"
        "       [thermocouple.\"M.N\"] name, type, offset_c, gain (gain x t + offset_c),\n"
        "       low_c, high_c, deadband_c, delay_s, severity and enabled; an option given\n"
        "       overrides the file's key, --type item by item\n"
        "NAME:  the monitor label of every metric, " +
        setup::monitor_name_form() +
        "\n"
        "       (the default: the metrics file's name without .prom)\n"
        "SECONDS: --metrics-interval replaces the metrics file at most that often, 1 to\n"
        "       300 (the default 10), and at once at the first pass, when an alarm\n"
        "       begins, changes or ends, after a reload that was taken, and at the end\n"
        "       --interval starts each pass that long after the one before (1 to\n"
        "       86400; the default: one after the other)\n"
        "--headless: no screen and no keys, pass after pass until SIGTERM or SIGINT;\n"
        "       needs --log, --metrics or --output; notices go to standard error, and\n"
        "       SIGHUP opens the log again at its path (after a rotation) and reads the\n"
        "       set-up file again (modules, log, metrics, name, headless, output, count\n"
        "       and the alarm command need a restart)\n"
        "N:     --count ends the run in order after N passes (1 to " +
        std::to_string(setup::largest_count) +
        ")\n"
        "csv|json: --output writes each pass of a headless run on standard output, as\n"
        "       the log's CSV rows after its header, or as one JSON object a line\n"
        "--check: print the set-up the file and the options make, touching no port or\n"
        "       record file, and exit\n"
        "--test-alarm: run the set-up file's alarm_command once (TCMON_EVENT=test) as\n"
        "       the run's user, touching no port or record file; exit 0 if it succeeded\n"
        "A set-up file: log = \"/var/lib/tcmon/tcmon.csv\"\n"
        "       [thermocouple.\"1.3\"]\n"
        "       name = \"furnace zone 1\"\n"
        "       offset_c = -0.4\n"
        "       gain = 1.002\n"
        "       high_c = 750.0\n";
    // The number comes from the constant, so the usage text follows if the exit code changes.
    options.exit_status_notes =
        "       " + std::to_string(core::exit_code::reading_failed) +
        " a counted or headless run in which the board did not answer a reading,\n";
    return options;
}

}  // namespace tcmon
