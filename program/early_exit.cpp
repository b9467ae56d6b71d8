// Printing what start-up hands back when the program does not run.
#include "program/early_exit.h"

#include <cerrno>
#include <cstring>

#include "core/exit_codes.h"

namespace program {

int print_early_exit(const EarlyExit& early_exit, std::FILE* standard_output,
                     std::FILE* standard_error) {
    if (early_exit.stream == EarlyExit::Stream::standard_error) {
        std::fwrite(early_exit.text.data(), 1, early_exit.text.size(), standard_error);
        std::fflush(standard_error);
        return early_exit.exit_code;
    }
    errno = 0;
    const bool written = std::fwrite(early_exit.text.data(), 1, early_exit.text.size(),
                                     standard_output) == early_exit.text.size();
    const bool flushed = written && std::fflush(standard_output) == 0;
    int error = errno;
    // Closing reports what a write that the system accepted could still not store.
    const bool closed = std::fclose(standard_output) == 0;
    if (written && flushed && closed) {
        return early_exit.exit_code;
    }
    if (flushed) {
        error = errno;
    }
    std::fprintf(standard_error, "%s: cannot write to standard output: %s\n",
                 early_exit.program_name.c_str(),
                 error != 0 ? std::strerror(error) : "write failed");
    std::fflush(standard_error);
    return core::exit_code::failure;
}

}  // namespace program
