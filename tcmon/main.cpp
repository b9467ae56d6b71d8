// tcmon, the thermocouple monitor: a live table of temperatures until any key is pressed, or
// without a screen, pass after pass, until a signal ends it.
#include "core/monotonic_clock.h"
#include "platform/curses/curses_terminal_factory.h"
#include "platform/linux/linux_comedi_layer.h"
#include "platform/linux/linux_iio_layer.h"
#include "platform/linux/linux_system_calls.h"
#include "platform/linux/posix_file_system.h"
#include "platform/linux/systemd_notifier.h"
#include "program/program_run.h"
#include "tcmon/headless_session.h"
#include "tcmon/run_assembly.h"

int main(int argc, char** argv) {
    // Built before the two factories that take it and, as locals go in reverse order, destroyed
    // after them; the headless factory keeps a reference to it.
    linux_platform::LinuxSystemCalls system_calls;
    curses::CursesTerminalFactory terminal_factory(system_calls);
    tcmon::HeadlessSessionFactory headless_factory(system_calls);
    core::SteadyClock monotonic_clock;
    linux_platform::LinuxComediLayer comedi_layer;
    linux_platform::LinuxIioLayer iio_layer;
    // The environment is read here, before run_monitor starts.
    linux_platform::SystemdNotifier service(linux_platform::notify_settings_from_environment());
    // The values are matched by position, so this order must follow MonitorPlatform's.
    tcmon::MonitorPlatform platform{system_calls,
                                    terminal_factory,
                                    headless_factory,
                                    monotonic_clock,
                                    comedi_layer,
                                    iio_layer,
                                    linux_platform::posix_file_system(),
                                    service};
    // What run_monitor returns is the process's exit status; the objects above live until it has
    // returned.
    return tcmon::run_monitor(program::arguments_after_name(argc, argv), platform);
}
