// Which of an analogue input's ranges the comedi board reads it in.
#include "board/comedi_range_choice.h"

namespace board {

// Goes through the table once with two candidates, the narrowest range that holds the converter's
// span and the widest of all in volts, both kept as indices into the full table.
std::optional<int> choose_range(std::span<const ComediRange> ranges) {
    std::optional<int> holding;
    std::optional<int> widest;
    for (int index = 0; index < static_cast<int>(ranges.size()); ++index) {
        const ComediRange& range = ranges[static_cast<std::size_t>(index)];
        if (!range.in_volts) {
            continue;
        }
        const double width_v = range.max_v - range.min_v;
        auto width_of = [&ranges](int chosen) {
            const ComediRange& r = ranges[static_cast<std::size_t>(chosen)];
            return r.max_v - r.min_v;
        };
        if (range.min_v <= converter_span_min_v && range.max_v >= converter_span_max_v &&
            (!holding || width_v < width_of(*holding))) {
            holding = index;
        }
        // The strict comparison, here and above, keeps the earlier of two equal widths.
        if (!widest || width_v > width_of(*widest)) {
            widest = index;
        }
    }
    return holding ? holding : widest;
}

}  // namespace board
