// Fuzzes the key decoder with terminal bytes that arrive in chunks at chosen times. It must not
// crash and must keep in step with the byte stream:
// - no chunk gives more keys than bytes came so far;
// - held bytes are decided at their deadline, and nothing is held after it;
// - how the bytes of one burst (chunks less than the escape timeout apart) are cut into reads
//   changes nothing: the same keys as the whole burst read at once;
// - a control byte other than Esc breaks off whatever came before it and is a key of its own
//   (unless it follows an Esc, as Alt with it, or the Linux console's Esc [ [, which takes any
//   one byte after it), so no stream gives fewer keys than it has of those;
// - after the stream, a known sequence of keys decodes to exactly those keys.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/key_table.h"

namespace {

using keys::Keystroke;
using terminal::KeyDecoder;

// What xterm's terminfo entry holds, so that the decoder also knows the terminal's own keys
// and not only the common ones.
const terminal::TerminfoKeys xterm_terminfo = {
    {"kf1", "\x1bOP"},      {"kf5", "\x1b[15~"},    {"kf12", "\x1b[24~"},   {"kf13", "\x1b[1;2P"},
    {"kcuu1", "\x1bOA"},    {"kcub1", "\x1bOD"},    {"khome", "\x1bOH"},    {"kend", "\x1bOF"},
    {"kpp", "\x1b[5~"},     {"kdch1", "\x1b[3~"},   {"kcbt", "\x1b[Z"},     {"kbs", "\x7f"},
    {"kLFT5", "\x1b[1;5D"}, {"kHOM5", "\x1b[1;5H"}, {"kNXT5", "\x1b[6;5~"},
};

const terminal::KeyTable& key_table() {
    static const terminal::KeyTable table = terminal::build_key_table(xterm_terminfo);
    return table;
}

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

// The keys of one burst read at once and then left to its deadline, by a decoder of its own:
// the decoder holds nothing across a deadline, so each burst starts from nothing.
std::deque<keys::Keystroke> burst_read_at_once(std::string_view burst, KeyDecoder::TimePoint at) {
    static KeyDecoder decoder(key_table());
    std::deque<keys::Keystroke> keys;
    decoder.feed(burst, at, keys);
    decoder.expire(decoder.deadline(), keys);
    return keys;
}

struct Chunk {
    std::string_view bytes;
    std::chrono::milliseconds gap{};  // after the chunk before
};

// Each chunk: one header byte (its length 1 to 8, and the gap before it 0 to 31 ms, around
// the 25 ms escape timeout), then its bytes.
bool next_chunk(const std::uint8_t*& data, std::size_t& size, Chunk& chunk) {
    if (size < 2) {
        return false;
    }
    const std::size_t length = std::min<std::size_t>(data[0] % 8 + 1, size - 1);
    chunk.gap = std::chrono::milliseconds(data[0] / 8);
    chunk.bytes = std::string_view(reinterpret_cast<const char*>(data + 1), length);
    data += 1 + length;
    size -= 1 + length;
    return true;
}

// The control bytes of stream that must each give a key.
std::size_t control_keys_in(std::string_view stream) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        const auto byte = static_cast<unsigned char>(stream[i]);
        const bool after_esc = i >= 1 && stream[i - 1] == '\x1b';
        const bool after_linux_csi = i >= 3 && stream.substr(i - 3, 3) == "\x1b[[";
        if (byte < 0x20 && byte != 0x1b && !after_esc && !after_linux_csi) {
            ++count;
        }
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KeyDecoder decoder(key_table());
    std::deque<keys::Keystroke> keys;
    KeyDecoder::TimePoint now = KeyDecoder::TimePoint{} + std::chrono::seconds(1000);

    std::string stream;
    std::string burst;
    KeyDecoder::TimePoint burst_start = now;
    std::size_t burst_first_key = 0;
    // A burst ends at its deadline: its keys must be those of the whole burst read at once.
    // Bursts longer than a sequence can be are cut where the decoder drops its held bytes,
    // which depends on the reads, so only the shorter ones are compared.
    auto end_burst = [&] {
        check(!decoder.holding());
        if (!burst.empty() && burst.size() <= terminal::max_sequence_bytes) {
            const std::deque<keys::Keystroke> expected = burst_read_at_once(burst, burst_start);
            check(keys.size() - burst_first_key == expected.size());
            for (std::size_t k = 0; k < expected.size(); ++k) {
                check(keys[burst_first_key + k] == expected[k]);
            }
        }
        burst.clear();
        burst_first_key = keys.size();
    };

    Chunk chunk;
    while (next_chunk(data, size, chunk)) {
        const KeyDecoder::TimePoint at = now + chunk.gap;
        if (chunk.gap >= std::chrono::milliseconds(terminal::escape_timeout_ms)) {
            decoder.expire(at, keys);
            end_burst();
        }
        if (burst.empty()) {
            burst_start = at;
        }
        now = at;
        decoder.feed(chunk.bytes, now, keys);
        burst.append(chunk.bytes);
        stream.append(chunk.bytes);
        check(keys.size() <= stream.size());
        if (decoder.holding()) {
            check(decoder.deadline() ==
                  now + std::chrono::milliseconds(terminal::escape_timeout_ms));
        }
    }
    // Just before the deadline the held bytes still wait; at it they are decided.
    if (decoder.holding()) {
        const std::size_t keys_before = keys.size();
        decoder.expire(decoder.deadline() - std::chrono::milliseconds(1), keys);
        check(decoder.holding() && keys.size() == keys_before);
        decoder.expire(decoder.deadline(), keys);
    }
    end_burst();
    check(keys.size() >= control_keys_in(stream));

    // In step again: the letter a, F1, Home as a vt220 sends it, the Delete key and a lone Esc.
    now = decoder.deadline() + std::chrono::seconds(1);
    keys.clear();
    decoder.feed("a\x1bOP\x1b[1~\x1b[3~\x1b", now, keys);
    decoder.expire(decoder.deadline(), keys);
    const keys::Keystroke after[] = {{'a', 30}, {0, 59}, {0, 71}, {0, 83}, {27, 1}};
    check(keys.size() == std::size(after));
    for (std::size_t k = 0; k < keys.size(); ++k) {
        check(keys[k] == after[k]);
    }
    return 0;
}
