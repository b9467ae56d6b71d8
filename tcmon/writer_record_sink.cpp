// The record of each pass handed to the record writer, stamped with the real time of its end.
#include "tcmon/writer_record_sink.h"

#include <chrono>

namespace tcmon {

std::int64_t unix_time_now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void WriterRecordSink::take_pass(record::PassRecord& pass) {
    pass.end_unix_ms = now_ms_();
    pass.passes_total = ++passes_;
    if (writer_ != nullptr) {
        writer_->submit(pass);  // a full queue loses the row, which the status then shows
    }
    if (lines_ != nullptr) {
        lines_->write(pass);
    }
}

}  // namespace tcmon
