// The record of each pass handed to the record writer and standard output.
#include "tcmon/writer_record_sink.h"

namespace tcmon {

void WriterRecordSink::take_pass(record::PassRecord& pass) {
    pass.passes_total = ++passes_;
    if (writer_ != nullptr) {
        writer_->submit(pass);  // a full queue loses the row, which the status then shows
    }
    if (lines_ != nullptr) {
        lines_->write(pass);
    }
}

}  // namespace tcmon
