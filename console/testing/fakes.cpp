// Fakes of the platform services for unit tests.
#include "console/testing/fakes.h"

namespace console::testing {

keys::Keystroke ScriptedKeyboard::take_key() {
    if (on_take_) {
        on_take_();
    }
    if (queue_.empty()) {
        throw KeyboardExhausted{};
    }
    keys::Keystroke key = queue_.front();
    queue_.pop_front();
    return key;
}

void ScriptedKeyboard::discard_waiting() {
    discarded_ += queue_.size();
    discards_.push_back(queue_.size());
    queue_.clear();
    queue_.insert(queue_.end(), after_discard_.begin(), after_discard_.end());
    after_discard_.clear();
    if (answer_) {
        queue_.push_back(*answer_);
    }
}

TimeOfDay SettableClock::time_of_day() {
    long long h = now_hundredths_;
    TimeOfDay time;
    time.hundredths = static_cast<int>(h % 100);
    h /= 100;
    time.seconds = static_cast<int>(h % 60);
    h /= 60;
    time.minutes = static_cast<int>(h % 60);
    time.hours = static_cast<int>(h / 60);
    return time;
}

void SettableClock::pause(std::chrono::microseconds duration) {
    ++pauses_;
    long long step = duration.count() / 10000;
    set_hundredths(now_hundredths_ + (step < 1 ? 1 : step));
}

}  // namespace console::testing
