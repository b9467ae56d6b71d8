// Fuzzes the scene of --board=sim:SCENE. Whatever the text, the parser must not crash, and
// - a scene it takes keeps the scene's invariants, says nothing in the message, and reads back
//   the same from its own items written out again;
// - a text it refuses gets one safe line that names the item ("bad scene item \"...\": ...");
// - the order of the items does not matter: the items in reverse give the same answer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_choice.h"
#include "board/sim_scene.h"

namespace {

using board::SimScene;

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

bool same_scene(const SimScene& a, const SimScene& b) {
    return a.samples_by_channel == b.samples_by_channel && a.digital_input == b.digital_input &&
           a.busy_reads == b.busy_reads && a.busy_bit == b.busy_bit && a.base_port == b.base_port;
}

// The scene as items of its own, every one in decimal.
std::string written_out(const SimScene& scene) {
    std::string text;
    for (std::size_t channel = 0; channel < scene.samples_by_channel.size(); ++channel) {
        const std::vector<std::uint16_t>& samples = scene.samples_by_channel[channel];
        if (samples.empty()) {
            continue;
        }
        text += std::to_string(channel) + "=";
        for (std::size_t k = 0; k < samples.size(); ++k) {
            text += (k == 0 ? "" : "/") + std::to_string(samples[k]);
        }
        text += ",";
    }
    text += scene.digital_input == board::DigitalInput::on ? "din=on," : "din=off,";
    text += scene.busy_bit == board::BusyBit::stuck
                ? std::string("busy=stuck,")
                : "busy=" + std::to_string(scene.busy_reads) + ",";
    text += "base=" + std::to_string(scene.base_port);
    return text;
}

std::string items_reversed(std::string_view text) {
    std::vector<std::string_view> items;
    for (;;) {
        const std::size_t comma = text.find(',');
        items.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    std::string reversed;
    for (std::size_t k = items.size(); k-- > 0;) {
        reversed.append(items[k]);
        if (k > 0) {
            reversed += ',';
        }
    }
    return reversed;
}

void check_refusal(const std::string& message) {
    check(message.starts_with("bad scene item \""));
    for (const char c : message) {
        check(c >= 0x20 && c < 0x7f);  // one line, nothing a terminal would act on
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string message;
    const std::optional<board::BoardChoice> choice =
        board::parse_board_choice("sim:" + std::string(text), message);

    std::string reversed_message;
    const std::optional<SimScene> reversed =
        board::parse_sim_scene(items_reversed(text), reversed_message);
    check(choice.has_value() == reversed.has_value());

    if (!choice) {
        check_refusal(message);
        check_refusal(reversed_message);
        return 0;
    }
    check(choice->kind == board::BoardKind::simulated_scene);
    check(message.empty() && reversed_message.empty());
    const SimScene& scene = choice->scene;
    check(scene.base_port >= 1 && scene.base_port <= 65534);
    check(scene.busy_reads <= board::max_busy_reads);
    check(same_scene(scene, *reversed));

    std::string again_message;
    const std::optional<SimScene> again = board::parse_sim_scene(written_out(scene), again_message);
    check(again.has_value() && same_scene(scene, *again));
    return 0;
}
