// The process-wide error stop hook.
#include "core/error_stop.h"

#include <unistd.h>

#include <cstdlib>

namespace core {

namespace {
ErrorStopHandler* error_stop_handler = nullptr;
}

ErrorPlace place_of(const std::source_location& location) {
    // FNV-1a over the file's base name, so the place does not depend on the build directory.
    std::string_view file = location.file_name();
    if (auto slash = file.rfind('/'); slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    std::uint32_t hash = 2166136261u;
    for (char c : file) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return {static_cast<std::uint16_t>(hash ^ (hash >> 16)),
            static_cast<std::uint16_t>(location.line())};
}

void install_error_stop(ErrorStopHandler* handler) {
    error_stop_handler = handler;
}

ErrorStopHandler* installed_error_stop() {
    return error_stop_handler;
}

void stop_on_error(std::string_view message, std::source_location location) {
    if (error_stop_handler != nullptr) {
        error_stop_handler->stop_on_error(message, place_of(location));
    }
    [[maybe_unused]] auto written = ::write(2, message.data(), message.size());
    written = ::write(2, "\n", 1);
    std::abort();
}

}  // namespace core
