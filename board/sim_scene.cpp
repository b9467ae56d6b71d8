// Parsing of simulated-board scenes.
#include "board/sim_scene.h"

#include <bitset>
#include <charconv>

#include "core/quoted_input.h"

namespace board {

namespace {

// Turns the text of a scene into a SimScene, or into a message about the first item that is wrong.
// parse_sim_scene cuts the text at commas and hands the items, left to right, to one SceneParser,
// which picks a handler by the text before the equals sign and writes into the scene being built.
// Numbers go through read_number, which tells why a text is not one; only channel codes pass that
// reason on to the message. The parser remembers which settings and channels it has met, so a
// repeat fails.
constexpr std::string_view item_forms = "C=N, C=N1/N2/..., din=on|off, busy=N|stuck or base=N";

// What is wrong with the text of a number, if anything.
enum class NumberFault { none, not_a_number, has_sign, negative, hex_without_digits, too_big };

// value counts only when fault is none; the failing paths put 0 there, which must not be taken for
// a real zero.
struct NumberText {
    std::uint64_t value = 0;
    NumberFault fault = NumberFault::none;
};

// A decimal number, or 0x/0X and hex digits; nothing else, no sign, no blanks. The forms a
// reader may mean as a number (a sign, a bare 0x, more digits than fit) get their own fault.
NumberText read_number(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        // Reading the rest again decides whether the sign stands before a number at all. A second
        // sign or a bare 0x comes back with its own fault, so --5 and -0x end as not_a_number.
        const NumberText magnitude = read_number(text.substr(1));
        if (magnitude.fault != NumberFault::none && magnitude.fault != NumberFault::too_big) {
            return {0, NumberFault::not_a_number};
        }
        // -0 is not below zero, so it is reported for its sign, and -1 as negative. A magnitude
        // that is too big carries value 0, hence the separate test for it.
        const bool above_zero = magnitude.fault == NumberFault::too_big || magnitude.value > 0;
        return {0, text[0] == '-' && above_zero ? NumberFault::negative : NumberFault::has_sign};
    }
    int number_base = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        number_base = 16;
        text.remove_prefix(2);
        if (text.empty()) {
            return {0, NumberFault::hex_without_digits};
        }
    }
    if (text.empty()) {
        return {0, NumberFault::not_a_number};
    }
    std::uint64_t value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, number_base);
    // This test has to come before the one for size: from_chars runs over all matching digits even
    // when they overflow, so twenty nines followed by x stop at the x and are not_a_number, while
    // the nines alone are too_big.
    if (end != text.data() + text.size()) {
        return {0, NumberFault::not_a_number};
    }
    if (error == std::errc::result_out_of_range) {
        return {0, NumberFault::too_big};
    }
    if (error != std::errc{}) {
        return {0, NumberFault::not_a_number};
    }
    return {value, NumberFault::none};
}

constexpr std::size_t shown_number_characters = 12;

// Why a number that reads as one is no good for what (a channel code of at most maximum): its
// sign, its missing hex digits or its size. The item is shown in full before the reason, so
// the number is cut shorter here.
std::string number_fault_reason(std::string_view what, std::string_view text, NumberText number,
                                std::uint64_t maximum) {
    std::string reason =
        std::string(what) + " " + core::escaped_input(text, shown_number_characters);
    // A channel code of 256 arrives with fault none, as it fits 64 bits and merely exceeds
    // maximum, so it shares the last sentence with too_big. apply_channel turns not_a_number away
    // before calling this.
    switch (number.fault) {
        case NumberFault::has_sign:
            return reason + " has a sign: write it without one";
        case NumberFault::negative:
            return reason + " is negative: it must be 0 to " + std::to_string(maximum);
        case NumberFault::hex_without_digits:
            return reason + " needs hex digits after it";
        case NumberFault::none:
        case NumberFault::too_big:
        case NumberFault::not_a_number:
            break;
    }
    return reason + " is above " + std::to_string(maximum);
}

std::optional<std::uint64_t> parse_number(std::string_view text) {
    const NumberText number = read_number(text);
    if (number.fault != NumberFault::none) {
        return std::nullopt;
    }
    return number.value;
}

std::optional<std::vector<std::uint16_t>> parse_sample_list(std::string_view text) {
    std::vector<std::uint16_t> samples;
    for (;;) {
        const auto slash = text.find('/');
        // substr limits a count of npos to the end of the text, so the last or only sample needs
        // no special case. Empty pieces, as in 1//2 or after a trailing slash, fail as numbers.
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

// Checks the items of one scene. The seen flags last as long as the object, so a new scene needs a
// new parser, and the string behind error_message_ must outlive it.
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
            // busy_reads keeps its default here; SimulatedBoard does not count reads down while
            // the bit is stuck.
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
        const NumberText channel_code = read_number(key);
        // A key such as foo is no number in any form and gets the list of item forms; one that
        // reads as a number, such as -1 or 256, gets a reason about the code itself.
        if (channel_code.fault == NumberFault::not_a_number) {
            return fail(std::string("expected one of ").append(item_forms));
        }
        if (channel_code.fault != NumberFault::none || channel_code.value > 255) {
            return fail(number_fault_reason("channel code", key, channel_code, 255));
        }
        // The range check above must stay ahead of this, as the bitset and the array index need a
        // value below 256. Going by value rather than text makes 0x07 and 7 the same channel.
        if (seen_channels_.test(channel_code.value)) {
            return fail("channel " + std::to_string(channel_code.value) + " is given twice");
        }
        seen_channels_.set(channel_code.value);
        auto samples = parse_sample_list(value);
        if (!samples) {
            return fail("sample must be 0 to 65535");
        }
        scene.samples_by_channel[channel_code.value] = std::move(*samples);
        return true;
    }

    static bool first_time(bool& seen) {
        const bool was_seen = seen;
        seen = true;
        return !was_seen;
    }

    bool fail(const std::string& reason) {
        error_message_ = "bad scene item " + core::quoted_input(item_) + ": " + reason;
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
        // A trailing comma leaves an empty rest, which the next round still applies as an item, so
        // a text ending in a comma fails on that empty item.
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
