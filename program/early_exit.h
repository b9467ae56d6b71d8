// What start-up hands main when the program does not run: the text to print, the stream it
// goes to, and the exit code.
#pragma once

#include <string>

namespace program {

struct EarlyExit {
    enum class Stream { standard_output, standard_error };
    int exit_code = 0;
    Stream stream = Stream::standard_error;
    std::string text;  // printed as it is, its line ends included
};

// Prints the text on its stream and gives back the exit code, for main to return.
int print_early_exit(const EarlyExit& early_exit);

}  // namespace program
