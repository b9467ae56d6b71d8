// What a run without a screen writes of each pass on standard output: nothing, the log's CSV
// rows, or one JSON object a line.
#pragma once

#include <optional>
#include <string_view>

namespace record {

enum class PassOutput { none, csv, json };

// The form's name as the command line and the set-up file write it ("" for none).
constexpr std::string_view pass_output_name(PassOutput form) {
    switch (form) {
        case PassOutput::csv:
            return "csv";
        case PassOutput::json:
            return "json";
        case PassOutput::none:
            break;
    }
    return "";
}

// The form a name names (csv or json), or nullopt.
constexpr std::optional<PassOutput> pass_output_of_name(std::string_view name) {
    for (const PassOutput form : {PassOutput::csv, PassOutput::json}) {
        if (name == pass_output_name(form)) {
            return form;
        }
    }
    return std::nullopt;
}

}  // namespace record
