// Printing what start-up hands back when the program does not run.
#include "program/early_exit.h"

#include <cstdio>

namespace program {

int print_early_exit(const EarlyExit& early_exit) {
    std::FILE* stream = early_exit.stream == EarlyExit::Stream::standard_output ? stdout : stderr;
    std::fwrite(early_exit.text.data(), 1, early_exit.text.size(), stream);
    std::fflush(stream);
    return early_exit.exit_code;
}

}  // namespace program
