// The record's files on the real file system.
#pragma once

#include "record/file_system.h"

namespace platform {

// The real file system. Stateless; lives for the whole program.
record::FileSystem& posix_file_system();

}  // namespace platform
