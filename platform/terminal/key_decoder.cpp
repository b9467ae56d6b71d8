// The decoder of terminal key bytes into PC keystrokes.
#include "platform/terminal/key_decoder.h"

#include <utility>

#include "platform/terminal/pc_glyphs.h"
#include "platform/terminal/pc_keys.h"

namespace terminal {

namespace {

constexpr char esc = '\x1b';

bool is_parameter_byte(unsigned char b) {
    return b >= 0x30 && b <= 0x3F;
}
bool is_intermediate_byte(unsigned char b) {
    return b >= 0x20 && b <= 0x2F;
}
bool is_final_byte(unsigned char b) {
    return b >= 0x40 && b <= 0x7E;
}

// The length of a control sequence after its introducer at bytes[start]: parameters, then
// (where allowed) intermediates, then one final byte. 0 when the bytes end before the final
// byte; a length that stops short of a final byte when a byte breaks the form.
struct SequenceEnd {
    std::size_t length = 0;
    bool complete = false;
};
SequenceEnd control_sequence_end(std::string_view bytes, std::size_t start,
                                 bool intermediates_allowed) {
    std::size_t i = start;
    while (i < bytes.size() && is_parameter_byte(static_cast<unsigned char>(bytes[i]))) {
        ++i;
    }
    while (intermediates_allowed && i < bytes.size() &&
           is_intermediate_byte(static_cast<unsigned char>(bytes[i]))) {
        ++i;
    }
    if (i == bytes.size()) {
        return {i, false};
    }
    if (is_final_byte(static_cast<unsigned char>(bytes[i]))) {
        return {i + 1, true};
    }
    return {i, true};  // broken off: what came so far is dropped, the odd byte decoded anew
}

}  // namespace

KeyDecoder::KeyDecoder(KeyTable table) : table_(std::move(table)) {
    held_.reserve(64);
}

void KeyDecoder::feed(std::string_view bytes, TimePoint now, std::deque<keys::Keystroke>& keys) {
    if (bytes.empty()) {
        expire(now, keys);
        return;
    }
    expire(now, keys);
    held_.append(bytes);
    last_byte_time_ = now;
    decode(false, keys);
}

void KeyDecoder::expire(TimePoint now, std::deque<keys::Keystroke>& keys) {
    if (holding() && now >= deadline()) {
        decode(true, keys);
    }
}

void KeyDecoder::decode(bool timed_out, std::deque<keys::Keystroke>& keys) {
    std::size_t position = 0;
    while (position < held_.size()) {
        Step step = decode_front(std::string_view(held_).substr(position), timed_out);
        if (step.consumed == 0) {
            break;
        }
        if (step.key) {
            keys.push_back(*step.key);
        }
        position += step.consumed;
    }
    held_.erase(0, position);
    if (held_.size() > max_sequence_bytes) {
        held_.clear();
    }
}

KeyDecoder::Step KeyDecoder::decode_front(std::string_view bytes, bool timed_out) const {
    auto first = static_cast<unsigned char>(bytes[0]);
    if (first == esc) {
        return decode_escape(bytes, timed_out);
    }
    if (first < 0x80) {
        return {1, ascii_keystroke(first)};
    }
    // A UTF-8 character: the PC code of its glyph, or nothing when the PC set lacks it.
    if (first < 0xC2 || first > 0xF4) {
        return {1, std::nullopt};  // a stray continuation byte or no UTF-8 lead byte
    }
    std::size_t length = first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
    char32_t character = first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) {
            return timed_out ? Step{i, std::nullopt} : Step{};
        }
        auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) {
            return {i, std::nullopt};
        }
        character = (character << 6) | (next & 0x3F);
    }
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < smallest[length] || (character >= 0xD800 && character <= 0xDFFF) ||
        character > 0x10FFFF) {
        return {length, std::nullopt};
    }
    auto code = pc_code_for(character);
    if (!code) {
        return {length, std::nullopt};
    }
    return {length, keys::Keystroke{*code, 0}};
}

KeyDecoder::Step KeyDecoder::decode_escape(std::string_view bytes, bool timed_out) const {
    if (!timed_out && table_.has_longer(bytes)) {
        return {};
    }
    if (const KeySequence* match = table_.longest_match(bytes)) {
        return {match->bytes.size(), match->key};
    }
    if (bytes.size() == 1) {
        return timed_out ? Step{1, esc_keystroke} : Step{};
    }
    auto second = static_cast<unsigned char>(bytes[1]);
    if (second == '[' || second == 'O') {
        if (second == 'O' && bytes.size() == 2) {
            // SS3 alone at the timeout was Alt-O.
            return timed_out ? Step{2, alt_keystroke('O')} : Step{};
        }
        // An unknown control sequence: swallowed up to its final byte. The Linux console's
        // CSI [ letter takes one byte after the second bracket.
        if (second == '[' && bytes.size() > 2 && bytes[2] == '[') {
            if (bytes.size() == 3) {
                return timed_out ? Step{3, std::nullopt} : Step{};
            }
            return {4, std::nullopt};
        }
        SequenceEnd end = control_sequence_end(bytes, 2, second == '[');
        if (!end.complete) {
            return timed_out ? Step{bytes.size(), std::nullopt} : Step{};
        }
        return {end.length, std::nullopt};
    }
    if (second == esc) {
        // Esc before a key sequence is how many terminals send Alt with that key.
        Step inner = decode_front(bytes.substr(1), timed_out);
        if (inner.consumed == 0) {
            return {};
        }
        if (inner.consumed == 1) {
            return {1, esc_keystroke};  // two Esc keys
        }
        std::optional<keys::Keystroke> key;
        if (inner.key) {
            key = with_alt(*inner.key);
        }
        return {1 + inner.consumed, key};
    }
    if (second < 0x80) {
        return {2, alt_keystroke(second)};  // Alt with a character; other Alt keys have no code
    }
    // Alt with a non-ASCII character: no PC code, swallowed whole.
    Step inner = decode_front(bytes.substr(1), timed_out);
    if (inner.consumed == 0) {
        return {};
    }
    return {1 + inner.consumed, std::nullopt};
}

}  // namespace terminal
