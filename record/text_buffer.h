// A text of fixed capacity that the record builds without touching the heap, and the number
// forms it writes.
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace record {

// Invariant: size() <= Capacity. An append that does not fit leaves the text as it was and
// marks it overflowed, so a cut-off text is never taken for a whole one.
template <std::size_t Capacity>
class TextBuffer {
  public:
    void clear() {
        length_ = 0;
        overflowed_ = false;
    }
    void append(std::string_view text) {
        if (text.size() > Capacity - length_) {
            overflowed_ = true;
            return;
        }
        for (char c : text) {
            chars_[length_++] = c;
        }
    }
    void append(char c) { append(std::string_view(&c, 1)); }
    // The value with `decimals` digits after the point, rounded to nearest; never "-0.00".
    void append_fixed(double value, int decimals) {
        char digits[64];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value,
                                                std::chars_format::fixed, decimals);
        if (error != std::errc{}) {
            overflowed_ = true;
            return;
        }
        std::string_view text(digits, static_cast<std::size_t>(end - digits));
        if (text.front() == '-' && text.find_first_not_of("-0.") == std::string_view::npos) {
            text.remove_prefix(1);
        }
        append(text);
    }
    template <typename Integer>
    void append_integer(Integer value) {
        char digits[24];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
        append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
    // Two digits with a leading zero, for the parts of a date and time.
    void append_two_digits(int value) {
        append(static_cast<char>('0' + value / 10 % 10));
        append(static_cast<char>('0' + value % 10));
    }

    std::string_view view() const { return {chars_.data(), length_}; }
    std::size_t size() const { return length_; }
    bool overflowed() const { return overflowed_; }

  private:
    std::array<char, Capacity> chars_{};
    std::size_t length_ = 0;
    bool overflowed_ = false;
};

}  // namespace record
