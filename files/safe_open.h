// How every file of the record is opened, so that another user who can write in its folder
// cannot redirect it through a planted link, hold it on a FIFO, or have it empty and take over
// a file of theirs: a file replaced whole is written under a new name of its own beside it and
// renamed over it; a file appended to is opened without following a link and without waiting.
#pragma once

#include <string>
#include <string_view>

#include "files/file_system.h"

namespace files {

// The mode of every file the record makes: the collector and the lab may run as other users.
inline constexpr mode_t record_file_mode = 0644;

// A new, empty file beside another, under a name no other file has had.
struct TemporaryFile {
    int fd = -1;
    std::string path;
};

// Writes all of bytes to fd, taking partial writes and EINTR as they come; done is how many
// bytes went out, all of them when it returns 0.
int write_fully(FileSystem& files, int fd, std::string_view bytes, std::size_t& done);

// ".NAME.HEX.tmp" in target's folder, HEX a random number: hidden, and not ending in the
// target's own suffix, so that a collector that reads "*.prom" passes it by.
// Written into name, whose room is used again.
void temporary_name_beside(std::string_view target, std::uint64_t number, std::string& name);

// Creates a temporary file beside target (O_CREAT|O_EXCL|O_NOFOLLOW: nothing already at the
// name, a link or a FIFO included, is ever opened; a name taken is tried again with another
// number) and sets its mode to record_file_mode on the descriptor, whatever the umask.
int create_temporary_beside(FileSystem& files, std::string_view target, TemporaryFile& file);

// text as the whole of the file at target: written to a temporary file beside it, synced, and
// renamed over target, so that a reader sees the old file or the new one, never a part, and a
// link at target is replaced, never followed. The temporary file is removed on a failure.
// temporary holds the temporary file's name meanwhile; kept by the caller, its room is used
// again, so that a writer replacing a file every pass does not allocate.
int replace_whole(FileSystem& files, const std::string& target, std::string_view text,
                  TemporaryFile& temporary);

// Opens path to append to (created, mode record_file_mode, when missing): never through a link
// (ELOOP), never waiting. A regular file and a device are opened to read and write; a FIFO to
// write only, and one that nothing reads is refused at once (ENXIO). status is the file's.
int open_to_append(FileSystem& files, const std::string& path, int& fd, FileStatus& status);

// Opens (creating, never emptying) the lock file at path without following a link and takes
// its exclusive lock without waiting: EWOULDBLOCK while another holds it, EINVAL when
// something other than a regular file is there. The lock lasts as long as fd stays open.
int take_lock_file(FileSystem& files, const std::string& path, int& fd);

}  // namespace files
