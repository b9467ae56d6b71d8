// Parsing of simulated-board scenes.
#include "board/sim_scene.h"

#include <bitset>
#include <charconv>

namespace board {

namespace {

constexpr std::string_view item_forms = "C=N, C=N1/N2/..., din=on|off, busy=N|stuck or base=N";

// A decimal number, or 0x/0X and hex digits; nothing else, no sign, no blanks.
std::optional<std::uint64_t> parse_number(std::string_view text) {
    int number_base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        number_base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.size() > 16) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, number_base);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::vector<std::uint16_t>> parse_sample_list(std::string_view text) {
    std::vector<std::uint16_t> samples;
    for (;;) {
        const auto slash = text.find('/');
        const auto sample = parse_number(text.substr(0, slash));
        if (!sample || *sample > 65535) {
            return std::nullopt;
        }
        samples.push_back(static_cast<std::uint16_t>(*sample));
        if (slash == std::string_view::npos) {
            return samples;
        }
        text.remove_prefix(slash + 1);
    }
}

class SceneParser {
  public:
    explicit SceneParser(std::string& error_message) : error_message_(error_message) {}

    bool apply(std::string_view item, SimScene& scene) {
        item_ = item;
        const auto equals = item.find('=');
        if (equals == std::string_view::npos) {
            return fail(std::string("expected one of ").append(item_forms));
        }
        const auto key = item.substr(0, equals);
        const auto value = item.substr(equals + 1);
        if (key == "din") {
            return apply_digital_input(value, scene);
        }
        if (key == "busy") {
            return apply_busy(value, scene);
        }
        if (key == "base") {
            return apply_base(value, scene);
        }
        return apply_channel(key, value, scene);
    }

  private:
    bool apply_digital_input(std::string_view value, SimScene& scene) {
        if (!first_time(seen_digital_input_)) {
            return fail("din is given twice");
        }
        if (value == "on") {
            scene.digital_input = DigitalInput::on;
        } else if (value == "off") {
            scene.digital_input = DigitalInput::off;
        } else {
            return fail("din must be on or off");
        }
        return true;
    }

    bool apply_busy(std::string_view value, SimScene& scene) {
        if (!first_time(seen_busy_)) {
            return fail("busy is given twice");
        }
        if (value == "stuck") {
            scene.busy_bit = BusyBit::stuck;
            return true;
        }
        const auto reads = parse_number(value);
        if (!reads || *reads > max_busy_reads) {
            return fail("busy must be stuck or a number of status reads from 0 to " +
                        std::to_string(max_busy_reads));
        }
        scene.busy_bit = BusyBit::clears;
        scene.busy_reads = static_cast<std::uint32_t>(*reads);
        return true;
    }

    bool apply_base(std::string_view value, SimScene& scene) {
        if (!first_time(seen_base_)) {
            return fail("base is given twice");
        }
        const auto base = parse_number(value);
        if (!base || *base < 1 || *base > 65534) {
            return fail("base port must be 1 to 65534");
        }
        scene.base_port = static_cast<std::uint16_t>(*base);
        return true;
    }

    bool apply_channel(std::string_view key, std::string_view value, SimScene& scene) {
        const auto channel_code = parse_number(key);
        if (!channel_code) {
            return fail(std::string("expected one of ").append(item_forms));
        }
        if (*channel_code > 255) {
            return fail("channel code must be 0 to 255");
        }
        if (seen_channels_.test(*channel_code)) {
            return fail("channel " + std::to_string(*channel_code) + " is given twice");
        }
        seen_channels_.set(*channel_code);
        auto samples = parse_sample_list(value);
        if (!samples) {
            return fail("sample must be 0 to 65535");
        }
        scene.samples_by_channel[*channel_code] = std::move(*samples);
        return true;
    }

    static bool first_time(bool& seen) {
        const bool was_seen = seen;
        seen = true;
        return !was_seen;
    }

    bool fail(const std::string& reason) {
        error_message_ = "bad scene item \"";
        error_message_.append(item_).append("\": ").append(reason);
        return false;
    }

    std::string& error_message_;
    std::string_view item_;
    bool seen_digital_input_ = false;
    bool seen_busy_ = false;
    bool seen_base_ = false;
    std::bitset<256> seen_channels_;
};

}  // namespace

std::optional<SimScene> parse_sim_scene(std::string_view scene_text, std::string& error_message) {
    SimScene scene;
    if (scene_text.empty()) {
        return scene;
    }
    SceneParser parser(error_message);
    for (;;) {
        const auto comma = scene_text.find(',');
        if (!parser.apply(scene_text.substr(0, comma), scene)) {
            return std::nullopt;
        }
        if (comma == std::string_view::npos) {
            return scene;
        }
        scene_text.remove_prefix(comma + 1);
    }
}

}  // namespace board
