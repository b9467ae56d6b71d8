// The keyboard queue on a terminal.
#include "platform/terminal/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>

#include "core/orderly_end.h"
#include "platform/linux/signal_events.h"
#include "platform/terminal/terminal_state.h"

namespace terminal {

namespace {
constexpr std::size_t read_chunk_bytes = 256;
constexpr int max_reads_per_look = 16;  // a flood of bytes is taken over several looks
}  // namespace

TerminalKeyboard::TerminalKeyboard(int input_fd, int wake_fd, KeyTable table,
                                   core::MonotonicClock& clock, screen::ViewHooks& view,
                                   TypedAhead typed_ahead)
    : input_fd_(input_fd),
      wake_fd_(wake_fd),
      decoder_(std::move(table)),
      clock_(clock),
      view_(view),
      typed_ahead_left_(typed_ahead),
      input_ended_(input_fd < 0) {}

void TerminalKeyboard::take_signals() {
    core::honour_end_request();
    if (linux_platform::take_break_request()) {
        keys_.push_back(keys::break_keystroke);
    }
}

bool TerminalKeyboard::key_waiting() {
    take_signals();
    if (!keys_.empty()) {
        return true;
    }
    if (input_ended_) {
        return false;
    }
    core::MonotonicClock::TimePoint now = clock_.now();
    if (now < next_look_) {
        return false;
    }
    next_look_ = now + look_interval;
    read_available(now);
    finish_held_sequence();
    return !keys_.empty();
}

keys::Keystroke TerminalKeyboard::take_key() {
    view_.present_now();
    for (;;) {
        take_signals();
        if (!keys_.empty()) {
            keys::Keystroke key = keys_.front();
            keys_.pop_front();
            return key;
        }
        if (input_ended_) {
            // Nothing can be typed any more: the break key ends what waits for one.
            return keys::break_keystroke;
        }
        wait_for_bytes(decoder_.holding() ? WaitLimit::until_deadline : WaitLimit::none);
    }
}

void TerminalKeyboard::discard_waiting() {
    take_signals();
    if (!input_ended_) {
        read_available(clock_.now());
        finish_held_sequence();
    }
    keys_.clear();
    decoder_.discard();
}

void TerminalKeyboard::finish_held_sequence() {
    // Bounded: every byte that arrives moves the deadline by escape_timeout_ms, but the decoder
    // drops a run longer than max_sequence_bytes.
    while (keys_.empty() && decoder_.holding() && !input_ended_) {
        wait_for_bytes(WaitLimit::until_deadline);
    }
}

void TerminalKeyboard::read_available(core::MonotonicClock::TimePoint now) {
    for (int reads = 0; reads < max_reads_per_look && !input_ended_; ++reads) {
        pollfd input{input_fd_, POLLIN, 0};
        int ready = ::poll(&input, 1, 0);
        if (ready <= 0 || (input.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            break;
        }
        if (!read_once(now)) {
            break;
        }
    }
    decoder_.expire(now, keys_);
}

bool TerminalKeyboard::read_once(core::MonotonicClock::TimePoint now) {
    std::array<char, read_chunk_bytes> bytes;
    ssize_t count = ::read(input_fd_, bytes.data(), bytes.size());
    if (count > 0) {
        // The bytes typed ahead come first: the Enter key among them is no Ctrl-J.
        auto typed_ahead = std::min(static_cast<std::size_t>(count), typed_ahead_left_.bytes);
        if (typed_ahead_left_.line_feed_is_enter) {
            std::replace(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(typed_ahead),
                         '\n', '\r');
        }
        typed_ahead_left_.bytes -= typed_ahead;
        decoder_.feed(std::string_view(bytes.data(), static_cast<std::size_t>(count)), now, keys_);
        return true;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
        return false;
    }
    // In raw mode a typed Ctrl-D is a byte: end of input or an error means the terminal hung up.
    input_ended_ = true;
    decoder_.expire(now + std::chrono::milliseconds(escape_timeout_ms), keys_);
    note_terminal_hung_up();
    if (!core::has_work_without_terminal()) {
        core::request_end_by_signal(SIGHUP);  // as the hangup's signal would, were it not ignored
    }
    return false;
}

void TerminalKeyboard::wait_for_bytes(WaitLimit limit) {
    int timeout_ms = -1;
    if (limit == WaitLimit::until_deadline) {
        auto left = decoder_.deadline() - clock_.now();
        auto left_ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        timeout_ms = left_ms > 0 ? static_cast<int>(left_ms) : 0;
    }
    std::array<pollfd, 2> fds{{{input_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}}};
    nfds_t count = wake_fd_ >= 0 ? 2 : 1;
    int ready = ::poll(fds.data(), count, timeout_ms);
    core::MonotonicClock::TimePoint now = clock_.now();
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
        linux_platform::drain_wake_fd();
        take_signals();
        if (linux_platform::redraw_requested()) {
            view_.present_now();  // a resize while waiting for a key
        }
    }
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        read_once(now);
    }
    decoder_.expire(now, keys_);
}

}  // namespace terminal
