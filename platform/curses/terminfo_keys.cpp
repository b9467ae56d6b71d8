// Reads the key capabilities from a terminfo entry.
#include "platform/curses/terminfo_keys.h"

#include "platform/curses/ncurses.h"
// After ncurses.h, which names curses.h's struct screen apart.
#include <term.h>

namespace curses {

TerminfoStatus read_terminfo_keys(const char* terminal_type, int fd, terminal::TerminfoKeys& keys) {
    int status = 0;
    if (setupterm(terminal_type, fd, &status) != OK) {
        return status == -1 ? TerminfoStatus::no_database : TerminfoStatus::unknown_type;
    }
    for (const std::string& name : terminal::key_capability_names()) {
        const char* value = tigetstr(name.c_str());
        // tigetstr gives (char*)-1 for a name that is not a string capability.
        if (value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0') {
            keys.emplace_back(name, value);
        }
    }
    const char* cup_string = tigetstr("cup");
    const bool can_address_cursor =
        cup_string != nullptr && cup_string != reinterpret_cast<const char*>(-1);
    del_curterm(cur_term);  // newterm makes its own
    return can_address_cursor ? TerminfoStatus::found : TerminfoStatus::cannot_address_cursor;
}

}  // namespace curses
