// How every screen write finishes.
#pragma once

namespace screen {

// none: nothing more is written; next_zone: on to the next 14-column zone; line_end: a line end.
enum class item_end { none, next_zone, line_end };

}  // namespace screen
