// What a headless run writes of each pass on standard output.
#include "tcmon/pass_lines.h"

#include "record/json_record.h"

namespace tcmon {

void PassLines::write(const record::PassRecord& pass) {
    if (form_ == record::PassOutput::json) {
        record::format_json_line(pass, labels_, json_line_);
        output_.write_output(json_line_);
    } else {
        if (!header_written_) {
            header_written_ = true;
            output_.write_output(record::csv_header(pass.module_count));
            output_.write_output("\n");
        }
        record::format_csv_row(pass, row_);
        output_.write_output(row_.view());
    }
    output_.flush_output();
}

}  // namespace tcmon
