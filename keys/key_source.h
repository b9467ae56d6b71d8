// Where keys come from, chosen once at start: the terminal's keyboard queue, or the bytes of
// redirected standard input, which come to an end.
#pragma once

#include <cstdint>
#include <optional>

#include "keys/keystroke.h"

namespace keys {

// What the line editor offers the key source that feeds it a line.
class LineEntry {
  public:
    virtual ~LineEntry() = default;
    // A keystroke from the keyboard; false once it ended the line.
    virtual bool take_keystroke(Keystroke key) = 0;
    // No keystroke waits and the keyboard is about to be waited on: the editor brings the
    // screen up to date and shows its text cursor; after the wait it hides it again.
    virtual void before_key_wait() = 0;
    virtual void after_key_wait() = 0;
    // A printable character of redirected standard input, typed into the line.
    virtual void type_character(std::uint8_t character) = 0;
};

enum class LineFeedEnd { line_ended, input_ended };

class KeySource {
  public:
    virtual ~KeySource() = default;
    // The key poll's look, never waiting, after a due frame is drawn: the text of at most one
    // key, empty when none waits; nullopt once redirected input has ended.
    virtual std::optional<KeyText> poll() = 0;
    // Feeds entry until the line ends: Enter on the keyboard, CR, LF or CR LF in redirected
    // input (where other bytes that are not printable are dropped), or the end of that input.
    virtual LineFeedEnd feed_line(LineEntry& entry) = 0;
    // Drops the keys typed ahead.
    virtual void discard_typed_ahead() = 0;
    // Waits for one keystroke and drops it: the error stop's final wait.
    virtual void wait_for_key() = 0;
};

}  // namespace keys
