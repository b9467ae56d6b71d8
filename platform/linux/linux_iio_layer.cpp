// The IIO layer on Linux: sysfs folders and attributes, and bounded reads of the raw ones.
#include "platform/linux/linux_iio_layer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/linux/bounded_reads.h"

namespace linux_platform {

namespace {

// An attribute is at most a page of text; a raw value a few characters.
constexpr std::size_t attribute_bytes = 4096;

// A name that stays in its folder: no slash, not "." or "..".
bool is_plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The plain names of an open folder's entries, in place of what names held; closes folder.
void plain_names_in(DIR* folder, std::vector<std::string>& names) {
    names.clear();
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name(entry->d_name);
        if (is_plain_name(name)) {
            names.push_back(name);
        }
    }
    ::closedir(folder);
}

// The canonical form of path, or empty.
std::string canonical(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return {};
    }
    std::string text(resolved);
    std::free(resolved);
    return text;
}

// A regular file in the folder that the invoking user may read, opened for reading without
// following a link (O_NONBLOCK: a FIFO planted there would not hold the open). The open comes
// before the privilege drop; the check with the real ids (no flags: the kernel's own) keeps a
// capability the binary may carry from reading what its user could not.
int open_attribute(int folder, const std::string& attribute, int& fd) {
    if (!is_plain_name(attribute)) {
        return ENOENT;
    }
    if (::faccessat(folder, attribute.c_str(), R_OK, 0) != 0) {
        return errno;
    }
    fd = ::openat(folder, attribute.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        fd = -1;
        return EINVAL;
    }
    return 0;
}

class LinuxIioDevice final : public board::IioDevice {
  public:
    explicit LinuxIioDevice(int folder) : folder_(folder) {}
    ~LinuxIioDevice() override { ::close(folder_); }
    LinuxIioDevice(const LinuxIioDevice&) = delete;
    LinuxIioDevice& operator=(const LinuxIioDevice&) = delete;

    int attribute_names(std::vector<std::string>& names) override {
        const int fd = ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return errno;
        }
        DIR* folder = ::fdopendir(fd);
        if (folder == nullptr) {
            const int error = errno;
            ::close(fd);
            return error;
        }
        plain_names_in(folder, names);
        return 0;
    }

    int read_attribute(const std::string& attribute, std::string& text) override {
        int fd = -1;
        if (const int error = open_attribute(folder_, attribute, fd); error != 0) {
            return error;
        }
        text.assign(attribute_bytes, '\0');
        ssize_t got = 0;
        do {
            got = ::pread(fd, text.data(), text.size(), 0);
        } while (got < 0 && errno == EINTR);
        const int error = got < 0 ? errno : 0;
        ::close(fd);
        if (error != 0) {
            text.clear();
            return error;
        }
        text.resize(static_cast<std::size_t>(got));
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        return 0;
    }

    int open_sample_file(const std::string& attribute, int& sample_file) override {
        int fd = -1;
        if (const int error = open_attribute(folder_, attribute, fd); error != 0) {
            return error;
        }
        sample_file = reads_.add_file(fd);
        return 0;
    }

    int read_samples(int sample_file, std::span<std::int64_t> samples) override {
        return reads_.read(sample_file, samples);
    }

  private:
    int folder_;
    BoundedReads reads_{std::chrono::milliseconds(board::iio_sample_timeout_ms)};
};

}  // namespace

LinuxIioLayer::LinuxIioLayer(std::string sysfs_root) : sysfs_root_(std::move(sysfs_root)) {}

int LinuxIioLayer::device_names(std::vector<std::string>& names) {
    const std::string folder_path = sysfs_root_ + "/bus/iio/devices";
    DIR* folder = ::opendir(folder_path.c_str());
    if (folder == nullptr) {
        return errno;
    }
    plain_names_in(folder, names);
    return 0;
}

int LinuxIioLayer::open_device(const std::string& name, std::unique_ptr<board::IioDevice>& device) {
    if (!is_plain_name(name)) {
        return ENOENT;
    }
    // The entry is the kernel's link into its device tree; it may lead nowhere else.
    const std::string entry = canonical(sysfs_root_ + "/bus/iio/devices/" + name);
    const std::string device_tree = canonical(sysfs_root_ + "/devices");
    if (entry.empty()) {
        return ENOENT;
    }
    if (device_tree.empty() || !entry.starts_with(device_tree + "/")) {
        return ELOOP;
    }
    const int folder = ::open(entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return errno;
    }
    device = std::make_unique<LinuxIioDevice>(folder);
    return 0;
}

}  // namespace linux_platform
