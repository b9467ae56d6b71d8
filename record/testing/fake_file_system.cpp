// A fake of the record's file-system seam: files in memory, failures and slow calls on cue,
// and a record of what was asked.
#include "record/testing/fake_file_system.h"

#include <cerrno>

namespace record::testing {

// Each operation runs under one mutex on files held in memory. The calls that take cues log
// themselves, pop one cue, wake the waiters, then return the error or carry on; an empty queue
// counts as success. A descriptor maps to an inode, not a path, so its file is looked for among
// the paths first and then among those kept apart after a rename or removal. The private helpers
// take no lock and rely on the caller holding it.
int FakeFileSystem::next_cue(std::deque<int>& cues) {
    if (cues.empty()) {
        return 0;
    }
    const int cue = cues.front();
    cues.pop_front();
    return cue;
}

void FakeFileSystem::answered() {
    // Often called before the files change, but with the mutex held: a waiter cannot test its
    // condition until the call lets go, so it sees the finished result.
    changed_.notify_all();
}

ino_t FakeFileSystem::inode_of(FakeFile& file) {
    if (file.inode == 0) {
        file.inode = next_inode_++;
    }
    return file.inode;
}

FakeFile& FakeFileSystem::file_of(int fd) {
    // at() throws for a descriptor that is not open, so a use after close does not pass unnoticed.
    const ino_t inode = open_files_.at(fd);
    for (auto& [path, file] : files) {
        if (inode_of(file) == inode) {
            return file;
        }
    }
    return detached_[inode];
}

void FakeFileSystem::keep_if_open(const FakeFile& file) {
    // A file whose inode is still 0 matches nothing, since open records descriptors only through
    // inode_of.
    for (const auto& [fd, inode] : open_files_) {
        if (inode == file.inode) {
            detached_[inode] = file;
            return;
        }
    }
}

int FakeFileSystem::open(const char* path, OpenMode mode, mode_t mode_bits, int& fd) {
    std::lock_guard lock(mutex_);
    calls.push_back("open(" + std::string(path) + ")");
    ++open_count;
    const int error = next_cue(open_cues);
    answered();
    if (error != 0) {
        return error;
    }
    // An existing file keeps its mode bits and, unless the mode is replace_new, its content. A
    // cued failure has returned by now, so it creates no file and leaves fd unset.
    auto [file, created] = files.try_emplace(path);
    if (created) {
        file->second.mode_bits = mode_bits;
    }
    if (mode == OpenMode::replace_new) {
        file->second.content.clear();
    }
    fd = next_fd_++;
    open_files_[fd] = inode_of(file->second);
    return 0;
}

int FakeFileSystem::write(int fd, const char* data, std::size_t size, std::size_t& written) {
    std::unique_lock lock(mutex_);
    // The wait gives up the mutex, so other calls go on meanwhile. A held write is not yet logged
    // and has taken no cue.
    changed_.wait(lock, [&] { return !hold_writes; });
    calls.push_back("write(" + std::to_string(fd) + ", " + std::to_string(size) + ")");
    written = 0;
    int cue = next_cue(write_cues);
    answered();
    if (cue > 0) {
        return cue;
    }
    // With size 12, a cue of -5 writes 5 bytes and -20 writes all 12; both return 0, so the caller
    // must look at written.
    written = cue < 0 ? std::min(size, static_cast<std::size_t>(-cue)) : size;
    // Every file is written at its end: the log is opened to append, the metrics file new.
    file_of(fd).content.append(data, written);
    return 0;
}

int FakeFileSystem::pread(int fd, char* data, std::size_t size, off_t offset, std::size_t& got) {
    std::lock_guard lock(mutex_);
    const std::string& content = file_of(fd).content;
    // copy() throws when it starts past the end. Offset 12 in a 10-byte file becomes 10, which
    // gives got = 0, as at end of file.
    const auto start = std::min(static_cast<std::size_t>(offset), content.size());
    got = content.copy(data, size, start);
    return 0;
}

int FakeFileSystem::status(int fd, FileStatus& status) {
    std::lock_guard lock(mutex_);
    FakeFile& file = file_of(fd);
    status.size = static_cast<off_t>(file.content.size());
    status.regular = file.regular;
    status.inode = inode_of(file);
    return 0;
}

int FakeFileSystem::path_status(const char* path, FileStatus& status) {
    std::lock_guard lock(mutex_);
    auto file = files.find(path);
    if (file == files.end()) {
        return ENOENT;
    }
    status.size = static_cast<off_t>(file->second.content.size());
    status.regular = file->second.regular;
    status.inode = inode_of(file->second);
    return 0;
}

int FakeFileSystem::truncate(int fd, off_t size) {
    std::lock_guard lock(mutex_);
    calls.push_back("truncate(" + std::to_string(fd) + ", " + std::to_string(size) + ")");
    const int error = next_cue(truncate_cues);
    answered();
    if (error == 0) {
        file_of(fd).content.resize(static_cast<std::size_t>(size));
    }
    return error;
}

int FakeFileSystem::fdatasync(int fd) {
    std::lock_guard lock(mutex_);
    calls.push_back("fdatasync(" + std::to_string(fd) + ")");
    const int error = next_cue(fdatasync_cues);
    answered();
    return error;
}

int FakeFileSystem::fsync(int fd) {
    std::lock_guard lock(mutex_);
    calls.push_back("fsync(" + std::to_string(fd) + ")");
    const int error = next_cue(fsync_cues);
    answered();
    return error;
}

int FakeFileSystem::chmod(int fd, mode_t mode_bits) {
    std::lock_guard lock(mutex_);
    file_of(fd).mode_bits = mode_bits;
    return 0;
}

int FakeFileSystem::rename(const char* from, const char* to) {
    std::lock_guard lock(mutex_);
    calls.push_back("rename(" + std::string(from) + ", " + std::string(to) + ")");
    const int error = next_cue(rename_cues);
    answered();
    if (error != 0) {
        return error;
    }
    // Taking the source out first means a missing one returns ENOENT with the target untouched.
    auto node = files.extract(from);
    if (node.empty()) {
        return ENOENT;
    }
    if (auto replaced = files.find(to); replaced != files.end()) {
        // Must come before the assignment below overwrites the target, or its open descriptors
        // would lose their content.
        keep_if_open(replaced->second);
    }
    node.key() = to;
    files.insert_or_assign(to, std::move(node.mapped()));
    return 0;
}

int FakeFileSystem::unlink(const char* path) {
    std::lock_guard lock(mutex_);
    calls.push_back("unlink(" + std::string(path) + ")");
    answered();
    auto file = files.find(path);
    if (file == files.end()) {
        return ENOENT;
    }
    keep_if_open(file->second);
    files.erase(file);
    return 0;
}

int FakeFileSystem::close(int fd) {
    std::lock_guard lock(mutex_);
    calls.push_back("close(" + std::to_string(fd) + ")");
    open_files_.erase(fd);
    answered();
    return 0;
}

std::string FakeFileSystem::content(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto file = files.find(path);
    return file == files.end() ? std::string() : file->second.content;
}

bool FakeFileSystem::wait_until(const std::function<bool(FakeFileSystem&)>& done,
                                std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // done runs with the mutex held, so it must read the members directly; locked() or content()
    // would lock the mutex a second time.
    return changed_.wait_for(lock, timeout, [&] { return done(*this); });
}

void FakeFileSystem::release_writes() {
    {
        std::lock_guard lock(mutex_);
        hold_writes = false;
    }
    changed_.notify_all();
}

}  // namespace record::testing
