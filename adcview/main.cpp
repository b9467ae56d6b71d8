// adcview, the ADC viewer: asks for the board's base address (unless --address gives it), then
// shows channels 0 to 3 and the digital input until Esc is pressed.
#include "adcview/address_entry.h"
#include "adcview/display_pass.h"
#include "adcview/viewer_options.h"
#include "board/handshake.h"
#include "core/exit_codes.h"
#include "core/monotonic_clock.h"
#include "core/orderly_end.h"
#include "entry/line_editor.h"
#include "physics/installation.h"
#include "platform/curses/curses_terminal_factory.h"
#include "platform/linux/linux_comedi_layer.h"
#include "platform/linux/linux_iio_layer.h"
#include "platform/linux/linux_system_calls.h"
#include "program/board_address.h"
#include "program/notice_row.h"
#include "program/program_run.h"
#include "screen/screen_writer.h"

int main(int argc, char** argv) {
    // Every address the viewer accepts uses three of the ports 768 to 798 (the status port below
    // the lowest base, the high byte's above the highest); an address given on the command line
    // asks for its three only.
    constexpr board::PortRange ports_the_viewer_may_use{physics::lowest_base_port - 1,
                                                        physics::highest_base_port + 1};
    static_assert(ports_the_viewer_may_use.first_port == 768 &&
                  ports_the_viewer_may_use.last_port == 798);
    linux_platform::LinuxSystemCalls system_calls;
    curses::CursesTerminalFactory terminal_factory(system_calls);
    adcview::ViewerOptions options;
    core::SteadyClock monotonic_clock;
    linux_platform::LinuxComediLayer comedi_layer;
    linux_platform::LinuxIioLayer iio_layer;
    program::StartupPlatform platform{system_calls, terminal_factory, monotonic_clock};
    platform.comedi_layer = &comedi_layer;
    platform.iio_layer = &iio_layer;
    program::StartResult started = program::start_program(
        "adcview", program::arguments_after_name(argc, argv),
        adcview::viewer_program_options(options), ports_the_viewer_may_use, platform);
    if (!started.run) {
        return program::print_early_exit(started.early_exit);
    }
    program::ProgramRun& run = *started.run;
    screen::ScreenWriter& screen = run.screen();

    float base_address = 0.0f;
    if (options.base_address) {
        base_address = *options.base_address;
    } else {
        screen.clear_screen();
        entry::LineEditor editor(screen, run.keys(), run.end());
        base_address = adcview::enter_base_address(screen, editor);
    }
    // The status port's address is held as a real of its own; board_ports derives each port
    // from its own real.
    const board::BoardPorts ports = program::board_ports(base_address);
    run.board().narrow_to(ports);

    screen.clear_screen();
    screen.set_cursor(24, 30);
    screen.write_text("Press Esc to exit", screen::item_end::line_end);

    // On a comedi or IIO board, channels 0 to 3 are analogue inputs 0 to 3.
    board::Handshake handshake(run.board().bus(), ports, monotonic_clock, core::end_pending,
                               run.board().sample_source(), board::AnalogueInputMap{1});
    program::NoticeRow notice(screen.screen_shown());
    for (;;) {
        adcview::display_pass(handshake, screen, notice);
        if (run.poll_key() == keys::KeyText::ordinary(27)) {
            run.end().end_program(core::exit_code::normal);
        }
    }
}
