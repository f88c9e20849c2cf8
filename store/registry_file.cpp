#include "store/registry_file.h"

#include "core/atomic_file.h"
#include "core/file_descriptor.h"
#include "core/files.h"
#include "core/user_folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

namespace nightglow::store {

namespace {

// Settings are the user's own: a new store, its lock and its folder admit nobody else.
constexpr mode_t kNewFileMode = 0600;
// A hand-kept settings file is a few kilobytes; anything near this is not one.
constexpr std::size_t kMaxStoreBytes = 64 << 20;
// Long enough for every honest writer (a write takes milliseconds), short enough that a
// process holding the lock for good costs the user one failed write, not a hung program.
constexpr auto kLockWait = std::chrono::seconds(2);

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

// The lock lives in its own file because the store itself is replaced by rename, and a
// lock on a replaced inode would guard nothing. flock needs no write access, so a
// read-only open will do when the lock file belongs to someone else. A link or a FIFO
// planted at its path is refused: either could make writers wait for good.
bool OpenLockFile(const std::string& path, FileDescriptor& lock)
{
    const std::string lockPath = path + ".lock";
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    lock.Reset(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, kNewFileMode));
    if (lock)
        return ::fchmod(lock.get(), kNewFileMode) == 0; // whatever the umask
    lock.Reset(::open(lockPath.c_str(), O_RDWR | kFlags));
    if (!lock && errno == EACCES)
        lock.Reset(::open(lockPath.c_str(), O_RDONLY | kFlags));
    struct stat info {};
    return lock && ::fstat(lock.get(), &info) == 0 && S_ISREG(info.st_mode);
}

// An exclusive lock within kLockWait; false when another process holds it longer.
bool LockWithin(int fd)
{
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    auto pause = std::chrono::milliseconds(1);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

bool StoreWritable(const std::string& path)
{
    if (::access(path.c_str(), W_OK) != 0 && errno != ENOENT)
        return false;
    // The folder takes the replacement; a folder still missing will be made in the
    // nearest one that exists.
    for (std::string folder = ContainingFolder(path);; folder = ContainingFolder(folder)) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) == 0)
            return S_ISDIR(info.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
        if (errno != ENOENT || folder == "/" || folder == ".")
            return false;
    }
}

std::optional<Store> ReadStore(const std::string& path)
{
    FileBytes text = ReadWholeFile(path, {.maxBytes = kMaxStoreBytes});
    if (text.error == ENOENT || text.error == ENOTDIR)
        return Store{};
    if (text.error == EINVAL) {
        ReportOnce(path + ": settings store is not a regular file");
        return std::nullopt;
    }
    if (text.error == EFBIG) {
        ReportOnce(path + ": settings store is larger than 64 MB");
        return std::nullopt;
    }
    if (!text) {
        ReportOnce(path + ": cannot read: " + std::strerror(text.error));
        return std::nullopt;
    }
    auto parsed = ParseStore(text.bytes);
    if (auto* error = std::get_if<ParseError>(&parsed)) {
        ReportOnce(path + ":" + std::to_string(error->line) + ": cannot parse settings store: " + error->reason);
        return std::nullopt;
    }
    return std::move(std::get<Store>(parsed));
}

bool UpdateStore(const std::string& path, const std::function<bool(Store&)>& change)
{
    // Made the user's own on the first write; one that another user could change is refused.
    if (MakePrivateFolder(ContainingFolder(path)) != 0)
        return false;
    FileDescriptor lock;
    if (!OpenLockFile(path, lock) || !LockWithin(lock.get()))
        return false;

    auto store = ReadStore(path);
    if (!store || !change(*store))
        return false;
    // Nothing is ever left half-written, and an existing store keeps its mode, owner and group.
    const AtomicWriteOptions options{.newFileMode = kNewFileMode, .applyUmask = false};
    return static_cast<bool>(WriteFileAtomically(path, FormatStore(*store), options));
    // The lock goes with its descriptor, after the rename.
}

} // namespace nightglow::store
