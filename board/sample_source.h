// A board that takes its samples itself, as a kernel driver does: the handshake asks it the
// questions it would otherwise ask of the ports (select an input, take samples, read the
// digital input) and it answers in the converter's counts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace board {

// The digital input as a board reports it: absent where the board has none, failed where its
// read failed.
enum class DigitalInputReading { off, on, absent, failed };

class SampleSource {
  public:
    virtual ~SampleSource() = default;
    // The analogue input the next samples come from (0 and up).
    virtual void select_input(int analogue_input) = 0;
    // The sum of sample_count conversions of the selected input, each as the converter's count
    // (0 to 65535); nullopt when the input does not exist or the read failed.
    virtual std::optional<std::int32_t> sum_samples(int sample_count) = 0;
    virtual DigitalInputReading digital_input() = 0;
    // What row 25 says after a failed reading: why the latest one failed.
    virtual std::string_view failure_notice() const = 0;
    // What row 25 says while every reading answers: empty, or a lasting fact about the board
    // (no digital input, once it was asked for).
    virtual std::string_view standing_notice() const = 0;
    // The line for a log of changes when every reading answers again after a failure.
    virtual std::string_view answers_again_notice() const = 0;
};

}  // namespace board
