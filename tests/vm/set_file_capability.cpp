// Grants a file capabilities in its permitted set with the effective bit, as
// "setcap CAPS+ep FILE" does: set_file_capability FILE CAP_NUMBER... (CAP_SYS_RAWIO is 17,
// CAP_DAC_OVERRIDE 1). For the test machine, where no setcap is installed.
#include <linux/capability.h>
#include <sys/xattr.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: set_file_capability FILE CAP_NUMBER...\n");
        return 2;
    }
    vfs_cap_data data{};
    std::uint64_t permitted = 0;
    for (int i = 2; i < argc; ++i) {
        permitted |= std::uint64_t{1} << std::strtoul(argv[i], nullptr, 10);
    }
    // The kernel reads the attribute as little-endian 32-bit words.
    data.magic_etc = VFS_CAP_REVISION_2 | VFS_CAP_FLAGS_EFFECTIVE;
    data.data[0].permitted = static_cast<std::uint32_t>(permitted);
    data.data[1].permitted = static_cast<std::uint32_t>(permitted >> 32);
    if (setxattr(argv[1], "security.capability", &data, XATTR_CAPS_SZ_2, 0) != 0) {
        std::perror("set_file_capability");
        return 1;
    }
    return 0;
}
