// Runs a command as another user and group, with no supplementary groups, as an ordinary
// user's login would: run_as UID GID PROGRAM [ARGUMENT...]. For the test machine, whose
// busybox cannot change the user ids.
#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: run_as UID GID PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const auto uid = static_cast<uid_t>(std::strtoul(argv[1], nullptr, 10));
    const auto gid = static_cast<gid_t>(std::strtoul(argv[2], nullptr, 10));
    if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 ||
        setresuid(uid, uid, uid) != 0) {
        std::perror("run_as");
        return 1;
    }
    execv(argv[3], argv + 3);
    std::perror("run_as: exec");
    return 127;
}
