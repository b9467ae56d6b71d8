// The set-up file: a TOML file that names, types, corrects and limits the thermocouples and
// holds the monitor-wide settings. Every key it may hold is known; anything else is refused by
// name, so that a typo never passes silently.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/file_system.h"
#include "setup/thermocouple_setup.h"

namespace setup {

// The file read, or (when setup is empty) the one line that says why it is refused: where in
// the file ("PATH:LINE:COLUMN: ...") for anything in it, and its path for the file itself.
struct SetupReading {
    std::optional<SetupFile> setup;
    std::string refusal;
};

// A file larger than this is no set-up file.
inline constexpr std::size_t largest_setup_file_bytes = 1 << 20;

// Reads text, the file at path. Top-level keys: conversion ("table" or "its90"), log and
// metrics (absolute paths), name (the metrics' monitor name), headless (a boolean), output
// ("csv" or "json"), count (1 to 10^9); and tables [thermocouple."M.N"] (module M 0 or 1,
// thermocouple N 1 to 6) with name, type, offset_c, gain, low_c, high_c and deadband_c. A
// number may be written as an integer or with a point.
SetupReading parse_setup_text(std::string_view text, std::string_view path);

// Reads the file at path through files (as the user the run goes on as, whom a refusal to open
// it names when user_name is given): a regular file of at most largest_setup_file_bytes, then
// parse_setup_text. opened_status, when given, is set to the opened file's own status (fstat),
// for the trust an alarm command needs of the file that names it.
SetupReading read_setup_file(files::FileSystem& files, const std::string& path,
                             std::string_view user_name = {},
                             files::FileStatus* opened_status = nullptr);

}  // namespace setup
