// The file facts the alarm command's trust is judged by.
#include "platform/linux/linux_path_facts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace linux_platform {

// Answers questions about a path with stat, realpath and access, handing back 0 or the errno of
// the call that failed. The out-parameters are written on success only. Symbolic links are
// followed, so the owner and mode are those of the link's target.
int LinuxPathFacts::status(const std::string& path, alarm_command::FileFacts& facts) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return errno;
    }
    facts.owner = info.st_uid;
    facts.mode = info.st_mode;
    return 0;
}

int LinuxPathFacts::resolved(const std::string& path, std::string& real_path) {
    // Given a null buffer, realpath allocates the result, so it has to be freed once copied.
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return errno;
    }
    real_path = real;
    std::free(real);
    return 0;
}

int LinuxPathFacts::executable(const std::string& path) {
    // access judges by the real user and group ids, not the effective ones, in keeping with
    // run_user_id.
    return ::access(path.c_str(), X_OK) == 0 ? 0 : errno;
}

uid_t LinuxPathFacts::run_user_id() {
    return ::getuid();
}

LinuxPathFacts& linux_path_facts() {
    static LinuxPathFacts facts;
    return facts;
}

}  // namespace linux_platform
