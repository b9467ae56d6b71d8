// Terminfo string capabilities turned into the bytes to send, padding carried out.
#include "platform/curses/capability_bytes.h"

#include "platform/curses/ncurses.h"
// After ncurses.h, which names curses.h's struct screen apart.
#include <term.h>

namespace curses {

namespace {

// tputs hands its bytes to a function of one byte; this is where they go.
std::string* expansion_target = nullptr;

int append_to_expansion(int byte) {
    expansion_target->push_back(static_cast<char>(byte));
    return byte;
}

}  // namespace

std::string raw_capability(const char* name) {
    const char* value = tigetstr(name);
    // tigetstr gives (char*)-1 for a name that is not a string capability.
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
        return {};
    }
    return value;
}

std::string expanded(const std::string& capability_text) {
    std::string bytes;
    if (capability_text.empty()) {
        return bytes;
    }
    expansion_target = &bytes;
    tputs(capability_text.c_str(), 1, append_to_expansion);
    expansion_target = nullptr;
    return bytes;
}

std::string capability(const char* name) {
    return expanded(raw_capability(name));
}

std::string with_parameters(const std::string& format, int first, int second) {
    if (format.empty()) {
        return {};
    }
    const char* text = tiparm(format.c_str(), first, second);
    return text != nullptr ? expanded(text) : std::string();
}

}  // namespace curses
