// A text of fixed capacity, built without touching the heap: the screen's number texts and
// notices, and the record's rows and metrics file, with the number forms they write.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>
#include <system_error>

namespace text {

// Invariant: size() <= Capacity. An append that does not fit leaves the text as it was and
// marks it overflowed, so a cut-off text is never taken for a whole one.
template <std::size_t Capacity>
class FixedText {
  public:
    constexpr void append(std::string_view text) {
        if (text.size() > Capacity - length_) {
            overflowed_ = true;
            return;
        }
        for (char c : text) {
            chars_[length_++] = c;
        }
    }
    constexpr void append(char c) { append(std::string_view(&c, 1)); }
    constexpr void push_back(char c) { append(c); }
    // The value's decimal digits, without sign or leading zeros ("0" for 0).
    constexpr void append_decimal(unsigned long value) {
        char digits[20]{};
        std::size_t length = 0;
        do {
            digits[length++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (length > 0) {
            push_back(digits[--length]);
        }
    }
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
    constexpr void append_two_digits(int value) {
        append(static_cast<char>('0' + value / 10 % 10));
        append(static_cast<char>('0' + value % 10));
    }

    constexpr void clear() {
        length_ = 0;
        overflowed_ = false;
    }
    constexpr std::size_t size() const { return length_; }
    constexpr bool empty() const { return length_ == 0; }
    constexpr bool overflowed() const { return overflowed_; }
    constexpr char operator[](std::size_t i) const { return chars_[i]; }
    constexpr std::string_view view() const { return {chars_.data(), length_}; }
    static constexpr std::size_t capacity() { return Capacity; }

  private:
    std::array<char, Capacity> chars_{};
    std::size_t length_ = 0;
    bool overflowed_ = false;
};

// Big enough for any number text or numeric field the screen service makes.
using ShortText = FixedText<64>;

}  // namespace text
