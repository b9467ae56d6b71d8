// What start-up hands main when the program does not run: the text to print, the stream it
// goes to, and the exit code.
#pragma once

#include <cstdio>
#include <string>

namespace program {

struct EarlyExit {
    enum class Stream { standard_output, standard_error };
    int exit_code = 0;
    Stream stream = Stream::standard_error;
    std::string text;          // printed as it is, its line ends included
    std::string program_name;  // for the message when standard output cannot take the text
};

// Prints the text on its stream and gives back the exit code, for main to return. Text for
// standard output is written, flushed and the stream closed; should any of these fail, one line
// on standard error says so and the code is 1 (a --help piped to a full disk is no success).
// A text for standard error that cannot be written has nowhere left to be reported.
int print_early_exit(const EarlyExit& early_exit, std::FILE* standard_output = stdout,
                     std::FILE* standard_error = stderr);

}  // namespace program
