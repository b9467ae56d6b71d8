// A fake of the record's file-system seam: files in memory, failures and slow calls on cue,
// and a record of what was asked.
#include "files/testing/fake_file_system.h"

#include <cerrno>

namespace files::testing {

// Keeps files in memory: a descriptor leads through open_files_ to a path, and the path to a
// FakeFile in files. A file replaced or removed while open moves to detached_, where its
// descriptors still reach it. Tests queue results in the cue deques; next_cue takes one per call,
// and an empty deque means success. Public calls take mutex_, and the private helpers rely on it
// being held already. The calls list and wait_until let a test follow a writer on another thread.
int FakeFileSystem::next_cue(std::deque<int>& cues) {
    if (cues.empty()) {
        return 0;
    }
    const int cue = cues.front();
    cues.pop_front();
    return cue;
}

// Called with mutex_ still held, so a waiter can look at the state only after the running call has
// finished its changes and let the mutex go.
void FakeFileSystem::answered() {
    changed_.notify_all();
}

// Looks among the detached files first, because a descriptor's key may no longer be a path. A
// descriptor that is not open makes at() throw.
FakeFile& FakeFileSystem::file_of(int fd) {
    const std::string& key = open_files_.at(fd);
    if (auto kept = detached_.find(key); kept != detached_.end()) {
        return kept->second;
    }
    return files[key];
}

// Must run before the entry at path is erased or overwritten: it copies the file to detached_ and
// leaves the original for the caller to deal with. Without an open descriptor there is nothing to
// keep.
void FakeFileSystem::detach_if_open(const std::string& path) {
    auto file = files.find(path);
    if (file == files.end()) {
        return;
    }
    // A leading null character keeps the key apart from every path that open can store, since
    // those come from C strings.
    const std::string key = std::string(1, '\0') + std::to_string(next_detached_++);
    bool open = false;
    for (auto& [fd, open_path] : open_files_) {
        if (open_path == path) {
            open_path = key;
            open = true;
        }
    }
    if (!open) {
        return;
    }
    FileStatus status;
    fill_status(file->second, status);  // gives it its inode, which goes with it
    detached_[key] = file->second;
    // The lock belongs to the old file, so it moves along with its holder, and a new file at the
    // path can be locked separately.
    if (auto held = locks_.extract(path); !held.empty()) {
        held.key() = key;
        locks_.insert(std::move(held));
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
    auto found = files.find(path);
    if (found != files.end()) {
        const FakeFile& existing = found->second;
        // Checked before the kind of file, so a link, directory or FIFO at the name also gives
        // EEXIST.
        if (mode == OpenMode::create_new) {
            return EEXIST;
        }
        if (existing.link && mode != OpenMode::read_existing) {
            return ELOOP;
        }
        // Opening a directory as a lock file succeeds here, which lets take_lock_file reach its
        // own check and answer EINVAL.
        if (existing.kind == FileKind::directory && mode != OpenMode::lock_existing_or_new) {
            return EISDIR;
        }
        if (existing.kind == FileKind::fifo && mode == OpenMode::append_existing &&
            !existing.has_reader) {
            return ENXIO;
        }
    } else if (mode == OpenMode::append_existing || mode == OpenMode::read_existing) {
        return ENOENT;
    } else {
        files[path].mode_bits = mode_bits;
    }
    // Numbers only count up, so a descriptor in calls stands for one open.
    fd = next_fd_++;
    open_files_[fd] = path;
    return 0;
}

int FakeFileSystem::write(int fd, const char* data, std::size_t size, std::size_t& written) {
    std::unique_lock lock(mutex_);
    // A held write waits here before it is logged or takes a cue; waiting lets go of mutex_, so
    // other calls go on meanwhile.
    changed_.wait(lock, [&] { return !hold_writes; });
    calls.push_back("write(" + std::to_string(fd) + ", " + std::to_string(size) + ")");
    written = 0;
    // A positive cue is the errno to fail with, a negative one a short write: -3 for 10 bytes
    // writes 3, and for 2 bytes writes 2. A cue of 0 writes everything.
    int cue = next_cue(write_cues);
    answered();
    if (cue > 0) {
        return cue;
    }
    written = cue < 0 ? std::min(size, static_cast<std::size_t>(-cue)) : size;
    // Every file is written at its end: the log is opened to append, the metrics file new.
    file_of(fd).content.append(data, written);
    // The hook runs with mutex_ held, after the bytes are in the file.
    if (after_write) {
        after_write(*this);
    }
    return 0;
}

int FakeFileSystem::pread(int fd, char* data, std::size_t size, off_t offset, std::size_t& got) {
    std::lock_guard lock(mutex_);
    const std::string& content = file_of(fd).content;
    // Held to the content's size, because copy throws on a start beyond it. Offset 10 in a file of
    // 4 bytes starts at 4 and gives got 0.
    const auto start = std::min(static_cast<std::size_t>(offset), content.size());
    got = content.copy(data, size, start);
    return 0;
}

void FakeFileSystem::fill_status(FakeFile& file, FileStatus& status) {
    // 0 means no inode yet. Once given, the number stays with the file through a rename, so a
    // replaced file can be told from the new one.
    if (file.inode == 0) {
        file.inode = next_inode_++;
    }
    status.size = static_cast<off_t>(file.content.size());
    status.kind = file.kind;
    status.device = 1;
    status.inode = file.inode;
    status.owner = file.owner;
    status.permission_bits = file.mode_bits & 07777;
}

int FakeFileSystem::status(int fd, FileStatus& status) {
    std::lock_guard lock(mutex_);
    fill_status(file_of(fd), status);
    return 0;
}

int FakeFileSystem::path_status(const char* path, FileStatus& status) {
    std::lock_guard lock(mutex_);
    ++path_status_count;
    auto file = files.find(path);
    if (file == files.end()) {
        return ENOENT;
    }
    fill_status(file->second, status);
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

int FakeFileSystem::lock(int fd) {
    std::lock_guard lock(mutex_);
    calls.push_back("lock(" + std::to_string(fd) + ")");
    answered();
    auto [holder, taken] = locks_.try_emplace(open_files_.at(fd), fd);
    // Locking again through the holding descriptor succeeds; another descriptor on the same file
    // is refused.
    return taken || holder->second == fd ? 0 : EWOULDBLOCK;
}

int FakeFileSystem::rename(const char* from, const char* to) {
    std::lock_guard lock(mutex_);
    calls.push_back("rename(" + std::string(from) + ", " + std::string(to) + ")");
    const int error = next_cue(rename_cues);
    answered();
    if (error != 0) {
        return error;
    }
    if (files.count(from) == 0) {
        return ENOENT;
    }
    // Comes before the descriptors of from are given the name to; otherwise those of the old file
    // would reach the new content.
    detach_if_open(to);
    auto node = files.extract(from);
    node.key() = to;
    files.insert_or_assign(to, std::move(node.mapped()));
    for (auto& [fd, open_path] : open_files_) {
        if (open_path == from) {
            open_path = to;
        }
    }
    if (auto held = locks_.extract(from); !held.empty()) {
        locks_[to] = held.mapped();
    }
    return 0;
}

int FakeFileSystem::unlink(const char* path) {
    std::lock_guard lock(mutex_);
    calls.push_back("unlink(" + std::string(path) + ")");
    answered();
    detach_if_open(path);
    return files.erase(path) == 1 ? 0 : ENOENT;
}

int FakeFileSystem::close(int fd) {
    std::lock_guard lock(mutex_);
    calls.push_back("close(" + std::to_string(fd) + ")");
    if (auto file = open_files_.find(fd); file != open_files_.end()) {
        // Only the holder's close frees the lock; another descriptor on the same file leaves it in
        // place.
        if (auto held = locks_.find(file->second); held != locks_.end() && held->second == fd) {
            locks_.erase(held);
        }
        open_files_.erase(file);
    }
    answered();
    return 0;
}

std::uint64_t FakeFileSystem::random_number() {
    std::lock_guard lock(mutex_);
    // Queued numbers let a test make a temporary name collide; otherwise they count up and differ.
    if (random_cues.empty()) {
        return next_random_++;
    }
    const std::uint64_t number = random_cues.front();
    random_cues.pop_front();
    return number;
}

void FakeFileSystem::ignore_file_size_signal() {
    std::lock_guard lock(mutex_);
    file_size_signal_ignored = true;
}

std::string FakeFileSystem::content(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto file = files.find(path);
    return file == files.end() ? std::string() : file->second.content;
}

std::size_t FakeFileSystem::open_descriptors() {
    std::lock_guard lock(mutex_);
    return open_files_.size();
}

bool FakeFileSystem::wait_until(const std::function<bool(FakeFileSystem&)>& done,
                                std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // done is checked at once and after each wake-up, with mutex_ held. The result is false if it
    // still does not hold at the timeout.
    return changed_.wait_for(lock, timeout, [&] { return done(*this); });
}

void FakeFileSystem::release_writes() {
    {
        // The flag changes under the mutex, so a write about to wait cannot miss it.
        std::lock_guard lock(mutex_);
        hold_writes = false;
    }
    changed_.notify_all();
}

}  // namespace files::testing
