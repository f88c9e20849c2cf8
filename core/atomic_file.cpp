#include "core/atomic_file.h"

#include "core/files.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace nightglow {

int AtomicFileCalls::OpenUnnamed(int folder, mode_t mode)
{
    return ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
}

int AtomicFileCalls::Sync(int fd)
{
    return ::fsync(fd);
}

int AtomicFileCalls::Link(int fd, int folder, const char* as)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folder, as, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno == EEXIST)
        return -1;
    // Without /proc; works where the process may use AT_EMPTY_PATH.
    return ::linkat(fd, "", folder, as, AT_EMPTY_PATH);
}

int AtomicFileCalls::Rename(int folder, const char* from, const char* to)
{
    return ::renameat(folder, from, folder, to);
}

namespace {

AtomicWriteResult CannotCreate(int error)
{
    return {AtomicWriteStatus::CannotCreate, error};
}
AtomicWriteResult WriteError(int error)
{
    return {AtomicWriteStatus::WriteError, error};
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

// Fills `into` from `offset` on; shorter when the file ends first.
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

// Copies the whole of `from` over the start of `to`, piece by piece.
bool CopyContent(int from, int to, off_t& copied)
{
    std::string piece;
    for (copied = 0;; copied += static_cast<off_t>(piece.size())) {
        piece.resize(std::size_t{1} << 20);
        if (!ReadAllAt(from, piece, copied))
            return false;
        if (piece.empty())
            return true;
        if (!WriteAllAt(to, piece.data(), piece.size(), copied))
            return false;
    }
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
// kernel's to check when they are opened). Anyone who may change a folder's entries can swap
// a scene there for a link to a private file of whoever saves it, so another user's link is
// followed only in a folder that no one but the caller and root may change. This is stricter
// than the kernel's protected-symlinks rule, which trusts the owner of a sticky folder: in a
// team folder that owner is one more member, and in any folder others can write the sticky
// bit does not stop its owner from planting a link.
bool ResolveLinks(std::string& path, AtomicWriteResult& refusal)
{
    const uid_t me = ::geteuid();
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return true; // a missing name or a file: the later steps judge it
        const std::string folder = ContainingFolder(path);
        struct stat dir {};
        if (::stat(folder.c_str(), &dir) != 0) {
            refusal = CannotCreate(errno);
            return false;
        }
        const bool trustedLink = link.st_uid == me || link.st_uid == 0;
        const bool othersMayChange = (dir.st_mode & (S_IWGRP | S_IWOTH)) || (dir.st_uid != me && dir.st_uid != 0);
        if (!trustedLink && othersMayChange) {
            refusal = CannotCreate(EACCES);
            refusal.untrustedLink = true;
            return false;
        }
        const std::string to = ReadLink(path);
        if (to.empty()) {
            refusal = CannotCreate(errno ? errno : ENOENT);
            return false;
        }
        path = to[0] == '/' ? to : folder + "/" + to;
    }
    refusal = CannotCreate(ELOOP);
    return false;
}

// A hidden name for the new content beside the target, unknown to anyone else, that fits in
// a folder entry however long the target's name is: the name is shortened, never the part
// that makes it unique.
std::string TemporaryName(const std::string& name)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char unique[32];
    std::snprintf(unique, sizeof unique, ".%016llx.tmp", static_cast<unsigned long long>(random()));
    const std::string_view suffix = unique;
    std::string temporary = ".";
    temporary.append(name, 0, NAME_MAX - 1 - suffix.size());
    temporary.append(suffix);
    return temporary;
}

AtomicFileCalls& SystemCalls()
{
    static AtomicFileCalls calls;
    return calls;
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& path, const AtomicWriteOptions& options)
    : options_(options), calls_(options.calls ? options.calls : &SystemCalls())
{
    Open(path);
}

AtomicFileWriter::~AtomicFileWriter()
{
    DropTemporary();
}

void AtomicFileWriter::Open(const std::string& path)
{
    std::string target = path;
    if (!ResolveLinks(target, state_))
        return;
    name_ = NameOf(target);
    if (name_.empty() || name_ == "." || name_ == "..") {
        state_ = CannotCreate(EISDIR);
        return;
    }
    folder_.Reset(::open(ContainingFolder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_) {
        state_ = CannotCreate(errno);
        return;
    }

    // Only a regular file is ever opened: a FIFO or a device is no place for the content.
    if (::fstatat(folder_.get(), name_.c_str(), &old_, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(old_.st_mode)) {
            state_ = CannotCreate(S_ISDIR(old_.st_mode) ? EISDIR : EINVAL);
            return;
        }
        existing_.Reset(
            ::openat(folder_.get(), name_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!existing_ || ::fstat(existing_.get(), &old_) != 0 || !S_ISREG(old_.st_mode)) {
            state_ = CannotCreate(existing_ ? EINVAL : errno);
            return;
        }
        // Replacing would split the hard links; writing in place keeps them all.
        inPlace_ = old_.st_nlink > 1;
    } else if (errno != ENOENT) {
        state_ = CannotCreate(errno);
        return;
    }

    if (!inPlace_) {
        // Unnamed where the file system allows it, so that nothing is left if the process
        // dies before it is linked in.
        const mode_t mode = existing_ ? 0600 : options_.newFileMode;
        temp_.Reset(calls_->OpenUnnamed(folder_.get(), mode));
        if (!temp_ && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            made_ = Made::Named;
            for (int attempt = 0; attempt < 16 && !temp_; ++attempt) {
                tempName_ = TemporaryName(name_);
                temp_.Reset(::openat(folder_.get(), tempName_.c_str(),
                                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
                if (!temp_ && errno != EEXIST)
                    break;
            }
            if (!temp_)
                tempName_.clear();
        }
        // A folder that takes no new file (a shared folder) still lets a writable file be saved.
        if (!temp_ && existing_)
            inPlace_ = true;
        else if (!temp_) {
            state_ = CannotCreate(errno);
            return;
        }
    }
    // Content bound for an existing file waits in memory.
    if (inPlace_) {
        temp_.Reset(::memfd_create("nightglow-content", MFD_CLOEXEC));
        if (!temp_)
            state_ = CannotCreate(errno);
    }
}

bool AtomicFileWriter::Write(std::string_view bytes)
{
    if (!state_ || spent_)
        return false;
    if (!WriteAllAt(temp_.get(), bytes.data(), bytes.size(), written_)) {
        state_ = WriteError(errno);
        return false;
    }
    written_ += static_cast<off_t>(bytes.size());
    return true;
}

bool AtomicFileWriter::Rewrite(off_t at, std::string_view bytes)
{
    if (!state_ || spent_)
        return false;
    if (at < 0 || at + static_cast<off_t>(bytes.size()) > written_) {
        state_ = WriteError(EINVAL);
        return false;
    }
    if (!WriteAllAt(temp_.get(), bytes.data(), bytes.size(), at)) {
        state_ = WriteError(errno);
        return false;
    }
    return true;
}

AtomicWriteResult AtomicFileWriter::Commit()
{
    if (spent_)
        return state_ ? CannotCreate(EBADF) : state_;
    spent_ = true;
    if (state_)
        state_ = Place();
    DropTemporary();
    temp_.Reset();
    existing_.Reset();
    return state_;
}

// The content, complete in the temporary file, goes to the target's name.
AtomicWriteResult AtomicFileWriter::Place()
{
    if (inPlace_)
        return WriteInPlace(temp_.get());
    if (existing_) {
        // Owner and group where allowed (root may set both, a member its group), then the
        // mode, since a change of owner clears the set-id bits.
        if (::fchown(temp_.get(), old_.st_uid, old_.st_gid) != 0 &&
            ::fchown(temp_.get(), static_cast<uid_t>(-1), old_.st_gid) != 0) {
            // Neither may be set: the new file keeps the caller's owner and group.
        }
        ::fchmod(temp_.get(), old_.st_mode & 07777);
    } else if (!options_.applyUmask) {
        ::fchmod(temp_.get(), options_.newFileMode & 07777);
    }
    // The content reaches the disk before any name points at it.
    if (calls_->Sync(temp_.get()) != 0)
        return WriteError(errno);

    if (made_ == Made::Unnamed) {
        const bool placed = !existing_ && calls_->Link(temp_.get(), folder_.get(), name_.c_str()) == 0;
        if (!placed) {
            // Linked under a fresh hidden name, then renamed over the target.
            int linked = -1;
            for (int attempt = 0; attempt < 16 && linked != 0; ++attempt) {
                tempName_ = TemporaryName(name_);
                linked = calls_->Link(temp_.get(), folder_.get(), tempName_.c_str());
                if (linked != 0 && errno != EEXIST)
                    break;
            }
            if (linked != 0) {
                const int linkError = errno;
                tempName_.clear();
                return existing_ ? WriteInPlace(temp_.get()) : CannotCreate(linkError);
            }
        }
    }
    if (!tempName_.empty()) {
        if (calls_->Rename(folder_.get(), tempName_.c_str(), name_.c_str()) != 0) {
            const int renameError = errno;
            // A sticky folder lets only the owners replace a file that others may still write.
            if (existing_ && (renameError == EPERM || renameError == EACCES))
                return WriteInPlace(temp_.get());
            return CannotCreate(renameError);
        }
        tempName_.clear();
    }
    // The new name reaches the disk too. (Closing the temporary afterwards can report
    // nothing new: the flush above already stored its content.)
    calls_->Sync(folder_.get());
    return {};
}

// Overwrites the existing file's content with the content of `from`; when that fails, the
// old bytes go back before the error is reported.
AtomicWriteResult AtomicFileWriter::WriteInPlace(int from)
{
    const int fd = existing_.get();
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return WriteError(errno);
    std::string previous(static_cast<std::size_t>(info.st_size), '\0');
    if (!ReadAllAt(fd, previous, 0))
        return WriteError(errno); // without the old bytes a failure could not be undone
    off_t size = 0;
    if (CopyContent(from, fd, size) && ::ftruncate(fd, size) == 0 && calls_->Sync(fd) == 0)
        return {};
    const int error = errno;
    WriteAllAt(fd, previous.data(), previous.size(), 0);
    if (::ftruncate(fd, static_cast<off_t>(previous.size())) == 0)
        calls_->Sync(fd);
    return WriteError(error);
}

void AtomicFileWriter::DropTemporary()
{
    if (!tempName_.empty())
        ::unlinkat(folder_.get(), tempName_.c_str(), 0);
    tempName_.clear();
}

AtomicWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                      const AtomicWriteOptions& options)
{
    AtomicFileWriter writer(path, options);
    writer.Write(bytes);
    return writer.Commit();
}

AtomicWriteResult ReplaceInFolder(int folder, const std::string& name, std::string_view bytes, mode_t mode)
{
    std::string tempName;
    FileDescriptor temp;
    for (int attempt = 0; attempt < 16 && !temp; ++attempt) {
        tempName = TemporaryName(name);
        temp.Reset(::openat(folder, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!temp && errno != EEXIST)
            break;
    }
    if (!temp)
        return CannotCreate(errno);
    AtomicWriteResult result;
    if (::fchmod(temp.get(), mode) != 0 || !WriteAllAt(temp.get(), bytes.data(), bytes.size(), 0) ||
        ::fsync(temp.get()) != 0 || !temp.Close())
        result = WriteError(errno);
    else if (::renameat(folder, tempName.c_str(), folder, name.c_str()) != 0)
        result = CannotCreate(errno);
    if (!result) {
        ::unlinkat(folder, tempName.c_str(), 0);
        return result;
    }
    ::fsync(folder);
    return result;
}

void IgnoreFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace nightglow
