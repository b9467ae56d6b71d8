// What a headless run writes of each pass on standard output: the log's CSV (its header first)
// or JSON Lines, each pass flushed at once.
#pragma once

#include <string>

#include "record/csv_record.h"
#include "record/pass_output.h"
#include "record/pass_record.h"
#include "screen/standard_output.h"

namespace tcmon {

class PassLines {
  public:
    // form is csv or json; output outlives this.
    PassLines(record::PassOutput form, const record::RecordLabels& labels,
              screen::StandardOutput& output)
        : form_(form), labels_(labels), output_(output) {}

    // The pass as its line, written out now. A write that fails asks for the end of the run, as
    // for any redirected output.
    void write(const record::PassRecord& pass);
    // The labels of the passes from now on (a reload); their texts must outlive their use.
    void set_labels(const record::RecordLabels& labels) { labels_ = labels; }

  private:
    record::PassOutput form_;
    record::RecordLabels labels_;
    screen::StandardOutput& output_;
    bool header_written_ = false;
    record::CsvRow row_;
    std::string json_line_;
};

}  // namespace tcmon
