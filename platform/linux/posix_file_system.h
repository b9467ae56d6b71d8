// The record's files on the real file system.
#pragma once

#include "files/file_system.h"

namespace linux_platform {

// The real file system. Stateless; lives for the whole program.
files::FileSystem& posix_file_system();

}  // namespace linux_platform
