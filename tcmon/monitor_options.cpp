// tcmon's own options.
#include "tcmon/monitor_options.h"

#include <optional>

#include "core/exit_codes.h"
#include "core/quoted_input.h"
#include "program/version.h"
#include "setup/setup_file.h"
#include "setup/setup_history.h"

namespace tcmon {

namespace {

using Reading = program::ProgramOptions::Reading;

// The value of "--name=value", or nullopt when argument is another option.
std::optional<std::string_view> option_value(std::string_view argument, std::string_view name) {
    if (!argument.starts_with(name) || argument.size() == name.size() ||
        argument[name.size()] != '=') {
        return std::nullopt;
    }
    return argument.substr(name.size() + 1);
}

// A digit from first to last on its own, or nullopt.
std::optional<int> single_digit(std::string_view text, int first, int last) {
    if (text.size() != 1 || text[0] < '0' + first || text[0] > '0' + last) {
        return std::nullopt;
    }
    return text[0] - '0';
}

std::optional<physics::ThermocoupleType> type_letter_alone(std::string_view text) {
    if (text.size() != 1) {
        return std::nullopt;
    }
    return physics::type_from_letter(text[0]);
}

constexpr std::string_view type_item_forms = "use X or M.N=X, X one of K, T, E, J";

using TypeItems = std::array<std::array<bool, tc_inputs>, last_module + 1>;

// Reads the items of --type into types, and which thermocouples they set into set; false with
// error set at the first bad item, types and set unchanged.
bool read_types(std::string_view value, ThermocoupleTypes& types, TypeItems& set,
                std::string& error) {
    ThermocoupleTypes read;
    TypeItems read_set{};
    for (;;) {
        const std::size_t comma = value.find(',');
        const std::string_view item = value.substr(0, comma);
        auto refuse = [&](std::string_view reason) {
            error = "bad --type item " + core::quoted_input(item) + ": " + std::string(reason);
            return false;
        };
        const std::size_t equals = item.find('=');
        std::optional<int> module;
        std::optional<int> tc_number;
        if (equals != item.npos) {
            const std::string_view place = item.substr(0, equals);
            const std::size_t dot = place.find('.');
            if (dot == place.npos) {
                return refuse(type_item_forms);
            }
            module = single_digit(place.substr(0, dot), 0, last_module);
            if (!module) {
                return refuse("module must be 0 or 1");
            }
            tc_number = single_digit(place.substr(dot + 1), 1, tc_inputs);
            if (!tc_number) {
                return refuse("thermocouple must be 1 to 6");
            }
        } else if (item.empty()) {
            return refuse(type_item_forms);
        }
        const std::string_view letter = equals == item.npos ? item : item.substr(equals + 1);
        const std::optional<physics::ThermocoupleType> type = type_letter_alone(letter);
        if (!type) {
            return refuse("type must be K, T, E or J");
        }
        if (module) {
            read.set_thermocouple(*module, *tc_number, *type);
            read_set[*module][*tc_number - 1] = true;
        } else {
            read.set_all(*type);
            for (auto& module_set : read_set) {
                module_set.fill(true);
            }
        }
        if (comma == value.npos) {
            types = read;
            set = read_set;
            return true;
        }
        value.remove_prefix(comma + 1);
    }
}

// A monitor's name as the metrics label it: 1 to 64 letters, digits, '_', '-' and '.', which
// need no escaping anywhere a lab may use them (file names, queries, alert texts).
constexpr std::size_t longest_monitor_name = 64;
constexpr std::string_view monitor_name_form = "use 1 to 64 letters, digits, _, - and .";

bool is_monitor_name(std::string_view name) {
    if (name.empty() || name.size() > longest_monitor_name) {
        return false;
    }
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// The metrics file's own name without its .prom ending: two files in one folder never share it.
std::string_view name_from_metrics_path(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == path.npos ? path : path.substr(slash + 1);
    if (name.ends_with(".prom")) {
        name.remove_suffix(5);
    }
    return name;
}

// How an option's value is written, for the message when it has none.
struct OptionForm {
    std::string_view name;
    std::string_view form;
};
constexpr OptionForm option_forms[] = {{"--type", "--type=X or --type=M.N=X,..."},
                                       {"--conversion", "--conversion=table|its90"},
                                       {"--log", "--log=FILE"},
                                       {"--metrics", "--metrics=FILE"},
                                       {"--name", "--name=NAME"},
                                       {"--config", "--config=FILE"},
                                       {"--count", "--count=N"},
                                       {"--output", "--output=csv|json"}};

// N of --count: decimal digits only, 1 to most_passes_counted.
std::optional<std::uint64_t> pass_count_of(std::string_view text) {
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    std::uint64_t count = 0;
    for (char digit : text) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        count = count * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    if (count < 1 || count > most_passes_counted) {
        return std::nullopt;
    }
    return count;
}

}  // namespace

MonitorOptions::Reading MonitorOptions::read_option(std::string_view argument, std::string& error) {
    auto refuse = [&error](std::string reason) {
        error = std::move(reason);
        return Reading::refused;
    };
    for (const OptionForm& option : option_forms) {
        if (argument == option.name) {
            return refuse(std::string(option.name) + " needs a value: " + std::string(option.form));
        }
    }
    // Each option given twice is refused, so that neither value is silently lost.
    if (const auto value = option_value(argument, "--type")) {
        if (types_given_) {
            return refuse("--type given more than once");
        }
        types_given_ = true;
        return read_types(*value, types, types_from_line_, error) ? Reading::taken
                                                                  : Reading::refused;
    }
    if (const auto value = option_value(argument, "--conversion")) {
        if (conversion_given_) {
            return refuse("--conversion given more than once");
        }
        conversion_given_ = true;
        if (*value == "table") {
            conversion = ConversionMode::table;
        } else if (*value == "its90") {
            conversion = ConversionMode::its90;
        } else {
            return refuse("unknown conversion " + core::quoted_input(*value) +
                          ": use table or its90");
        }
        return Reading::taken;
    }
    if (const auto value = option_value(argument, "--name")) {
        if (!named_monitor.empty()) {
            return refuse("--name given more than once");
        }
        if (!is_monitor_name(*value)) {
            return refuse("bad --name " + core::quoted_input(*value) + ": " +
                          std::string(monitor_name_form));
        }
        named_monitor = std::string(*value);
        return Reading::taken;
    }
    if (argument == "--headless") {
        if (headless_run) {
            return refuse("--headless given more than once");
        }
        headless_run = true;
        return Reading::taken;
    }
    if (const auto value = option_value(argument, "--count")) {
        if (pass_count) {
            return refuse("--count given more than once");
        }
        pass_count = pass_count_of(*value);
        if (!pass_count) {
            return refuse("bad --count " + core::quoted_input(*value) +
                          ": use a whole number of passes from 1 to 1000000000");
        }
        return Reading::taken;
    }
    if (const auto value = option_value(argument, "--output")) {
        if (pass_output != PassOutput::none) {
            return refuse("--output given more than once");
        }
        if (*value == "csv") {
            pass_output = PassOutput::csv;
        } else if (*value == "json") {
            pass_output = PassOutput::json;
        } else {
            return refuse("unknown output " + core::quoted_input(*value) + ": use csv or json");
        }
        return Reading::taken;
    }
    if (argument == "--check") {
        if (check_only) {
            return refuse("--check given more than once");
        }
        check_only = true;
        return Reading::taken;
    }
    if (argument.starts_with("--check=")) {
        return refuse("--check takes no value");
    }
    const std::pair<std::string_view, std::string*> file_options[] = {
        {"--log", &log_path}, {"--metrics", &metrics_path}, {"--config", &config_path}};
    for (auto [name, path] : file_options) {
        if (const auto value = option_value(argument, name)) {
            if (!path->empty()) {
                return refuse(std::string(name) + " given more than once");
            }
            if (value->empty()) {
                return refuse(std::string(name) + " needs a file name: " + std::string(name) +
                              "=FILE");
            }
            *path = std::string(*value);
            return Reading::taken;
        }
    }
    return Reading::not_mine;
}

bool MonitorOptions::check_together(std::string& error) const {
    // With a set-up file, what it may give is checked once it is read.
    if (!config_path.empty()) {
        return true;
    }
    if (auto refusal = headless_refusal()) {
        error = std::move(*refusal);
        return false;
    }
    if (auto refusal = monitor_name_refusal()) {
        error = std::move(*refusal);
        return false;
    }
    return true;
}

std::vector<std::string_view> MonitorOptions::usage_options() const {
    return {"[--type=TYPES]",
            "[--conversion=table|its90]",
            "[--log=FILE]",
            "[--metrics=FILE]",
            "[--name=NAME]",
            "[--headless]",
            "[--count=N]",
            "[--output=csv|json]",
            "[--config=FILE [--check]]"};
}

std::string MonitorOptions::usage_notes() const {
    return "TYPES: the thermocouple type, K, T, E or J (either case; the default K): X for\n"
           "       every one, or a list of M.N=X for thermocouple N (1 to 6, as the rows\n"
           "       TC #  N count them) of module M (0 or 1); a later item overrides an\n"
           "       earlier one, as in J,1.3=K\n"
           "table|its90: the monitor's own conversion tables (the default), or the ITS-90\n"
           "       reference functions, LOW or HIGH beyond their range\n"
           "FILE:  for --log a CSV record appended to, one row per pass: the time, then\n"
           "       per module the cold junction and TC 1 to 6 in degrees C; for --metrics\n"
           "       the readings in the Prometheus text format, the file replaced each pass;\n"
           "       both opened as the user the run goes on as; for --config a TOML set-up\n"
           "       file read as that user, with the keys conversion, log, metrics, name,\n"
           "       headless, output and count, and per thermocouple [thermocouple.\"M.N\"]\n"
           "       name, type, offset_c, gain (gain x t + offset_c), low_c, high_c,\n"
           "       deadband_c, delay_s and severity; an option given overrides the file's\n"
           "       key, --type item by item\n"
           "NAME:  the monitor label of every metric, 1 to 64 letters, digits, _, - and .\n"
           "       (the default: the metrics file's name without .prom)\n"
           "--headless: no screen and no keys, pass after pass until SIGTERM or SIGINT;\n"
           "       needs --log, --metrics or --output; notices go to standard error, and\n"
           "       SIGHUP opens the log again at its path (after a rotation)\n"
           "N:     --count ends the run in order after N passes (1 to 1000000000)\n"
           "csv|json: --output writes each pass of a headless run on standard output, as\n"
           "       the log's CSV rows after its header, or as one JSON object a line\n"
           "--check: print the set-up the file and the options make, touching no port or\n"
           "       record file, and exit\n"
           "A set-up file: log = \"/var/lib/tcmon/tcmon.csv\"\n"
           "       [thermocouple.\"1.3\"]\n"
           "       name = \"furnace zone 1\"\n"
           "       offset_c = -0.4\n"
           "       gain = 1.002\n"
           "       high_c = 750.0\n";
}

// What a headless run needs, and --output's need of one; why not, or nullopt when they fit.
std::optional<std::string> MonitorOptions::headless_refusal() const {
    if (headless_run && log_path.empty() && metrics_path.empty() &&
        pass_output == PassOutput::none) {
        return config_path.empty()
                   ? "--headless needs something to write to: --log, --metrics or --output"
                   : "headless needs something to write to: log, metrics or output";
    }
    if (pass_output != PassOutput::none && !headless_run) {
        return config_path.empty()
                   ? "--output needs --headless: the screen run shows its passes on the screen"
                   : "output needs headless: the screen run shows its passes on the screen";
    }
    return std::nullopt;
}

bool MonitorOptions::read_setup(std::string& error) {
    if (config_path.empty()) {
        return true;
    }
    setup::SetupReading reading = setup::read_setup_file(*files, config_path, run_user_);
    if (!reading.setup) {
        error = std::move(reading.refusal);
        return false;
    }
    const setup::SetupFile& file = *reading.setup;
    const setup::MonitorWideSetup& wide = file.monitor;
    if (!conversion_given_ && wide.conversion) {
        conversion = *wide.conversion == "its90" ? ConversionMode::its90 : ConversionMode::table;
    }
    if (log_path.empty() && wide.log) {
        log_path = *wide.log;
    }
    if (metrics_path.empty() && wide.metrics) {
        metrics_path = *wide.metrics;
    }
    // --headless has no "not headless" form: the file's headless = false gives way to it.
    headless_run = headless_run || wide.headless.value_or(false);
    if (!pass_count && wide.count) {
        pass_count = static_cast<std::uint64_t>(*wide.count);
    }
    if (pass_output == PassOutput::none && wide.output) {
        pass_output = *wide.output == "json" ? PassOutput::json : PassOutput::csv;
    }
    for (int module = 0; module <= last_module; ++module) {
        for (int tc_number = 1; tc_number <= tc_inputs; ++tc_number) {
            const setup::ThermocoupleSetup& from_file = file.thermocouples[module][tc_number - 1];
            if (from_file.type && !types_from_line_[module][tc_number - 1]) {
                types.set_thermocouple(module, tc_number, *from_file.type);
            }
            thermocouples[module][tc_number - 1] = from_file;
        }
    }
    // The monitor's name: --name, else the file's, else the metrics file's own.
    const std::string shown_file = record::shown_path(config_path);
    file_monitor_name_ = wide.name.value_or("");
    if (auto refusal = headless_refusal()) {
        error = shown_file + ": " + *refusal;
        return false;
    }
    if (auto refusal = monitor_name_refusal()) {
        error = shown_file + ": " + *refusal;
        return false;
    }
    return true;
}

// --name (or the file's name) needs a metrics file, and without one the metrics file's own name
// must make a monitor name; why not, or nullopt when it does.
std::optional<std::string> MonitorOptions::monitor_name_refusal() const {
    const bool from_file = !config_path.empty();
    if (metrics_path.empty()) {
        if (!named_monitor.empty() || !file_monitor_name_.empty()) {
            return from_file ? "name names the monitor in the metrics: give metrics too"
                             : "--name names the monitor in the metrics: give --metrics=FILE too";
        }
        return std::nullopt;
    }
    // A path ending in '/' names a folder, which opening the metrics file refuses as it does
    // without a monitor name.
    if (named_monitor.empty() && file_monitor_name_.empty() && !metrics_path.ends_with('/') &&
        !is_monitor_name(monitor_name())) {
        return "the metrics file name " + core::quoted_input(monitor_name()) +
               " is no monitor name (1 to 64 letters, digits, _, - and .): give one with " +
               (from_file ? "name" : "--name=NAME");
    }
    return std::nullopt;
}

bool MonitorOptions::show_setup(std::string& text, std::string& error) {
    if (!read_setup(error)) {
        return false;
    }
    setup::MonitorWideSetup wide;
    auto given = [](const std::string& value) {
        return value.empty() ? std::nullopt : std::optional<std::string>(value);
    };
    wide.log = given(log_path);
    wide.metrics = given(metrics_path);
    wide.name = given(std::string(monitor_name()));
    wide.headless = headless_run;
    if (pass_output != PassOutput::none) {
        wide.output = pass_output == PassOutput::json ? "json" : "csv";
    }
    if (pass_count) {
        wide.count = static_cast<std::int64_t>(*pass_count);
    }
    text = setup::check_text(wide, run_setup());
    return true;
}

setup::RunSetup MonitorOptions::run_setup() const {
    setup::RunSetup run;
    run.conversion = conversion_name(conversion);
    for (int module = 0; module <= last_module; ++module) {
        for (int tc_number = 1; tc_number <= tc_inputs; ++tc_number) {
            run.thermocouples[module][tc_number - 1] = thermocouples[module][tc_number - 1];
            run.thermocouples[module][tc_number - 1].type =
                types.of_thermocouple(module, tc_number);
        }
    }
    return run;
}

const setup::ThermocoupleSetups* MonitorOptions::thermocouple_setups() const {
    for (const auto& module : thermocouples) {
        for (const setup::ThermocoupleSetup& tc : module) {
            if (tc.has_correction() || tc.has_limits()) {
                return &thermocouples;
            }
        }
    }
    return nullptr;
}

std::string_view MonitorOptions::monitor_name() const {
    if (!named_monitor.empty()) {
        return named_monitor;
    }
    if (!file_monitor_name_.empty()) {
        return file_monitor_name_;
    }
    if (metrics_path.empty()) {
        return {};
    }
    return name_from_metrics_path(metrics_path);
}

std::string MonitorOptions::exit_status_notes() const {
    return "       " + std::to_string(core::exit_code::reading_failed) +
           " a counted or headless run in which the board did not answer a reading,\n";
}

bool MonitorOptions::open_named_files(std::string& error) {
    if (!read_setup(error)) {
        return false;
    }
    std::optional<record::MetricsFile> metrics_file;
    if (!metrics_path.empty()) {
        metrics_file = record::metrics_file_for(metrics_path);
        if (auto refusal = record::check_metrics_path(*files, *metrics_file)) {
            error = std::move(*refusal);
            return false;
        }
    }
    // A write past the file-size limit fails and is said, as a full disk is, in place of
    // ending the run by SIGXFSZ with half a row written.
    if (!log_path.empty() || metrics_file) {
        files->ignore_file_size_signal();
    }
    auto refuse = [&](std::string reason) {
        if (log) {
            files->close(log->fd);
            log.reset();
        }
        if (setup_history) {
            files->close(setup_history->file.fd);
            setup_history.reset();
        }
        if (metrics_file && metrics_file->lock_fd != -1) {
            files->close(metrics_file->lock_fd);
        }
        error = std::move(reason);
        return false;
    };
    if (!log_path.empty()) {
        record::LogOpening opening = record::open_log(*files, log_path, run_user_);
        if (!opening.log) {
            return refuse(std::move(opening.refusal));
        }
        log = opening.log;
        // The set-up each row was written with, beside a log on disk (a device or a pipe has
        // no folder of its own to keep it in).
        if (log->regular) {
            setup::HistoryOpening history =
                setup::open_setup_history(*files, log_path, run_setup(), run_user_);
            if (!history.history) {
                return refuse(std::move(history.refusal));
            }
            setup_history = std::move(history.history);
        }
    }
    if (metrics_file) {
        // The same file for both would have every row replaced by the metrics.
        files::FileStatus log_status;
        files::FileStatus metrics_status;
        if (log && files->status(log->fd, log_status) == 0 &&
            files->path_status(metrics_path.c_str(), metrics_status) == 0 &&
            log_status.device == metrics_status.device &&
            log_status.inode == metrics_status.inode) {
            return refuse("--log and --metrics name the same file " +
                          record::shown_path(metrics_path));
        }
        if (auto refusal = record::check_metrics_folder(*files, *metrics_file, run_user_)) {
            return refuse(std::move(*refusal));
        }
        if (auto refusal = record::lock_metrics_file(*files, *metrics_file, run_user_)) {
            return refuse(std::move(*refusal));
        }
        metrics = std::move(metrics_file);
    }
    return true;
}

record::RecordLabels MonitorOptions::record_labels() const {
    record::RecordLabels labels;
    for (int module = 0; module < record::recorded_modules; ++module) {
        for (int tc_number = 1; tc_number <= record::thermocouples_per_module; ++tc_number) {
            labels.types[module][tc_number - 1] = types.of_thermocouple(module, tc_number);
        }
    }
    labels.conversion = conversion_name(conversion);
    for (int module = 0; module < record::recorded_modules; ++module) {
        for (int tc_number = 1; tc_number <= record::thermocouples_per_module; ++tc_number) {
            const setup::ThermocoupleSetup& tc = thermocouples[module][tc_number - 1];
            labels.names[module][tc_number - 1] = tc.name;
            labels.low_c[module][tc_number - 1] = tc.low_c;
            labels.high_c[module][tc_number - 1] = tc.high_c;
            labels.severities[module][tc_number - 1] = tc.severity;
        }
    }
    labels.monitor = monitor_name();
    labels.version = program::release_version;
    return labels;
}

}  // namespace tcmon
