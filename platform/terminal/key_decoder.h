// Turns the bytes that a terminal sends for its keys into PC keystrokes.
//
// Pure: no I/O; the time at which bytes arrived is passed in, because only the time after it
// tells a lone Esc from the start of a key sequence or from Alt held with a key. Bytes that may
// still become a longer sequence are held until the next byte decides, or until
// escape_timeout_ms pass without one: then Esc is Esc, and an unfinished sequence is dropped.
// Unknown sequences are swallowed whole, never passed on as Esc and letters.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "core/monotonic_clock.h"
#include "keys/keystroke.h"
#include "platform/terminal/key_table.h"

namespace terminal {

// How long a lone Esc waits for the rest of a key sequence.
inline constexpr int escape_timeout_ms = 25;
// A run of sequence bytes longer than this is no key: it is dropped.
inline constexpr std::size_t max_sequence_bytes = 32;

class KeyDecoder {
  public:
    using TimePoint = core::MonotonicClock::TimePoint;  // times on the keyboard's clock

    explicit KeyDecoder(KeyTable table);

    // Bytes that arrived at now; the keystrokes they complete are appended to keys. Bytes held
    // from before whose escape timeout ran out first are decided as they stand.
    void feed(std::string_view bytes, TimePoint now, std::deque<keys::Keystroke>& keys);
    // Decides the held bytes if their escape timeout has run out at now.
    void expire(TimePoint now, std::deque<keys::Keystroke>& keys);

    // Whether bytes wait for more (a lone Esc, half a sequence, half a UTF-8 character).
    bool holding() const { return !held_.empty(); }
    // When the held bytes are decided without more: escape_timeout_ms after the last byte.
    TimePoint deadline() const {
        return last_byte_time_ + std::chrono::milliseconds(escape_timeout_ms);
    }
    // Forgets the held bytes.
    void discard() { held_.clear(); }

  private:
    struct Step {
        std::size_t consumed = 0;  // 0: more bytes are needed
        std::optional<keys::Keystroke> key;
    };
    void decode(bool timed_out, std::deque<keys::Keystroke>& keys);
    Step decode_front(std::string_view bytes, bool timed_out) const;
    Step decode_escape(std::string_view bytes, bool timed_out) const;

    KeyTable table_;
    std::string held_;
    TimePoint last_byte_time_{};
};

}  // namespace terminal
