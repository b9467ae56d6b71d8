// The platform services on a Linux terminal.
#include "platform/curses/terminal_platform.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "core/quoted_input.h"
#include "keys/keyboard_key_source.h"
#include "keys/redirected_input_key_source.h"
#include "platform/curses/curses_screen.h"
#include "platform/curses/terminfo_keys.h"
#include "platform/linux/local_clock.h"
#include "platform/linux/posix_streams.h"
#include "platform/linux/signal_events.h"
#include "platform/terminal/frame_pacing.h"
#include "platform/terminal/key_table.h"
#include "platform/terminal/terminal_keyboard.h"
#include "platform/terminal/terminal_state.h"
#include "screen/screen_sink.h"
#include "screen/standard_output_sink.h"

namespace curses {

namespace {

// The view when standard output is not a terminal: nothing is drawn and nothing rings; what
// is shown is the output held back, written out when it has waited long enough, and at once
// where a screen would be drawn at once.
class RedirectedOutputView final : public screen::ViewHooks {
  public:
    explicit RedirectedOutputView(screen::StandardOutput& streams) : streams_(streams) {}
    // Keeps no timing of its own: the streams object decides whether the held text has waited long
    // enough.
    void present_if_due() override { streams_.flush_output_if_due(); }
    void present_now() override { streams_.flush_output(); }
    void ring_bell() override {}
    // Comes from the same object that flushes the text, so a waiting caller learns when
    // present_if_due will next have something to do.
    std::optional<core::MonotonicClock::TimePoint> held_change_due() const override {
        return streams_.held_output_due();
    }

  private:
    screen::StandardOutput& streams_;
};

// How a run ends. Both ending calls go through put_back first, because neither std::exit nor a
// fatal signal unwinds the stack, so a TerminalPlatform held by a caller's local pointer would not
// get its destructor run.
class TerminalProcess final : public console::ProcessControl {
  public:
    TerminalProcess(screen::ViewHooks& view, screen::StandardOutput& streams)
        : view_(view), streams_(streams) {}
    [[noreturn]] void exit_process(int exit_code) override {
        put_back();
        std::exit(exit_code);
    }
    // The handlers go before the signal is raised, so that its default action takes effect and a
    // parent process sees a death by signal_number, not an exit code.
    [[noreturn]] void end_by_signal(int signal_number) override {
        put_back();
        linux_platform::remove_signal_handlers();
        linux_platform::raise_with_default_action(signal_number);
    }
    // The line and its newline go out in a single write to descriptor 2, past stdio's buffers and
    // the held output.
    void report_error(std::string_view line) override {
        std::string text(line);
        text.push_back('\n');
        // A failed write is ignored, as there is nowhere left to report it; the named variable
        // only keeps the compiler from warning about the unused result.
        [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    }
    void put_back_terminal() override { put_back(); }

  private:
    // The last frame drawn, the terminal as found, the rest of the output written out; once.
    void put_back() {
        if (put_back_) {
            return;
        }
        // Set before the work, so a second call returns at once even if it comes while the first
        // is still under way, and put_back_terminal followed by exit_process does the work once.
        put_back_ = true;
        // The frame must be drawn while the terminal is still in the run's modes, so it comes
        // before the restore. On redirected output this call already flushes the held text, and
        // the flush at the end takes whatever is left.
        view_.present_now();
        terminal::restore_terminal();
        streams_.flush_output();
    }

    screen::ViewHooks& view_;
    screen::StandardOutput& streams_;
    bool put_back_ = false;
};

}  // namespace

// The body runs before the members are destroyed, so the view, screen and streams still exist
// while the terminal is put back.
TerminalPlatform::~TerminalPlatform() {
    terminal::restore_terminal();
    linux_platform::remove_signal_handlers();
}

std::unique_ptr<TerminalPlatform> TerminalPlatform::start(screen::CellBuffer& cells,
                                                          core::MonotonicClock& clock,
                                                          core::SystemCalls& system_calls,
                                                          std::string& error_message) {
    // Owned from the first line on, so each early return below destroys it and its destructor
    // undoes what was set up so far.
    std::unique_ptr<TerminalPlatform> platform(new TerminalPlatform());
    platform->streams_ = std::make_unique<linux_platform::PosixStreams>(clock);
    // These two answers steer every choice below; input and output are judged separately, giving
    // four combinations.
    const bool keys_from_terminal = system_calls.is_terminal(STDIN_FILENO);
    const bool view_on_terminal = system_calls.is_terminal(STDOUT_FILENO);

    // An unset TERM and an empty one are treated alike: both count as not known.
    const std::string terminal_type = system_calls.environment_variable("TERM").value_or("");
    const bool type_known = !terminal_type.empty();
    terminal::TerminfoKeys terminfo;
    if (view_on_terminal) {
        if (!type_known) {
            error_message = "TERM is not set: the terminal type is needed to draw the screen";
            return nullptr;
        }
        // Fills terminfo with the key sequences and reports whether the type can carry a screen;
        // only found goes on. This check precedes the saving of modes, the signal handlers and
        // ncurses, so a bad TERM stops the start early.
        switch (read_terminfo_keys(terminal_type.c_str(), STDOUT_FILENO, terminfo)) {
            case TerminfoStatus::found:
                break;
            case TerminfoStatus::cannot_address_cursor:
                error_message = "TERM " + core::quoted_input(terminal_type) +
                                " cannot place the cursor, so the screen cannot be drawn";
                return nullptr;
            case TerminfoStatus::unknown_type:
                error_message = "unknown terminal type " + core::quoted_input(terminal_type) +
                                " (TERM): no terminfo entry for it";
                return nullptr;
            case TerminfoStatus::no_database:
                error_message = "no terminfo database found for terminal type " +
                                core::quoted_input(terminal_type);
                return nullptr;
        }
    } else if (keys_from_terminal && type_known) {
        // Only the key sequences are wanted; without an entry the common ones serve.
        read_terminfo_keys(terminal_type.c_str(), STDIN_FILENO, terminfo);
    }

    // Modes are saved before ncurses and raw mode change them, each stream by its own descriptor.
    if (keys_from_terminal) {
        terminal::save_terminal_mode(STDIN_FILENO);
    }
    if (view_on_terminal) {
        terminal::save_terminal_mode(STDOUT_FILENO);
    }
    // Before ncurses starts, so that it leaves these signals to us. A signal that ends the run
    // puts the terminal back first.
    linux_platform::set_terminal_hooks(
        {&terminal::restore_terminal, &terminal::suspend_terminal, &terminal::resume_terminal});
    // Zero means success, otherwise the value is an errno code for strerror. An interrupt is a
    // break key for the program only when keys come from the terminal; with redirected input it
    // ends the program.
    if (const int error = linux_platform::install_signal_handlers(
            keys_from_terminal ? linux_platform::InterruptMeaning::break_key
                               : linux_platform::InterruptMeaning::end_of_program,
            system_calls);
        error != 0) {
        error_message = std::string("cannot set up the signal handlers: ") + std::strerror(error);
        return nullptr;  // the destructor puts back the modes
    }
    if (view_on_terminal) {
        platform->screen_ = CursesScreen::open(
            terminal_type.c_str(),
            keys_from_terminal ? KeysFromTerminal::yes : KeysFromTerminal::no, error_message);
        if (!platform->screen_) {
            return nullptr;  // the destructor puts back the modes
        }
        // The view keeps using the screen, which the platform owns alongside it, and draws from
        // the caller's cells.
        platform->view_ = std::make_unique<terminal::PacedView>(cells, *platform->screen_, clock);
    } else {
        platform->view_ = std::make_unique<RedirectedOutputView>(*platform->streams_);
    }
    // The break-checking setting is the terminal's signal keys: off for the run.
    terminal::TypedAhead typed_ahead;
    // Skipped only when both streams are redirected. With input from a file and output on the
    // terminal, raw_fd is 1, the screen's descriptor.
    if (keys_from_terminal || view_on_terminal) {
        // The keyboard's terminal, or else the screen's: no echo over it, no signal keys.
        const int raw_fd = keys_from_terminal ? STDIN_FILENO : STDOUT_FILENO;
        if (const int error = terminal::enter_raw_mode(raw_fd); error != 0) {
            error_message =
                std::string("cannot set the terminal's mode for the run: ") + std::strerror(error);
            return nullptr;  // the destructor puts back the modes
        }
        // Otherwise typed_ahead stays empty, as there is no keyboard to have typed on.
        if (keys_from_terminal) {
            typed_ahead = terminal::typed_ahead_at_raw_mode(STDIN_FILENO);
        }
    }
    // Comes after ncurses and raw mode have both made their changes, so the modes noted are those
    // of the run.
    terminal::note_running_modes();

    // Built even when input is redirected, with -1 in place of a descriptor to read; keys_ then
    // takes its bytes from streams_ instead. The wake descriptor belongs to the signal handling,
    // so the handlers must be installed by now.
    platform->keyboard_ = std::make_unique<terminal::TerminalKeyboard>(
        keys_from_terminal ? STDIN_FILENO : -1, linux_platform::wake_fd(),
        terminal::build_key_table(terminfo), clock, *platform->view_, typed_ahead);
    platform->clock_ = std::make_unique<linux_platform::LocalClock>(clock, *platform->view_);
    platform->process_ = std::make_unique<TerminalProcess>(*platform->view_, *platform->streams_);
    // Follows standard output alone, while the key source below follows standard input alone.
    if (view_on_terminal) {
        platform->output_ = std::make_unique<screen::ScreenSink>();
    } else {
        platform->output_ = std::make_unique<screen::StandardOutputSink>(*platform->streams_);
    }
    if (keys_from_terminal) {
        platform->keys_ =
            std::make_unique<keys::KeyboardKeySource>(*platform->keyboard_, *platform->view_);
    } else {
        platform->keys_ =
            std::make_unique<keys::RedirectedInputKeySource>(*platform->streams_, *platform->view_);
    }
    // A wait needs someone who sees the message and can press a key, so one redirected stream is
    // enough to give none.
    platform->final_wait_ = keys_from_terminal && view_on_terminal ? console::FinalWait::for_a_key
                                                                   : console::FinalWait::none;
    return platform;
}

screen::OutputSink& TerminalPlatform::output() {
    return *output_;
}
keys::KeySource& TerminalPlatform::keys() {
    return *keys_;
}
console::Clock& TerminalPlatform::clock() {
    return *clock_;
}
screen::ViewHooks& TerminalPlatform::view() {
    return *view_;
}
console::ProcessControl& TerminalPlatform::process() {
    return *process_;
}

}  // namespace curses
