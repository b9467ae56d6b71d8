// Lines on standard error for a run without a terminal: when standard error is the systemd
// journal, each line starts with its priority ("<4>" a warning), so the journal files it at
// the right level; a line that cannot be written (a hung-up terminal, a reader gone) is dropped
// without ending the run.
#pragma once

#include <sys/types.h>

#include <string_view>

namespace linux_platform {

// The sd-daemon priorities the lines carry.
enum class LinePriority { error = 3, warning = 4, info = 6 };

// Whether JOURNAL_STREAM's value ("DEVICE:INODE", both decimal) names the file with device
// and inode.
bool journal_stream_names(std::string_view value, dev_t device, ino_t inode);

// Whether descriptor fd is the stream that JOURNAL_STREAM names: the journal takes it.
bool is_journal_stream(int fd);

class StandardErrorLines {
  public:
    // journal: whether standard error is the journal (is_journal_stream(2), found once at start).
    explicit StandardErrorLines(bool journal, int fd = 2) : journal_(journal), fd_(fd) {}

    // line and a line end, in one write; with the priority first when the journal takes it. A
    // broken pipe here neither raises SIGPIPE nor ends the run.
    void write(std::string_view line, LinePriority priority) const;

  private:
    bool journal_;
    int fd_;
};

}  // namespace linux_platform
