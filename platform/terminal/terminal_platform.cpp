// The platform services on a Linux terminal.
#include "platform/terminal/terminal_platform.h"

#include <unistd.h>

#include <cstdlib>

#include "core/quoted_input.h"
#include "keys/keyboard_key_source.h"
#include "keys/redirected_input_key_source.h"
#include "platform/linux/local_clock.h"
#include "platform/linux/posix_streams.h"
#include "platform/linux/signal_events.h"
#include "platform/terminal/curses_screen.h"
#include "platform/terminal/frame_pacing.h"
#include "platform/terminal/key_table.h"
#include "platform/terminal/terminal_keyboard.h"
#include "platform/terminal/terminal_state.h"
#include "platform/terminal/terminfo_keys.h"
#include "screen/screen_sink.h"
#include "screen/standard_output_sink.h"

namespace console::terminal {

namespace {

// The view when standard output is not a terminal: nothing is drawn and nothing rings; what
// is shown is the output held back, written out when it has waited long enough, and at once
// where a screen would be drawn at once.
class RedirectedOutputView final : public ViewHooks {
  public:
    // Keeps only a reference, so the streams have to outlive the view.
    explicit RedirectedOutputView(StandardStreams& streams) : streams_(streams) {}
    void present_if_due() override { streams_.flush_output_if_due(); }
    void present_now() override { streams_.flush_output(); }
    void ring_bell() override {}

  private:
    StandardStreams& streams_;
};

// Both ways of ending the process go through put_back first, and so does put_back_terminal, which
// lets the run go on. Whichever comes first does the work; later calls find put_back_ set.
class TerminalProcess final : public ProcessControl {
  public:
    TerminalProcess(ViewHooks& view, StandardStreams& streams) : view_(view), streams_(streams) {}
    // std::exit does not unwind the stack, so destructors of local objects do not run; the
    // terminal has to be put back before it.
    [[noreturn]] void exit_process(int exit_code) override {
        put_back();
        std::exit(exit_code);
    }
    [[noreturn]] void end_by_signal(int signal_number) override {
        put_back();
        // With the handlers still installed, the raised signal could be caught by them again.
        // Removed, it takes its default action, and the parent process sees an end by that signal.
        platform::remove_signal_handlers();
        platform::raise_with_default_action(signal_number);
    }
    void report_error(std::string_view line) override {
        // The line and its newline go out in one write, past the output streams. A failure is
        // ignored, since there is nowhere left to report it.
        std::string text(line);
        text.push_back('\n');
        [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    }
    void put_back_terminal() override { put_back(); }

  private:
    // The last frame drawn, the terminal as found, the rest of the output written out; once.
    void put_back() {
        if (put_back_) {
            return;
        }
        // Set before the work, so that a call arriving here again from the drawing or the flush
        // returns at once.
        put_back_ = true;
        // The order matters: the last frame needs the terminal still in its running state, and
        // output still held back is written only after the terminal is as it was found.
        view_.present_now();
        restore_terminal();
        streams_.flush_output();
    }

    ViewHooks& view_;
    StandardStreams& streams_;
    bool put_back_ = false;
};

}  // namespace

// Also runs when start gives up and drops its half-built object. restore_terminal does its work
// once, so after put_back it does nothing here. The handlers go last: a signal taking its default
// action before the restore would leave the terminal in raw mode.
TerminalPlatform::~TerminalPlatform() {
    restore_terminal();
    platform::remove_signal_handlers();
}

// Returns nullptr with error_message set when the screen cannot be drawn. The parts are built in
// the order they depend on each other: streams, view, keyboard, and then those that hold
// references to them.
std::unique_ptr<TerminalPlatform> TerminalPlatform::start(CellBuffer& cells,
                                                          core::MonotonicClock& clock,
                                                          std::string& error_message) {
    std::unique_ptr<TerminalPlatform> platform(new TerminalPlatform());
    platform->streams_ = std::make_unique<platform::PosixStreams>(clock);
    // Input and output are judged separately. With input from a file and output on the terminal,
    // for example, the screen is drawn but the keys come from the file.
    const bool keys_from_terminal = platform->streams_->input_is_terminal();
    const bool view_on_terminal = platform->streams_->output_is_terminal();

    const char* terminal_type = std::getenv("TERM");
    // An empty TERM counts as not set.
    const bool type_known = terminal_type != nullptr && *terminal_type != '\0';
    TerminfoKeys terminfo;
    if (view_on_terminal) {
        if (!type_known) {
            error_message = "TERM is not set: the terminal type is needed to draw the screen";
            return nullptr;
        }
        // Every failure here returns before a mode is saved or a handler installed, so the
        // terminal has not been changed yet.
        switch (read_terminfo_keys(terminal_type, STDOUT_FILENO, terminfo)) {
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
        read_terminfo_keys(terminal_type, STDIN_FILENO, terminfo);
    }

    // Both modes are saved before CursesScreen::open and enter_raw_mode, which change them; saved
    // later, the restore would bring back a changed mode.
    if (keys_from_terminal) {
        save_terminal_mode(STDIN_FILENO);
    }
    if (view_on_terminal) {
        save_terminal_mode(STDOUT_FILENO);
    }
    // Before ncurses starts, so that it leaves these signals to us. A signal that ends the run
    // puts the terminal back first.
    platform::set_terminal_hooks({&restore_terminal, &suspend_terminal, &resume_terminal});
    // With keys from the terminal, SIGINT becomes a keystroke for the program to read. With
    // redirected input it ends the program instead.
    platform::install_signal_handlers(keys_from_terminal
                                          ? platform::InterruptMeaning::break_key
                                          : platform::InterruptMeaning::end_of_program);
    if (view_on_terminal) {
        platform->screen_ = CursesScreen::open(
            terminal_type, keys_from_terminal ? KeysFromTerminal::yes : KeysFromTerminal::no,
            error_message);
        if (!platform->screen_) {
            return nullptr;  // the destructor puts back the modes
        }
        platform->view_ = std::make_unique<PacedView>(cells, *platform->screen_, clock);
    } else {
        platform->view_ = std::make_unique<RedirectedOutputView>(*platform->streams_);
    }
    // The break-checking setting is the terminal's signal keys: off for the run.
    TypedAhead typed_ahead;
    // Raw mode is set after the screen is opened, so that modes set while opening it do not
    // replace these. The count follows at once, because bytes typed later came in under the new
    // modes and must not be treated as typed ahead.
    if (keys_from_terminal) {
        enter_raw_mode(STDIN_FILENO);
        typed_ahead = typed_ahead_at_raw_mode(STDIN_FILENO);
    } else if (view_on_terminal) {
        enter_raw_mode(STDOUT_FILENO);  // no echo over the screen, no signal keys
    }
    // Has to follow the last mode change: resume_terminal sets exactly what is noted here when the
    // run continues after a suspension.
    note_running_modes();

    // Made even when input is redirected, with -1 as its input, because the break key can still
    // reach it through the wake descriptor. typed_ahead is then still empty.
    platform->keyboard_ = std::make_unique<TerminalKeyboard>(
        keys_from_terminal ? STDIN_FILENO : -1, platform::wake_fd(), build_key_table(terminfo),
        clock, *platform->view_, typed_ahead);
    platform->clock_ = std::make_unique<platform::LocalClock>(clock, *platform->view_);
    platform->process_ = std::make_unique<TerminalProcess>(*platform->view_, *platform->streams_);
    if (view_on_terminal) {
        platform->output_ = std::make_unique<ScreenSink>();
    } else {
        platform->output_ = std::make_unique<StandardOutputSink>(*platform->streams_);
    }
    // The source reads either the keyboard or the redirected input, never a mixture of both.
    if (keys_from_terminal) {
        platform->keys_ =
            std::make_unique<KeyboardKeySource>(*platform->keyboard_, *platform->view_);
    } else {
        platform->keys_ =
            std::make_unique<RedirectedInputKeySource>(*platform->streams_, *platform->view_);
    }
    // Waits for a key only when both sides are the terminal; with either one redirected there is
    // no wait.
    platform->final_wait_ =
        keys_from_terminal && view_on_terminal ? FinalWait::for_a_key : FinalWait::none;
    return platform;
}

// This and the accessors below return parts owned by the platform, so the references end with it.
// start sets all of them before it returns an object.
OutputSink& TerminalPlatform::output() {
    return *output_;
}
KeySource& TerminalPlatform::keys() {
    return *keys_;
}
Clock& TerminalPlatform::clock() {
    return *clock_;
}
ViewHooks& TerminalPlatform::view() {
    return *view_;
}
ProcessControl& TerminalPlatform::process() {
    return *process_;
}

}  // namespace console::terminal
