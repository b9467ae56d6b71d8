// What a board behind a kernel driver keeps besides its device: the input the next samples come
// from, and the notices row 25 shows of it.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "board/sample_source.h"

namespace board {

// Invariants: failure_notice says why the latest reading failed (empty before the first
// failure); standing_notice is empty or a lasting fact, set once; both have room for any notice
// a pass makes, so that no pass allocates one.
class DriverBoard : public SampleSource {
  public:
    void select_input(int analogue_input) final { selected_input_ = analogue_input; }
    std::string_view failure_notice() const final { return failure_notice_; }
    std::string_view standing_notice() const final { return standing_notice_; }
    std::string_view answers_again_notice() const final { return answers_again_notice_; }

  protected:
    // What row 25 says when the selected input does not exist ("comedi0 has 8 analogue
    // inputs"), once a board without a digital input is asked for it ("comedi0 has no digital
    // input"), and when every reading answers again ("comedi0 answers again").
    DriverBoard(std::string missing_input_notice, std::string no_digital_input_notice,
                std::string answers_again_notice)
        : missing_input_notice_(std::move(missing_input_notice)),
          no_digital_input_notice_(std::move(no_digital_input_notice)),
          answers_again_notice_(std::move(answers_again_notice)) {
        failure_notice_.reserve(128);
        standing_notice_.reserve(128);
    }

    int selected_input() const { return selected_input_; }
    // Whether the selected input is one of input_count; if not, the reading fails as a dead
    // board's does, and row 25 says what the board has.
    bool selected_input_exists(int input_count) {
        if (selected_input_ >= 0 && selected_input_ < input_count) {
            return true;
        }
        failure_notice_.assign(missing_input_notice_);
        return false;
    }
    std::string& failure_notice_text() { return failure_notice_; }
    // The answer of a board without a digital input, which row 25 then says for good.
    DigitalInputReading no_digital_input() {
        if (standing_notice_.empty()) {
            standing_notice_.assign(no_digital_input_notice_);
        }
        return DigitalInputReading::absent;
    }

  private:
    int selected_input_ = 0;
    std::string missing_input_notice_;
    std::string no_digital_input_notice_;
    std::string answers_again_notice_;
    std::string failure_notice_;
    std::string standing_notice_;
};

}  // namespace board
