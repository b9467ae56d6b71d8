// Fuzzes the value of tcmon's --type. Whatever the text, reading it must not crash, and
// - a value it refuses leaves every thermocouple K and gets one safe line that names the item
//   ("bad --type item \"...\": ...");
// - a value it takes gives types that read back the same from twelve M.N=X items written out;
// - the letter's case does not matter: the value in capitals gives the same answer;
// - a later item overrides: the value with ",J" after it makes every thermocouple J.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "physics/its90.h"
#include "tcmon/command_line_options.h"
#include "tcmon/monitor_settings.h"
#include "tcmon/thermocouple_types.h"

namespace {

using tcmon::ThermocoupleTypes;

enum class Reading { taken, refused };

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

struct Answer {
    Reading reading;
    ThermocoupleTypes types;
    std::string error;
};

Answer read_type_option(std::string_view value) {
    Answer answer;
    tcmon::TypeItems given{};
    answer.reading = tcmon::read_type_items(value, answer.types, given, answer.error)
                         ? Reading::taken
                         : Reading::refused;
    return answer;
}

std::string written_out(const ThermocoupleTypes& types) {
    std::string text;
    for (int module = 0; module < tcmon::largest_module_count; ++module) {
        for (int tc_number = 1; tc_number <= tcmon::thermocouples_per_module; ++tc_number) {
            text += (text.empty() ? "" : ",") + std::to_string(module) + "." +
                    std::to_string(tc_number) + "=" +
                    physics::type_letter(types.of_thermocouple(module, tc_number));
        }
    }
    return text;
}

void check_refusal(const Answer& answer) {
    check(answer.reading == Reading::refused);
    check(answer.types == ThermocoupleTypes{});
    check(answer.error.starts_with("bad --type item \""));
    for (const char c : answer.error) {
        check(c >= 0x20 && c < 0x7f);  // one line, nothing a terminal would act on
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string value(reinterpret_cast<const char*>(data), size);
    const Answer answer = read_type_option(value);

    std::string capitals = value;
    for (char& c : capitals) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const Answer in_capitals = read_type_option(capitals);
    check(in_capitals.reading == answer.reading && in_capitals.types == answer.types);

    const Answer all_j = read_type_option(value + ",J");
    if (answer.reading == Reading::refused) {
        check_refusal(answer);
        check_refusal(all_j);
        return 0;
    }
    check(answer.reading == Reading::taken && answer.error.empty());
    const Answer again = read_type_option(written_out(answer.types));
    check(again.reading == Reading::taken && again.types == answer.types);
    ThermocoupleTypes every_j;
    every_j.set_all(physics::ThermocoupleType::j);
    check(all_j.reading == Reading::taken && all_j.types == every_j);
    return 0;
}
