// How every file of the record is opened, safe from links and FIFOs planted in its folder.
#include "files/safe_open.h"

#include <cerrno>

namespace files {

namespace {

// A name taken by chance (or planted) is tried again with another number this many times.
constexpr int temporary_name_tries = 8;

}  // namespace

int write_fully(FileSystem& files, int fd, std::string_view bytes, std::size_t& done) {
    done = 0;
    while (done < bytes.size()) {
        std::size_t written = 0;
        const int error = files.write(fd, bytes.data() + done, bytes.size() - done, written);
        if (error == EINTR) {
            continue;
        }
        if (error != 0) {
            return error;
        }
        if (written == 0) {
            return EIO;  // no progress and no reason: do not spin
        }
        done += written;
    }
    return 0;
}

void temporary_name_beside(std::string_view target, std::uint64_t number, std::string& name) {
    const std::size_t slash = target.rfind('/');
    const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
    static constexpr char hex_digits[] = "0123456789abcdef";
    name.assign(target.substr(0, name_start));
    name.append(".").append(target.substr(name_start)).append(".");
    for (int shift = 60; shift >= 0; shift -= 4) {
        name.push_back(hex_digits[(number >> shift) & 0xF]);
    }
    name.append(".tmp");
}

int create_temporary_beside(FileSystem& files, std::string_view target, TemporaryFile& file) {
    int error = EEXIST;
    for (int attempt = 0; attempt < temporary_name_tries && error == EEXIST; ++attempt) {
        temporary_name_beside(target, files.random_number(), file.path);
        error = files.open(file.path.c_str(), OpenMode::create_new, record_file_mode, file.fd);
    }
    if (error != 0) {
        file.fd = -1;
        return error;
    }
    // The umask cuts the mode given at open: set it outright on the file itself.
    if (const int mode_error = files.chmod(file.fd, record_file_mode); mode_error != 0) {
        files.close(file.fd);
        files.unlink(file.path.c_str());
        file.fd = -1;
        return mode_error;
    }
    return 0;
}

int replace_whole(FileSystem& files, const std::string& target, std::string_view text,
                  TemporaryFile& file) {
    if (const int error = create_temporary_beside(files, target, file); error != 0) {
        return error;
    }
    std::size_t written = 0;
    int error = write_fully(files, file.fd, text, written);
    if (error == 0) {
        error = files.fsync(file.fd);
    }
    const int close_error = files.close(file.fd);
    if (error == 0) {
        error = close_error;
    }
    if (error == 0) {
        error = files.rename(file.path.c_str(), target.c_str());
    }
    if (error != 0) {
        files.unlink(file.path.c_str());
    }
    return error;
}

int open_to_append(FileSystem& files, const std::string& path, int& fd, FileStatus& status) {
    int opened = -1;
    if (const int error =
            files.open(path.c_str(), OpenMode::append_existing_or_new, record_file_mode, opened);
        error != 0) {
        return error;
    }
    if (const int error = files.status(opened, status); error != 0) {
        files.close(opened);
        return error;
    }
    if (status.kind == FileKind::fifo) {
        // Opened to read as well, a FIFO would take rows that nothing reads until it fills;
        // opened to write only, one without a reader is refused at once.
        files.close(opened);
        if (const int error =
                files.open(path.c_str(), OpenMode::append_existing, record_file_mode, opened);
            error != 0) {
            return error;
        }
        if (const int error = files.status(opened, status); error != 0) {
            files.close(opened);
            return error;
        }
    }
    fd = opened;
    return 0;
}

int take_lock_file(FileSystem& files, const std::string& path, int& fd) {
    int opened = -1;
    if (const int error =
            files.open(path.c_str(), OpenMode::lock_existing_or_new, record_file_mode, opened);
        error != 0) {
        return error;
    }
    FileStatus status;
    int error = files.status(opened, status);
    if (error == 0 && !status.regular()) {
        error = EINVAL;
    }
    if (error == 0) {
        error = files.lock(opened);
    }
    if (error != 0) {
        files.close(opened);
        return error;
    }
    fd = opened;
    return 0;
}

}  // namespace files
