// The set-up file, parsed with toml++ and checked key by key.
#include "setup/setup_file.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

#include "core/quoted_input.h"
#include "setup/monitor_name.h"
#include "setup/toml_parser.h"

namespace setup {

// Built from exactly three characters, so both numbers must be single digits: module 1 and
// thermocouple 3 give "1.3". thermocouple_of_key takes the same form apart.
std::string thermocouple_key(int module, int tc_number) {
    return {static_cast<char>('0' + module), '.', static_cast<char>('0' + tc_number)};
}

namespace {

// Thrown inside the reader only, with the whole line of the refusal.
struct Refusal {
    std::string text;
};

// How a value's kind is named in a refusal.
std::string_view kind_name(toml::node_type type) {
    // Without a default label, node_type::none leaves the switch by its break and ends at the
    // return below.
    switch (type) {
        case toml::node_type::table:
            return "a table";
        case toml::node_type::array:
            return "an array";
        case toml::node_type::string:
            return "a string";
        case toml::node_type::integer:
            return "an integer";
        case toml::node_type::floating_point:
            return "a number with a point";
        case toml::node_type::boolean:
            return "a boolean";
        case toml::node_type::date:
        case toml::node_type::time:
        case toml::node_type::date_time:
            return "a date or time";
        case toml::node_type::none:
            break;
    }
    return "nothing";
}

// %g keeps six significant digits and drops trailing zeros: 0.5 stays "0.5", 1000000 becomes
// "1e+06". The longest such text, a sign and a three-digit exponent included, fits well within 32
// bytes.
std::string shown_number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The parser's description as a message shows it: it escapes what it quotes of the file
// itself, except bytes a quoted key holds; those are escaped here, and the text cut.
std::string parser_text(std::string_view description) {
    constexpr std::size_t longest = 120;
    static constexpr char hex_digits[] = "0123456789abcdef";
    std::string text;
    // The cut counts bytes of the description before they are escaped, so the result may be longer
    // than 120: at most 120 * 4 + 3 = 483 characters, when each byte needs an escape and the dots
    // follow.
    for (const char c : description.substr(0, longest)) {
        if (c >= ' ' && c <= '~') {
            text.push_back(c);
        } else {
            // Plain char may be signed, and a negative value would index outside hex_digits. As
            // unsigned, the byte 0xC3 gives 12 and 3, so "\xc3".
            const auto byte = static_cast<unsigned char>(c);
            text.append("\\x").push_back(hex_digits[byte >> 4]);
            text.push_back(hex_digits[byte & 0xF]);
        }
    }
    // Compared with the uncut length, so a description of exactly 120 bytes gets no dots.
    if (description.size() > longest) {
        text.append("...");
    }
    return text;
}

// Space counts as printable; control characters, DEL and bytes above 0x7F do not, whether char is
// signed or not. An empty text passes, so a caller that needs some text must test for that itself.
bool is_printable_ascii(std::string_view text) {
    for (const char c : text) {
        if (c < ' ' || c > '~') {
            return false;
        }
    }
    return true;
}

// Module and thermocouple number of a table's key "M.N", for any module an installation may
// have (whether this one reads it is checked once the whole file is read).
std::optional<std::pair<int, int>> thermocouple_of_key(std::string_view key) {
    // The length is tested first, so that the indexes after it stay inside the key. Modules count
    // from 0 and their bound is exclusive; thermocouples count from 1 and theirs is inclusive.
    // Comparing single characters works only while both counts stay within one digit.
    if (key.size() != 3 || key[1] != '.' || key[0] < '0' || key[0] >= '0' + largest_module_count ||
        key[2] < '1' || key[2] > '0' + thermocouples_per_module) {
        return std::nullopt;
    }
    // "1.3" gives {1, 3}. The thermocouple number stays counted from 1; read_thermocouples
    // subtracts 1 when it indexes the set-up.
    return std::pair{key[0] - '0', key[2] - '0'};
}

// The modules 0 to count - 1 in words: "0", "0 or 1", "0 to 3".
std::string modules_read(int count) {
    // Needs a count of at least 1, which the range check on the key modules ensures for a value
    // from the file.
    if (count == 1) {
        return "0";
    }
    return std::string(count == 2 ? "0 or " : "0 to ") + std::to_string(count - 1);
}

// Turns the parsed tables into a SetupFile, or stops at the first refusal by throwing Refusal,
// which parse_setup_text catches. read_monitor has to run before check_modules_named, as it fills
// named_modules_ and the module count that the check compares. Nothing clears named_modules_, so
// each text needs a Reader of its own. Where the parser itself failed, only syntax_refusal is
// used.
class Reader {
  public:
    // The path is escaped once here, so at can put path_ into a message as it stands.
    explicit Reader(std::string_view path) : path_(core::escaped_input(path)) {}

    // "PATH:LINE:COLUMN: " for a place in the file.
    std::string at(const toml::source_region& where) const {
        return path_ + ":" + std::to_string(where.begin.line) + ":" +
               std::to_string(where.begin.column) + ": ";
    }

    // Always throws, so code after a call may rely on the refused condition not holding.
    [[noreturn]] void refuse(const toml::source_region& where, std::string_view what) const {
        throw Refusal{at(where) + std::string(what)};
    }

    // The key's name as the refusals write it: "gain in [thermocouple."1.3"]", or "log".
    static std::string named(std::string_view key, std::string_view table) {
        // Keys at the top of the file pass an empty table name and are shown bare.
        std::string text(key);
        if (!table.empty()) {
            text.append(" in [").append(table).append("]");
        }
        return text;
    }

    // Does not return, because refuse throws. The callers depend on that: they use the pointer
    // they have just found null right after this call, with no else.
    void wrong_kind(const toml::node& node, const std::string& name, std::string_view wanted) {
        refuse(node.source(), name + " must be " + std::string(wanted) + ", not " +
                                  std::string(kind_name(node.type())));
    }

    std::string text_of(const toml::node& node, const std::string& name) {
        const auto* value = node.as_string();
        if (value == nullptr) {
            wrong_kind(node, name, "a string");
        }
        return value->get();
    }

    // Takes a TOML integer as well as a floating-point value, so gain = 1 and gain = 1.0 mean the
    // same. Both bounds are allowed values.
    double number_of(const toml::node& node, const std::string& name, double lowest,
                     double highest) {
        double value = 0.0;
        if (const auto* real = node.as_floating_point()) {
            value = real->get();
        } else if (const auto* whole = node.as_integer()) {
            value = static_cast<double>(whole->get());
        } else {
            wrong_kind(node, name, "a number");
        }
        // Written as a negated "inside" test because every comparison with NaN is false: value <
        // lowest || value > highest would let the nan that TOML allows through.
        if (!(value >= lowest && value <= highest)) {  // NaN too
            refuse(node.source(), name + " must be from " + shown_number(lowest) + " to " +
                                      shown_number(highest) + ", not " + shown_number(value));
        }
        return value;
    }

    // A whole number from lowest to highest; wanted says what a value of another kind should be.
    std::int64_t whole_number_of(const toml::node& node, const std::string& name,
                                 std::int64_t lowest, std::int64_t highest,
                                 std::string_view wanted = "a whole number") {
        // Only a TOML integer will do: 5.0 is refused as "a number with a point", even though its
        // value is whole. Both bounds are allowed.
        const auto* value = node.as_integer();
        if (value == nullptr) {
            wrong_kind(node, name, wanted);
        }
        if (value->get() < lowest || value->get() > highest) {
            refuse(node.source(), name + " must be from " + std::to_string(lowest) + " to " +
                                      std::to_string(highest) + ", not " +
                                      std::to_string(value->get()));
        }
        return value->get();
    }

    // Looks at the first character only, which also refuses an empty string. Whether the file or
    // its directory exists is not asked here.
    std::string absolute_path_of(const toml::node& node, const std::string& name) {
        std::string path = text_of(node, name);
        if (!path.starts_with('/')) {
            refuse(node.source(),
                   name + " must be an absolute path, not " + core::quoted_input(path));
        }
        return path;
    }

    // The comparison is exact, case included. Callers look the returned word up and dereference
    // the result untested, so nothing but first or second may be returned.
    std::string one_of(const toml::node& node, const std::string& name, std::string_view first,
                       std::string_view second) {
        std::string text = text_of(node, name);
        if (text != first && text != second) {
            refuse(node.source(), name + " must be \"" + std::string(first) + "\" or \"" +
                                      std::string(second) + "\", not " + core::quoted_input(text));
        }
        return text;
    }

    // A command line run without a shell: an absolute path, then its arguments, each a string
    // without a NUL byte.
    std::vector<std::string> command_of(const toml::node& node, const std::string& name) {
        const auto* array = node.as_array();
        const std::string form = "a list of strings, an absolute path first";
        if (array == nullptr) {
            wrong_kind(node, name, form);
        }
        // An empty list has to be refused here, since the test of the first item below calls
        // front().
        if (array->empty() || array->size() > most_alarm_command_arguments) {
            refuse(node.source(), name + " must be " + form + ", 1 to " +
                                      std::to_string(most_alarm_command_arguments) + " of them");
        }
        std::vector<std::string> command;
        for (const toml::node& item : *array) {
            std::string text = text_of(item, name + "'s items");
            // A TOML string can hold a NUL through an escape, but a program's arguments are C
            // strings that end at the first NUL, so the rest would be lost. The length is in
            // bytes, not characters.
            if (text.find('\0') != std::string::npos ||
                text.size() > longest_alarm_command_argument) {
                refuse(item.source(), name + "'s items must be at most 4096 bytes, without NUL");
            }
            command.push_back(std::move(text));
        }
        // Tested after the loop, once every item is known to be a string of allowed length: ["sh",
        // 5] is refused for the 5, not for the relative path.
        if (!command.front().starts_with('/')) {
            refuse(array->front().source(), name + " must start with an absolute path, not " +
                                                core::quoted_input(command.front()));
        }
        return command;
    }

    // Goes through the keys in the order of their names, not of the file, so with several mistakes
    // the one refused first need not be the topmost. A key that is absent leaves its field as
    // SetupFile starts it.
    void read_monitor(const toml::table& top, SetupFile& setup) {
        MonitorWideSetup& monitor = setup.monitor;
        for (auto&& [key, node] : top) {
            const std::string_view name = key.str();
            const std::string shown(name);
            if (name == "thermocouple") {
                read_thermocouples(node, setup);
            } else if (name == "module") {
                read_modules(node, setup);
            } else if (name == "interval_s") {
                monitor.interval_s =
                    whole_number_of(node, shown, shortest_interval_s, longest_interval_s,
                                    "a whole number of seconds");
            } else if (name == "modules") {
                monitor.modules =
                    static_cast<int>(whole_number_of(node, shown, 1, largest_module_count));
            } else if (name == "conversion") {
                // Dereferenced without a test: one_of returns only one of the two words that
                // conversion_name gave, so a third mode would have to be allowed there as well as
                // in the lookup. The key output works the same way.
                monitor.conversion = *physics::conversion_of_name(
                    one_of(node, shown, physics::conversion_name(physics::ConversionMode::table),
                           physics::conversion_name(physics::ConversionMode::its90)));
            } else if (name == "log") {
                monitor.log = absolute_path_of(node, shown);
            } else if (name == "metrics") {
                monitor.metrics = absolute_path_of(node, shown);
            } else if (name == "name") {
                std::string text = text_of(node, shown);
                // is_monitor_name also refuses the empty string, so a name that is given has at
                // least one character.
                if (!is_monitor_name(text)) {
                    refuse(node.source(), "name must be " + monitor_name_form() + ", not " +
                                              core::quoted_input(text));
                }
                monitor.name = std::move(text);
            } else if (name == "headless") {
                const auto* value = node.as_boolean();
                if (value == nullptr) {
                    wrong_kind(node, shown, "true or false");
                }
                monitor.headless = value->get();
            } else if (name == "output") {
                monitor.output = *record::pass_output_of_name(
                    one_of(node, shown, record::pass_output_name(record::PassOutput::csv),
                           record::pass_output_name(record::PassOutput::json)));
            } else if (name == "count") {
                monitor.count = whole_number_of(node, shown, 1, largest_count);
            } else if (name == "metrics_interval_s") {
                monitor.metrics_interval_s =
                    whole_number_of(node, shown, least_metrics_interval_s, most_metrics_interval_s);
            } else if (name == "alarm_command") {
                monitor.alarm_command = command_of(node, shown);
            } else if (name == "alarm_command_timeout_s") {
                monitor.alarm_command_timeout_s = whole_number_of(node, shown, 1, 3600);
            } else {
                // A misspelt key such as "intervall_s" stops the reading here, rather than being
                // passed over with the default left in force.
                refuse(key.source(), "unknown key " + core::quoted_input(name));
            }
        }
    }

    // Takes tables for any module up to the largest count and only notes which modules they name;
    // check_modules_named later refuses those beyond the modules read. A mistake inside a table is
    // therefore reported before the module's number is.
    void read_thermocouples(const toml::node& node, SetupFile& setup) {
        const auto* table = node.as_table();
        if (table == nullptr) {
            wrong_kind(node, "thermocouple", "tables [thermocouple.\"M.N\"]");
        }
        for (auto&& [key, tc_node] : *table) {
            const auto place = thermocouple_of_key(key.str());
            if (!place) {
                std::string why = unknown_thermocouple(key.str(), setup);
                // Without quotes the dot separates two keys, so the outer key is "1" and its value
                // a table holding "3". A one-character key with a table as its value gives that
                // away, and the refusal then ends "N 1 to 6, in quotes".
                if (key.str().size() == 1 && tc_node.is_table()) {
                    why += ", in quotes";  // [thermocouple.1.3] is two tables deep
                }
                refuse(key.source(), why);
            }
            const std::string table_name = "thermocouple." + core::quoted_input(key.str());
            const auto* keys = tc_node.as_table();
            if (keys == nullptr) {
                wrong_kind(tc_node, table_name, "a table");
            }
            // Filled in place; the second index counts from 0, so "1.3" goes to
            // thermocouples[1][2].
            read_thermocouple(*keys, table_name,
                              setup.thermocouples[place->first][place->second - 1]);
            // The full refusal is made ready now, though it is used only if the module turns out
            // not to be read. The module count it mentions is already final, because "modules"
            // sorts before "thermocouple".
            note_module_named(place->first, key.source(), unknown_thermocouple(key.str(), setup));
        }
    }

    // Runs before the key modules is seen, since "module" sorts before "modules". A module's
    // number can thus be held only against the largest count here, not against the count this file
    // asks for.
    void read_modules(const toml::node& node, SetupFile& setup) {
        const auto* table = node.as_table();
        if (table == nullptr) {
            wrong_kind(node, "module", "tables [module.\"M\"]");
        }
        for (auto&& [key, module_node] : *table) {
            const std::string_view text = key.str();
            // The size test comes first, so that an empty key never reaches text[0].
            if (text.size() != 1 || text[0] < '0' || text[0] >= '0' + largest_module_count) {
                refuse(key.source(), "unknown module " + core::quoted_input(text) +
                                         ": use [module.\"M\"], M " +
                                         modules_read(largest_module_count));
            }
            const int module = text[0] - '0';
            const std::string table_name = "module." + core::quoted_input(text);
            const auto* keys = module_node.as_table();
            if (keys == nullptr) {
                wrong_kind(module_node, table_name, "a table");
            }
            ModuleSetup& module_setup = setup.module_setups[static_cast<std::size_t>(module)];
            for (auto&& [module_key, value] : *keys) {
                const std::string_view name = module_key.str();
                const std::string shown = named(name, table_name);
                // Held in single precision, as the monitor computes with them.
                if (name == "amplifier_gain") {
                    // The range is checked in double, on the value as written, and only then
                    // narrowed to float.
                    module_setup.amplifier_gain = static_cast<float>(
                        number_of(value, shown, lowest_amplifier_gain, highest_amplifier_gain));
                } else if (name == "cj_scale_mv_per_k") {
                    module_setup.cj_scale_mv_per_k = static_cast<float>(number_of(
                        value, shown, lowest_cj_scale_mv_per_k, highest_cj_scale_mv_per_k));
                } else {
                    refuse(module_key.source(),
                           "unknown key " + core::quoted_input(name) + " in [" + table_name + "]");
                }
            }
            // Whether it is read is known once modules is, which comes after it.
            note_module_named(module, key.source(), "[" + table_name + "]");
        }
    }

    // The modules read, as far as the file has said (the keys of a table come in the order of
    // their names, so modules comes before the thermocouple tables).
    static int modules_of(const SetupFile& setup) {
        // The default count stands in while the file has given none, which includes the time
        // before read_monitor reaches the key modules.
        return setup.monitor.modules.value_or(physics::default_module_count);
    }

    static std::string unknown_thermocouple(std::string_view key, const SetupFile& setup) {
        return "unknown thermocouple " + core::quoted_input(key) +
               ": use [thermocouple.\"M.N\"], M " + modules_read(modules_of(setup)) + ", N 1 to 6";
    }

    // Keeps the first place in the file that names module, with the refusal if it is not read.
    void note_module_named(int module, const toml::source_region& where, std::string what) {
        // An empty what marks a module not named so far, so callers must pass some text; both do.
        NamedModule& named_module = named_modules_[static_cast<std::size_t>(module)];
        if (!named_module.what.empty() &&
            (named_module.where.begin.line < where.begin.line ||
             (named_module.where.begin.line == where.begin.line &&
              named_module.where.begin.column <= where.begin.column))) {
            return;
        }
        named_module = {where, std::move(what)};
    }

    // Once the file is read: a table for a module that is not read is refused, at the first
    // place that names one.
    void check_modules_named(const SetupFile& setup) const {
        const NamedModule* first = nullptr;
        // Starts at the first module that is not read: with modules = 2, modules 0 and 1 are
        // skipped and the slots from 2 on are searched. At the largest count the loop does not run
        // and nothing is refused.
        for (int module = modules_of(setup); module < largest_module_count; ++module) {
            const NamedModule& named_module = named_modules_[static_cast<std::size_t>(module)];
            if (named_module.what.empty()) {
                continue;
            }
            // Keeps the earliest place among the modules, so the refusal points to the topmost
            // table at fault, whatever its number.
            if (first == nullptr || named_module.where.begin.line < first->where.begin.line ||
                (named_module.where.begin.line == first->where.begin.line &&
                 named_module.where.begin.column < first->where.begin.column)) {
                first = &named_module;
            }
        }
        if (first == nullptr) {
            return;
        }
        // The two callers of note_module_named store different texts, told apart by this prefix:
        // read_modules the bare table name, which needs the sentence built here,
        // read_thermocouples a whole refusal. Changing how either text begins means changing this
        // test.
        if (first->what.starts_with("[module.")) {
            // The slot's index is the module's number, so the distance from the start of the array
            // gives it back.
            const auto module = first - named_modules_.data();
            refuse(first->where,
                   first->what + " is for module " + std::to_string(module) +
                       ", which is not read: modules = " + std::to_string(modules_of(setup)) +
                       " reads modules " + modules_read(modules_of(setup)));
        }
        refuse(first->where, first->what);
    }

    // Fills tc key by key; fields without a key keep what tc came with. table is the name used in
    // refusals, already quoted, as in thermocouple."1.3".
    void read_thermocouple(const toml::table& keys, const std::string& table,
                           ThermocoupleSetup& tc) {
        // Remembered so that the comparison of the two limits after the loop can point to low_c's
        // place. It is set in the same branch as tc.low_c, so the two must stay together.
        const toml::node* low_node = nullptr;
        for (auto&& [key, node] : keys) {
            const std::string_view name = key.str();
            const std::string shown = named(name, table);
            if (name == "name") {
                std::string text = text_of(node, shown);
                // Only ASCII passes, so the size in bytes is also the number of characters.
                if (text.empty() || text.size() > longest_thermocouple_name ||
                    !is_printable_ascii(text)) {
                    refuse(node.source(), shown +
                                              " must be 1 to 40 printable ASCII characters, "
                                              "not " +
                                              core::quoted_input(text));
                }
                tc.name = std::move(text);
            } else if (name == "type") {
                const std::string text = text_of(node, shown);
                // Anything but a single character gives no type without touching text[0], so "",
                // "KK" and an unknown letter all meet the one refusal below.
                tc.type = text.size() == 1 ? physics::type_from_letter(text[0]) : std::nullopt;
                if (!tc.type) {
                    refuse(node.source(), shown + " must be K, T, E, J, B, N, R or S, not " +
                                              core::quoted_input(text));
                }
            } else if (name == "offset_c") {
                tc.offset_c = number_of(node, shown, -largest_offset_c, largest_offset_c);
            } else if (name == "gain") {
                tc.gain = number_of(node, shown, lowest_gain, highest_gain);
            } else if (name == "low_c") {
                tc.low_c = number_of(node, shown, lowest_limit_c, highest_limit_c);
                low_node = &node;
            } else if (name == "high_c") {
                tc.high_c = number_of(node, shown, lowest_limit_c, highest_limit_c);
            } else if (name == "deadband_c") {
                tc.deadband_c = number_of(node, shown, 0.0, largest_deadband_c);
            } else if (name == "delay_s") {
                tc.delay_s = number_of(node, shown, 0.0, largest_delay_s);
            } else if (name == "severity") {
                const std::string text = text_of(node, shown);
                using record::AlarmSeverity;
                // Only critical assigns. The word for warning passes the next test and leaves the
                // severity that tc came with.
                if (text == record::severity_word(AlarmSeverity::critical)) {
                    tc.severity = AlarmSeverity::critical;
                } else if (text != record::severity_word(AlarmSeverity::warning)) {
                    refuse(node.source(), shown + " must be \"warning\" or \"critical\", not " +
                                              core::quoted_input(text));
                }
            } else if (name == "enabled") {
                const auto* value = node.as_boolean();
                if (value == nullptr) {
                    wrong_kind(node, shown, "true or false");
                }
                tc.enabled = value->get();
            } else {
                refuse(key.source(),
                       "unknown key " + core::quoted_input(name) + " in [" + table + "]");
            }
        }
        // Has to wait for the end of the loop, as either limit may be missing and high_c is read
        // before low_c. Equal limits are refused too: low_c = 80 with high_c = 80 fails the strict
        // comparison.
        if (tc.low_c && tc.high_c && !(*tc.low_c < *tc.high_c)) {
            refuse(low_node->source(), named("low_c", table) + " must be below high_c (" +
                                           shown_number(*tc.high_c) + "), not " +
                                           shown_number(*tc.low_c));
        }
    }

    // The parser's own error, in the set-up's words where it says a thermocouple's table comes
    // twice.
    std::string syntax_refusal(const toml::parse_error& error, std::string_view text) const {
        const toml::source_region& where = error.source();
        std::string_view description = error.description();
        // "Error while parsing table header: cannot redefine existing table ..."
        const std::string_view header_again = "cannot redefine existing table";
        if (description.find(header_again) != description.npos) {
            // The special wording is used only if the line of the error is itself a known
            // thermocouple's header; a repeated table of another kind goes on to the general
            // message.
            if (const auto key = header_key_on_line(text, where.begin.line)) {
                return at(where) + "thermocouple " + *key + " given twice";
            }
        }
        std::string what = "syntax error";
        constexpr std::string_view lead = "Error while parsing ";
        // Turns the parser's opening into the place of the mistake: "Error while parsing table
        // header: cannot redefine ..." becomes "syntax error in table header: cannot redefine
        // ...". Without ": " only the lead is dropped, and a description that begins otherwise is
        // shown whole after "syntax error: ".
        if (description.starts_with(lead)) {
            description.remove_prefix(lead.size());
            const std::size_t colon = description.find(": ");
            if (colon != description.npos) {
                what.append(" in ").append(description.substr(0, colon));
                description.remove_prefix(colon + 2);
            }
        }
        return at(where) + what + ": " + parser_text(description);
    }

  private:
    // "M.N" when line (from 1) of text is the header [thermocouple."M.N"] of a known
    // thermocouple.
    static std::optional<std::string> header_key_on_line(std::string_view text,
                                                         toml::source_index line) {
        // Drops line - 1 lines from the front. text is a view passed by value, so the caller's own
        // view does not move.
        for (toml::source_index at_line = 1; at_line < line; ++at_line) {
            const std::size_t end = text.find('\n');
            if (end == text.npos) {
                return std::nullopt;
            }
            text.remove_prefix(end + 1);
        }
        std::string header;
        // For a last line without a newline, find gives npos and substr takes all that is left.
        // Blanks, tabs and the carriage return of a CRLF ending are left out, so [ thermocouple .
        // "1.3" ] compares like the compact form.
        for (const char c : text.substr(0, text.find('\n'))) {
            if (c == '#') {
                break;
            }
            if (c != ' ' && c != '\t' && c != '\r') {
                header.push_back(c);
            }
        }
        constexpr std::string_view lead = "[thermocouple.\"";
        // The 5 is three characters of key and two of closing "]: the lead has 15, so
        // [thermocouple."1.3"] must come to 20. The exact length also makes sure that substr below
        // yields the whole key.
        if (header.size() != lead.size() + 5 || !header.starts_with(lead) ||
            !header.ends_with("\"]")) {
            return std::nullopt;
        }
        std::string key = header.substr(lead.size(), 3);
        if (!thermocouple_of_key(key)) {
            return std::nullopt;
        }
        return key;
    }

    // Where the file first names a module: a [module."M"] table (its name), or a thermocouple's
    // table (the refusal should the module not be read).
    struct NamedModule {
        toml::source_region where;
        std::string what;
    };

    std::string path_;
    // Indexed by module number, with a slot for every module an installation may have, because
    // tables for modules that are not read must be noted as well.
    std::array<NamedModule, largest_module_count> named_modules_{};
};

}  // namespace

// Gives either a set-up with an empty message or no set-up with one line of refusal. The text can
// fail at three stages, in this order: the guard in parse_toml, the TOML syntax, then the keys and
// their values.
SetupReading parse_setup_text(std::string_view text, std::string_view path) {
    Reader reader(path);
    std::pair<std::size_t, std::size_t> refused_at;
    // No result at all means that parse_toml stopped at a character outside ASCII, with its line
    // and column in refused_at. A syntax error instead comes back as a result that tests false.
    std::optional<toml::parse_result> guarded = parse_toml(text, path, refused_at);
    if (!guarded) {
        return {std::nullopt, core::escaped_input(path) + ":" + std::to_string(refused_at.first) +
                                  ":" + std::to_string(refused_at.second) +
                                  ": syntax error: a character outside ASCII is only for "
                                  "strings and comments"};
    }
    toml::parse_result& parsed = *guarded;
    if (!parsed) {
        return {std::nullopt, reader.syntax_refusal(parsed.error(), text)};
    }
    // Filled in place while reading, so after a Refusal it may be half filled. It is then dropped,
    // and the caller gets nullopt, never a partial set-up.
    SetupFile setup;
    try {
        // Both calls can throw Refusal. The check of the modules comes second because it needs the
        // final module count and every place noted.
        reader.read_monitor(parsed.table(), setup);
        reader.check_modules_named(setup);
    } catch (const Refusal& refusal) {
        return {std::nullopt, refusal.text};
    }
    return {std::move(setup), {}};
}

// Opens, checks, reads and closes the file, then hands its text to parse_setup_text. Every path
// after a successful open closes fd exactly once before returning.
SetupReading read_setup_file(files::FileSystem& files, const std::string& path,
                             std::string_view user_name, files::FileStatus* opened_status) {
    const std::string shown = core::escaped_input(path);
    // Names the user only where permission is the cause: with user_name "lab", EACCES gives " as
    // user lab", while ENOENT gives nothing. An empty user_name leaves it out altogether.
    auto as_user = [user_name](int error) {
        return user_name.empty() || (error != EACCES && error != EPERM)
                   ? std::string()
                   : " as user " + core::escaped_input(user_name);
    };
    auto refuse = [&](std::string why) { return SetupReading{std::nullopt, std::move(why)}; };
    int fd = -1;
    if (const int error = files.open(path.c_str(), files::OpenMode::read_existing, 0, fd);
        error != 0) {
        return refuse("cannot read the configuration file " + shown + as_user(error) + ": " +
                      std::strerror(error));
    }
    files::FileStatus status;
    std::string text;
    // Asked of the open descriptor, not the path, so the answer is about the very file that is
    // read, even if the path is replaced meanwhile.
    int error = files.status(fd, status);
    if (error == 0 && !status.regular()) {
        files.close(fd);
        return refuse("the configuration file " + shown + " is not a regular file");
    }
    // Spares reading a file already known to be too large. It does not replace the limit in the
    // loop, since the file may grow after this.
    if (error == 0 && static_cast<std::size_t>(status.size) > largest_setup_file_bytes) {
        files.close(fd);
        return refuse("the configuration file " + shown + " is larger than 1 MiB");
    }
    // Read to its end: the size may change while it is read.
    char block[4096];
    // The size is tested before each block, so text can pass the limit by at most one block of
    // 4096 bytes. That excess is what lets the test after the loop tell a file that is too large
    // from one of exactly the largest size.
    while (error == 0 && text.size() <= largest_setup_file_bytes) {
        std::size_t got = 0;
        // The offset is the number of bytes held so far, so a short read is simply continued from
        // where it stopped. Zero bytes without an error is the end of the file.
        error = files.pread(fd, block, sizeof block, static_cast<off_t>(text.size()), got);
        // An interrupted read is repeated at the same offset, as nothing was appended. error must
        // go back to 0, or the loop's condition would end the reading.
        if (error == EINTR) {
            error = 0;
            continue;
        }
        if (error != 0 || got == 0) {
            break;
        }
        text.append(block, got);
    }
    // Reached with or without an error. The message below uses the code kept in error, not errno,
    // so closing cannot change what is reported.
    files.close(fd);
    if (error != 0) {
        return refuse("cannot read the configuration file " + shown + ": " + std::strerror(error));
    }
    if (text.size() > largest_setup_file_bytes) {
        return refuse("the configuration file " + shown + " is larger than 1 MiB");
    }
    // Set once the whole file has been read, even if its text is then refused; the earlier
    // failures leave the caller's status untouched.
    if (opened_status != nullptr) {
        *opened_status = status;
    }
    // Passes the path as given, not shown, because parse_setup_text escapes it itself and would
    // otherwise escape it twice.
    return parse_setup_text(text, path);
}

}  // namespace setup
