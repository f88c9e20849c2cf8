#include "store/registry_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace nightglow::store {

namespace {

constexpr mode_t kNewFileMode = 0644;

// Every operation re-reads the store, so a broken file would otherwise repeat its
// complaint for each of them.
void ReportOnce(const std::string& message)
{
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    if (reported.insert(message).second)
        std::fprintf(stderr, "nightglow: %s\n", message.c_str());
}

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // close(2) can report a failed write-back; the caller must see it.
    bool Close()
    {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

struct Snapshot {
    bool exists = false;
    struct stat info {};
    Store store;
};

std::optional<Snapshot> ReadSnapshot(const std::string& path)
{
    Snapshot snap;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return snap;
        ReportOnce(path + ": cannot read: " + std::strerror(errno));
        return std::nullopt;
    }
    std::string text;
    char buf[8192];
    ssize_t n = 0;
    while ((n = ::read(fd.get(), buf, sizeof buf)) != 0) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ReportOnce(path + ": cannot read: " + std::strerror(errno));
            return std::nullopt;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    snap.exists = true;
    ::fstat(fd.get(), &snap.info);

    auto parsed = ParseStore(text);
    if (auto* error = std::get_if<ParseError>(&parsed)) {
        ReportOnce(path + ":" + std::to_string(error->line) + ": cannot parse settings store: " + error->reason);
        return std::nullopt;
    }
    snap.store = std::move(std::get<Store>(parsed));
    return snap;
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The lock lives in its own file because the store itself is replaced by rename, and a
// lock on a replaced inode would guard nothing. flock needs no write access, so a
// read-only open will do when the lock file belongs to someone else.
int OpenLockFile(const std::string& path)
{
    const std::string lockPath = path + ".lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (fd >= 0) {
        ::fchmod(fd, kNewFileMode); // not narrowed by the umask: every user must be able to lock
        return fd;
    }
    fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    return fd;
}

bool ReplaceFile(const std::string& path, const Snapshot& old, const std::string& text)
{
    std::string tmpPath = path + ".XXXXXX";
    Fd tmp(::mkostemp(tmpPath.data(), O_CLOEXEC));
    if (tmp.get() < 0)
        return false;

    bool ok = WriteAll(tmp.get(), text);
    if (ok && old.exists) {
        // Root rewriting another owner's store must not take it over; failure to keep
        // the owner is harmless otherwise.
        if (::fchown(tmp.get(), old.info.st_uid, old.info.st_gid) != 0) { /* keep ours */
        }
    }
    ok = ok && ::fchmod(tmp.get(), old.exists ? (old.info.st_mode & 07777) : kNewFileMode) == 0;
    ok = ok && ::fsync(tmp.get()) == 0;
    ok = tmp.Close() && ok;
    ok = ok && ::rename(tmpPath.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmpPath.c_str());
        return false;
    }
    // Make the rename itself durable; the data is already safe, so a failure here is ignored.
    Fd dir(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return true;
}

} // namespace

bool StoreWritable(const std::string& path)
{
    if (::access(FolderOf(path).c_str(), W_OK | X_OK) != 0)
        return false;
    if (::access(path.c_str(), W_OK) == 0)
        return true;
    return errno == ENOENT;
}

std::optional<Store> LoadStore(const std::string& path)
{
    auto snap = ReadSnapshot(path);
    if (!snap)
        return std::nullopt;
    return std::move(snap->store);
}

bool UpdateStore(const std::string& path, const std::function<bool(Store&)>& change)
{
    Fd lock(OpenLockFile(path));
    if (lock.get() < 0)
        return false;
    while (::flock(lock.get(), LOCK_EX) != 0)
        if (errno != EINTR)
            return false;

    auto snap = ReadSnapshot(path);
    if (!snap || !change(snap->store))
        return false;
    return ReplaceFile(path, *snap, FormatStore(snap->store));
    // The lock goes with its descriptor, after the rename.
}

} // namespace nightglow::store
