#include "core/atomic_file.h"

#include "core/file_descriptor.h"

#include <cerrno>
#include <csignal>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nightglow {

namespace {

AtomicWriteResult CannotCreate(int error)
{
    return {AtomicWriteStatus::CannotCreate, error};
}
AtomicWriteResult WriteError(int error)
{
    return {AtomicWriteStatus::WriteError, error};
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAllAt(int fd, const char* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool ReadAllAt(int fd, std::string& into, off_t offset)
{
    std::size_t filled = 0;
    while (filled < into.size()) {
        const ssize_t n = ::pread(fd, into.data() + filled, into.size() - filled, offset + static_cast<off_t>(filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    into.resize(filled);
    return true;
}

std::string ReadLink(const std::string& path)
{
    std::string text(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < text.size()) {
            text.resize(static_cast<std::size_t>(n));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

// Follows the symbolic links that `path` itself names (the folders on the way are the
// kernel's to check when they are opened). A link in a sticky world-writable folder is
// followed only when the caller or the folder's owner owns it, so that a link planted in
// /tmp cannot steer a save onto another file.
bool ResolveLinks(std::string& path, int& error)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return true; // a missing name or a file: the later steps judge it
        const std::string folder = FolderOf(path);
        struct stat dir {};
        if (::stat(folder.c_str(), &dir) != 0) {
            error = errno;
            return false;
        }
        const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
        if (shared && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid) {
            error = EACCES;
            return false;
        }
        const std::string to = ReadLink(path);
        if (to.empty()) {
            error = errno ? errno : ENOENT;
            return false;
        }
        path = to[0] == '/' ? to : folder + "/" + to;
    }
    error = ELOOP;
    return false;
}

// Overwrites the file's content through `fd`; when that fails, the old bytes go back
// before the error is reported.
AtomicWriteResult WriteInPlace(int fd, std::string_view bytes)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return WriteError(errno);
    std::string previous(static_cast<std::size_t>(info.st_size), '\0');
    if (!ReadAllAt(fd, previous, 0))
        return WriteError(errno); // without the old bytes a failure could not be undone
    if (WriteAllAt(fd, bytes.data(), bytes.size(), 0) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0
        && ::fsync(fd) == 0)
        return {};
    const int error = errno;
    WriteAllAt(fd, previous.data(), previous.size(), 0);
    if (::ftruncate(fd, static_cast<off_t>(previous.size())) == 0)
        ::fsync(fd);
    return WriteError(error);
}

// A name for the new content beside the target, unknown to anyone else.
std::string TemporaryName(const std::string& name)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    return "." + name + "." + std::to_string(random()) + ".tmp";
}

enum class Made { Unnamed, Named };

// The new file in `folder`: unnamed where the file system allows it, so that nothing is
// left if the process dies before it is linked in.
int CreateNewContent(int folder, const std::string& name, mode_t mode, Made& made, std::string& tempName)
{
    const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        made = Made::Unnamed;
        return fd;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return -1;
    made = Made::Named;
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempName = TemporaryName(name);
        const int named =
            ::openat(folder, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (named >= 0 || errno != EEXIST)
            return named;
    }
    return -1;
}

// Gives an unnamed file the name `as` in `folder`.
bool LinkUnnamed(int fd, int folder, const std::string& as)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folder, as.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // Without /proc; works where the process may use AT_EMPTY_PATH.
    return ::linkat(fd, "", folder, as.c_str(), AT_EMPTY_PATH) == 0;
}

// Links an unnamed file under a fresh temporary name.
bool LinkUnderTemporaryName(int fd, int folder, const std::string& name, std::string& tempName)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempName = TemporaryName(name);
        if (LinkUnnamed(fd, folder, tempName))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

} // namespace

AtomicWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                      const AtomicWriteOptions& options)
{
    std::string target = path;
    int error = 0;
    if (!ResolveLinks(target, error))
        return CannotCreate(error);
    const std::string name = NameOf(target);
    if (name.empty() || name == "." || name == "..")
        return CannotCreate(EISDIR);
    FileDescriptor folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return CannotCreate(errno);

    // Only a regular file is ever opened: a FIFO or a device is no place for the content.
    FileDescriptor existing;
    struct stat old {};
    if (::fstatat(folder.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(old.st_mode))
            return CannotCreate(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
        existing.Reset(::openat(folder.get(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!existing)
            return CannotCreate(errno);
        if (::fstat(existing.get(), &old) != 0 || !S_ISREG(old.st_mode))
            return CannotCreate(EINVAL);
        if (options.lockExisting && !LockExclusiveNoWait(existing.get()))
            return CannotCreate(errno);
        // Replacing would split the hard links; writing in place keeps them all.
        if (old.st_nlink > 1)
            return WriteInPlace(existing.get(), bytes);
    } else if (errno != ENOENT) {
        return CannotCreate(errno);
    }

    Made made = Made::Unnamed;
    std::string tempName;
    FileDescriptor temp(CreateNewContent(folder.get(), name, existing ? 0600 : options.newFileMode, made, tempName));
    if (!temp) {
        // A folder that takes no new file (a shared folder) still lets a writable file be saved.
        if (existing)
            return WriteInPlace(existing.get(), bytes);
        return CannotCreate(errno);
    }
    auto dropTemporary = [&] {
        if (!tempName.empty())
            ::unlinkat(folder.get(), tempName.c_str(), 0);
        tempName.clear();
    };

    if (!WriteAllAt(temp.get(), bytes.data(), bytes.size(), 0)) {
        const int writeError = errno;
        dropTemporary();
        return WriteError(writeError);
    }
    if (existing) {
        // Owner and group where allowed (root may set both, a member its group), then the
        // mode, since a change of owner clears the set-id bits.
        if (::fchown(temp.get(), old.st_uid, old.st_gid) != 0)
            (void)::fchown(temp.get(), static_cast<uid_t>(-1), old.st_gid);
        ::fchmod(temp.get(), old.st_mode & 07777);
    } else if (!options.applyUmask) {
        ::fchmod(temp.get(), options.newFileMode & 07777);
    }
    if (::fsync(temp.get()) != 0) {
        const int syncError = errno;
        dropTemporary();
        return WriteError(syncError);
    }

    bool placed = false; // the content already carries the target's name
    if (made == Made::Unnamed) {
        if (!existing && LinkUnnamed(temp.get(), folder.get(), name)) {
            placed = true;
        } else if (!LinkUnderTemporaryName(temp.get(), folder.get(), name, tempName)) {
            const int linkError = errno;
            tempName.clear();
            if (existing)
                return WriteInPlace(existing.get(), bytes);
            return CannotCreate(linkError);
        }
    }
    if (!temp.Close()) {
        const int closeError = errno;
        if (placed)
            ::unlinkat(folder.get(), name.c_str(), 0);
        dropTemporary();
        return WriteError(closeError);
    }
    if (!placed && ::renameat(folder.get(), tempName.c_str(), folder.get(), name.c_str()) != 0) {
        const int renameError = errno;
        dropTemporary();
        // A sticky folder lets only the owners replace a file that others may still write.
        if (existing && (renameError == EPERM || renameError == EACCES))
            return WriteInPlace(existing.get(), bytes);
        return CannotCreate(renameError);
    }
    ::fsync(folder.get()); // the new name reaches the disk too; the content already has
    return {};
}

void IgnoreFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace nightglow
