// The exit status of every way the programs end, for the process end, start-up and the mains.
#pragma once

namespace core::exit_code {

inline constexpr int normal = 0;            // the program's own end, the end of redirected input
inline constexpr int failure = 1;           // start-up, an error stop, a failed write of output
inline constexpr int bad_command_line = 2;  // a bad option or board, before anything is touched
// A counted or headless run in which the board did not answer a reading; a failure outranks it.
inline constexpr int reading_failed = 3;
inline constexpr int break_stop = 130;  // "*Break*", as an interrupted program ends in a shell

// An end by signal N shows as signal_base + N, as the shell shows it; by_signal gives it when the
// signal, raised again, could not end the process.
inline constexpr int signal_base = 128;
constexpr int by_signal(int signal_number) {
    return signal_base + signal_number;
}

}  // namespace core::exit_code
