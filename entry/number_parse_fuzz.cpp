// Fuzzes the number parser with the programs' floating-point traps on: no line may trap,
// crash, or give a value or stopping place that makes no sense.
#include <fenv.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "entry/line_editor.h"
#include "text/messages.h"
#include "text/number_parse.h"

namespace {

text::ParsedNumber parse_with_traps(std::string_view line) {
    // Only around the parser: the fuzzer's own statistics must not trap.
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
    text::ParsedNumber parsed = text::parse_number(line);
    fedisableexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
    return parsed;
}

void check(const text::ParsedNumber& parsed, std::string_view line) {
    if (parsed.read()) {
        if (parsed.next > line.size() || !std::isfinite(parsed.value)) {
            __builtin_trap();
        }
    } else if (parsed.failure != text::message::overflow &&
               parsed.failure != text::message::type_mismatch) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Lines as the editor gives them: at most 255 characters.
    const std::size_t length = size < entry::longest_line ? size : entry::longest_line;
    const std::string_view line(reinterpret_cast<const char*>(data), length);
    const text::ParsedNumber parsed = parse_with_traps(line);
    check(parsed, line);

    // A decimal number read with a "-" in front is its negative, stopping one place later.
    if (length > 0 && ((data[0] >= '0' && data[0] <= '9') || data[0] == '.')) {
        std::array<char, entry::longest_line + 1> negated{};
        negated[0] = '-';
        std::memcpy(negated.data() + 1, data, length);
        const std::string_view negated_line(negated.data(), length + 1);
        const text::ParsedNumber negative = parse_with_traps(negated_line);
        check(negative, negated_line);
        if (parsed.read() && negative.read() &&
            (negative.value != -parsed.value || negative.next != parsed.next + 1)) {
            __builtin_trap();
        }
    }
    return 0;
}
