// Fuzzes the device names of --board=iio:DEVICE[+DEVICE...]. Whatever the text, the parser must
// not crash, and
// - names it takes read back the same from their own text written out again, none twice;
// - a text it refuses gets one line that is safe to show.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_choice.h"
#include "board/iio_board.h"

namespace {

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string message;
    const std::optional<board::BoardChoice> choice =
        board::parse_board_choice("iio:" + std::string(text), message);
    if (!choice) {
        check(!message.empty());
        for (const char c : message) {
            check(c >= 0x20 && c < 0x7f);
        }
        return 0;
    }
    check(choice->kind == board::BoardKind::iio && message.empty());
    const std::vector<board::IioDeviceName>& names = choice->iio_devices;
    check(!names.empty());
    std::string written;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const board::IioDeviceName& name = names[k];
        check(name.name.find_first_of("+/@") == std::string::npos && !name.name.empty());
        check(!name.is_sysfs_name || !name.ordinal);
        for (std::size_t j = 0; j < k; ++j) {
            check(!(names[j] == name));
        }
        written += (k == 0 ? "" : "+") + board::iio_device_name_text(name);
    }
    std::string again_message;
    const auto again = board::parse_iio_device_names(written, again_message);
    check(again.has_value() && *again == names);
    return 0;
}
