// The system's text for an errno value.
#include "board/errno_text.h"

#include <cstring>

namespace board {

void append_errno_text(std::string& text, int error) {
    if (const char* description = strerrordesc_np(error)) {
        text.append(description);
        return;
    }
    text.append("error ").append(std::to_string(error));
}

std::string errno_text(int error) {
    std::string text;
    append_errno_text(text, error);
    return text;
}

}  // namespace board
