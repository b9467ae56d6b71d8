// A short text of fixed capacity, built on the screen path without touching the heap.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace console {

template <std::size_t Capacity>
class FixedText {
  public:
    constexpr void push_back(char c) {
        if (length_ < Capacity) {
            chars_[length_++] = c;
        }
    }
    constexpr void append(std::string_view text) {
        for (char c : text) {
            push_back(c);
        }
    }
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
    constexpr void clear() { length_ = 0; }
    constexpr std::size_t size() const { return length_; }
    constexpr bool empty() const { return length_ == 0; }
    constexpr char operator[](std::size_t i) const { return chars_[i]; }
    constexpr std::string_view view() const { return {chars_.data(), length_}; }
    static constexpr std::size_t capacity() { return Capacity; }

  private:
    std::array<char, Capacity> chars_{};
    std::size_t length_ = 0;
};

// Big enough for any number text or numeric field the screen service makes.
using ShortText = FixedText<64>;

}  // namespace console
