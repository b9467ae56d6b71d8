// The output sink on redirected standard output.
#include "screen/standard_output_sink.h"

#include <cstddef>

namespace screen {

void StandardOutputSink::put_flowing(TextScreen& screen, std::string_view text) {
    while (!text.empty()) {
        if (column_ > screen_columns) {
            line_end(screen);
        }
        // As many as fit before column 81, in one write.
        const auto room = static_cast<std::size_t>(after_last_column - column_);
        const std::string_view run = text.substr(0, room);
        streams_.write_output(run);
        column_ += static_cast<int>(run.size());
        text.remove_prefix(run.size());
    }
}

void StandardOutputSink::line_end(TextScreen&) {
    streams_.write_output("\r\n");
    column_ = 1;
}

}  // namespace screen
