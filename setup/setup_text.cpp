// The set-up written out as TOML.
#include "setup/setup_text.h"

#include <charconv>

namespace setup {

std::string toml_number(double value) {
    // The longest shortest-form double, such as -2.2250738585072014e-308, takes 24 characters, so
    // 32 are enough and the result's error need not be looked at.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    std::string number(text, result.ptr);
    // A point or an exponent already marks a float; n and i catch nan and inf, which ".0" would
    // spoil. 750 gives "750" and becomes "750.0", while 1e-05 stays.
    if (number.find_first_of(".eni") == number.npos) {
        number += ".0";  // an integer's text would read back as a TOML integer
    }
    return number;
}

// Kept apart from the double form because the shortest text depends on the type: 0.4f gives "0.4"
// here, but widened to double it would give "0.4000000059604645".
std::string toml_number(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    std::string number(text, result.ptr);
    if (number.find_first_of(".eni") == number.npos) {
        number += ".0";
    }
    return number;
}

std::string toml_string(std::string_view text) {
    static constexpr char hex_digits[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    for (const char c : text) {
        // Where char is signed, a byte such as 0xD1 would be negative, pass for a control
        // character and index hex_digits below zero.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted.push_back('\\');
            quoted.push_back(c);
        } else if (byte < 0x20 || byte == 0x7F) {
            quoted.append("\\u00").push_back(hex_digits[byte >> 4]);
            quoted.push_back(hex_digits[byte & 0xF]);
        } else {
            quoted.push_back(c);
        }
    }
    return quoted + "\"";
}

namespace {

// A type that is not set is written as K, the same fallback own_conversion uses, so the type and
// conversion shown agree.
std::string type_text(const ThermocoupleSetup& tc) {
    return std::string(1, physics::type_letter(tc.type.value_or(physics::ThermocoupleType::k)));
}

// The thermocouple's conversion where it is not the monitor's (a type without a segment table);
// empty where it is.
std::string_view own_conversion(const RunSetup& run, const ThermocoupleSetup& tc) {
    const physics::ConversionMode own =
        physics::conversion_for(run.conversion, tc.type.value_or(physics::ThermocoupleType::k));
    return own == run.conversion ? std::string_view() : physics::conversion_name(own);
}

// A value that is not set becomes a comment line, "# log: none", which tells the reader the
// default and leaves the TOML without the key.
void append_setting(std::string& text, std::string_view key,
                    const std::optional<std::string>& value, std::string_view none) {
    if (value) {
        text.append(key).append(" = ").append(toml_string(*value)).append("\n");
    } else {
        text.append("# ").append(key).append(": ").append(none).append("\n");
    }
}

// The installation's keys, where they are not the default installation's: "modules = 3", then
// per module, as a table for --check (in_tables) or as an inline table for the history.
void append_installation(std::string& text, const RunSetup& run, bool in_tables) {
    // Left out at the default, because last_entry_is compares whole tables: an entry with this
    // line and one without it are different set-ups. It also has to come before the first module
    // header, or it would become a key of that module.
    if (run.modules != physics::default_module_count) {
        text.append("modules = ").append(std::to_string(run.modules)).append("\n");
    }
    for (int module = 0; module < run.modules; ++module) {
        const ModuleSetup& amplifiers = run.module_setups[static_cast<std::size_t>(module)];
        // Both values are compared at once, and one that differs is enough to write both.
        if (amplifiers == ModuleSetup{}) {
            continue;
        }
        const std::string gain = toml_number(amplifiers.amplifier_gain);
        const std::string scale = toml_number(amplifiers.cj_scale_mv_per_k);
        // One character holds the number, so this is right for modules 0 to 9 only.
        const char m = static_cast<char>('0' + module);
        // A header would end the [[setup]] entry it stands in, so the history has the dotted key
        // with an inline table, which stays inside the entry.
        if (in_tables) {
            text.append("\n[module.\"").append(1, m).append("\"]\n");
            text.append("amplifier_gain = ").append(gain).append("\n");
            text.append("cj_scale_mv_per_k = ").append(scale).append("\n");
        } else {
            text.append("module.\"").append(1, m).append("\" = { amplifier_gain = ");
            text.append(gain).append(", cj_scale_mv_per_k = ").append(scale).append(" }\n");
        }
    }
}

}  // namespace

// Shows the settings in force, defaults included, where history_entry_body keeps to what makes one
// set-up differ from another. Keys of the whole monitor come first: after the first table header a
// key would belong to that table.
std::string check_text(const MonitorWideSetup& monitor, const RunSetup& run) {
    std::string text;
    text.append("conversion = ")
        .append(toml_string(physics::conversion_name(run.conversion)))
        .append("\n");
    append_setting(text, "log", monitor.log, "none");
    append_setting(text, "metrics", monitor.metrics, "none");
    // Without a name of its own the monitor goes by the metrics file's, so the default shown
    // depends on whether metrics is set.
    append_setting(text, "name", monitor.name,
                   monitor.metrics ? "the metrics file's name" : "none");
    if (monitor.metrics_interval_s) {
        text.append("metrics_interval_s = ")
            .append(std::to_string(*monitor.metrics_interval_s))
            .append("\n");
    } else {
        text.append("# metrics_interval_s: 10\n");
    }
    // Not set and set to false read the same here.
    text.append("headless = ").append(monitor.headless.value_or(false) ? "true" : "false");
    text.append("\n");
    append_setting(text, "output",
                   monitor.output
                       ? std::optional<std::string>(record::pass_output_name(*monitor.output))
                       : std::nullopt,
                   "none");
    if (monitor.count) {
        text.append("count = ").append(std::to_string(*monitor.count)).append("\n");
    } else {
        text.append("# count: none, the run goes on until it is ended\n");
    }
    // The command and its time limit appear only together: without a command there is no line for
    // either, and with one the limit shows 30 if not set.
    if (monitor.alarm_command) {
        text.append("alarm_command = [");
        for (std::size_t i = 0; i < monitor.alarm_command->size(); ++i) {
            // The separator goes before each item but the first; an empty command gives [].
            text.append(i == 0 ? "" : ", ").append(toml_string((*monitor.alarm_command)[i]));
        }
        text.append("]\n");
        text.append("alarm_command_timeout_s = ")
            .append(std::to_string(monitor.alarm_command_timeout_s.value_or(30)))
            .append("\n");
    }
    if (monitor.interval_s) {
        text.append("interval_s = ").append(std::to_string(*monitor.interval_s)).append("\n");
    }
    // Has to follow the last top-level key, as it may open module tables.
    append_installation(text, run, true);
    for (int module = 0; module < run.modules; ++module) {
        for (int number = 1; number <= thermocouples_per_module; ++number) {
            // number counts from 1 as in the keys and the array from 0, so key 1.3 is at [1][2].
            const ThermocoupleSetup& tc = run.thermocouples[module][number - 1];
            text.append("\n[thermocouple.\"").append(thermocouple_key(module, number));
            text.append("\"]\n");
            if (!tc.name.empty()) {
                text.append("name = ").append(toml_string(tc.name)).append("\n");
            } else {
                text.append("# name: none\n");
            }
            text.append("type = \"").append(type_text(tc)).append("\"\n");
            // A comment and not a key, as the conversion follows from the type and the run's mode.
            if (const std::string_view own = own_conversion(run, tc); !own.empty()) {
                text.append("# conversion: ").append(own);
                text.append(" (no conversion table for this type)\n");
            }
            text.append("offset_c = ").append(toml_number(tc.offset_c)).append("\n");
            text.append("gain = ").append(toml_number(tc.gain)).append("\n");
            // Pointers to the two optionals, so the loop below looks through the pointer first and
            // then through the optional.
            const std::pair<std::string_view, const std::optional<double>*> limits[] = {
                {"low_c", &tc.low_c}, {"high_c", &tc.high_c}};
            for (auto [key, limit] : limits) {
                if (*limit) {
                    text.append(key).append(" = ").append(toml_number(**limit)).append("\n");
                } else {
                    text.append("# ").append(key).append(": none\n");
                }
            }
            // Shown with or without limits, unlike in the history entry.
            text.append("deadband_c = ").append(toml_number(tc.deadband_c)).append("\n");
            text.append("delay_s = ").append(toml_number(tc.delay_s)).append("\n");
            text.append("severity = \"").append(record::severity_word(tc.severity));
            text.append("\"\n");
            if (!tc.enabled) {
                text.append("enabled = false\n");
            }
        }
    }
    return text;
}

// Gives an entry without its [[setup]] line and its from, which are added when it is written.
// last_entry_is compares with this text parsed, so a key added here for every run would make each
// history's last entry look like another set-up; a new key belongs in the text only where it is
// not at its default.
std::string history_entry_body(const RunSetup& run) {
    std::string text =
        "conversion = " + toml_string(physics::conversion_name(run.conversion)) + "\n";
    append_installation(text, run, false);
    for (int module = 0; module < run.modules; ++module) {
        for (int number = 1; number <= thermocouples_per_module; ++number) {
            const ThermocoupleSetup& tc = run.thermocouples[module][number - 1];
            text.append("thermocouple.\"").append(thermocouple_key(module, number));
            // An inline table has to stay on one line and may not end with a comma. Type, offset
            // and gain are always there, so the name before them brings a comma after it and the
            // optional keys behind them one in front.
            text.append("\" = { ");
            if (!tc.name.empty()) {
                text.append("name = ").append(toml_string(tc.name)).append(", ");
            }
            text.append("type = \"").append(type_text(tc)).append("\", ");
            text.append("offset_c = ").append(toml_number(tc.offset_c)).append(", ");
            text.append("gain = ").append(toml_number(tc.gain));
            if (tc.low_c) {
                text.append(", low_c = ").append(toml_number(*tc.low_c));
            }
            if (tc.high_c) {
                text.append(", high_c = ").append(toml_number(*tc.high_c));
            }
            // These settings count only with a limit: changing the deadband, delay or severity of
            // a thermocouple without one gives the same text, and so no new entry.
            if (tc.has_limits()) {
                text.append(", deadband_c = ").append(toml_number(tc.deadband_c));
                // Only where set, so that an entry of a set-up without them reads as before.
                if (tc.delay_s != 0.0) {
                    text.append(", delay_s = ").append(toml_number(tc.delay_s));
                }
                if (tc.severity != record::AlarmSeverity::warning) {
                    text.append(", severity = \"").append(record::severity_word(tc.severity));
                    text.push_back('"');
                }
            }
            // Written as a key, so a type that comes to convert differently under the same run
            // mode counts as a change.
            if (const std::string_view own = own_conversion(run, tc); !own.empty()) {
                text.append(", conversion = ").append(toml_string(own));
            }
            // Only a thermocouple that is switched off says so; one without the key is enabled.
            if (!tc.enabled) {
                text.append(", enabled = false");
            }
            text.append(" }\n");
        }
    }
    return text;
}

}  // namespace setup
