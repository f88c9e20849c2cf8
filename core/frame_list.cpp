#include "core/frame_list.h"

#include "core/error.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nightglow {

namespace {

// Closes a descriptor on every path out of a function.
class FileHandle {
public:
    explicit FileHandle(int fd = -1) : fd_(fd) {}
    ~FileHandle() { reset(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// The file is not shared while it is read or written: an exclusive lock that the other
// program's open also asks for, without waiting.
bool LockExclusive(int fd)
{
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// A new file beside `target` that nobody else knows of yet.
int CreateTemporaryBeside(const std::string& target, std::string& tempPath)
{
    const std::string folder = FolderOf(target);
    const std::string base = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
    std::random_device entropy;
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempPath = folder + "/." + base + "." + std::to_string(entropy()) + ".tmp";
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Saving through a symbolic link replaces the file it points to, not the link.
std::string ResolveTarget(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            std::string result(resolved);
            std::free(resolved);
            return result;
        }
    }
    return path;
}

} // namespace

std::string FrameList::Get(int index) const
{
    CheckIndex(index);
    return lines_[static_cast<std::size_t>(index)];
}

void FrameList::Put(int index, std::string line)
{
    CheckIndex(index);
    lines_[static_cast<std::size_t>(index)] = std::move(line);
}

int FrameList::Add(std::string line)
{
    lines_.push_back(std::move(line));
    return Count() - 1;
}

void FrameList::Delete(int index)
{
    CheckIndex(index);
    lines_.erase(lines_.begin() + index);
}

void FrameList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw Error("List index out of bounds");
}

std::vector<std::string> SplitSceneText(const char* data, std::size_t size)
{
    if (const void* nul = std::memchr(data, '\0', size))
        size = static_cast<std::size_t>(static_cast<const char*>(nul) - data);
    const char* const end = data + size;

    auto find = [end](const char* from, char byte) {
        const void* hit = std::memchr(from, byte, static_cast<std::size_t>(end - from));
        return hit ? static_cast<const char*>(hit) : end;
    };
    std::vector<std::string> lines;
    // The next CR and the next LF, each found with memchr and kept until the text passes it.
    const char* nextCr = find(data, '\r');
    const char* nextLf = find(data, '\n');
    const char* pos = data;
    while (pos < end) {
        const char* stop = std::min(nextCr, nextLf);
        lines.emplace_back(pos, stop);
        pos = stop;
        if (pos < end && *pos == '\r')
            ++pos;
        if (pos < end && *pos == '\n')
            ++pos;
        if (nextCr < pos)
            nextCr = find(pos, '\r');
        if (nextLf < pos)
            nextLf = find(pos, '\n');
    }
    return lines;
}

void FrameList::LoadFromFile(const std::string& path)
{
    auto cannotOpen = [&path] { return Error("Cannot open file " + path); };

    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file || !LockExclusive(file.get()))
        throw cannotOpen();
    struct stat info {};
    // Only regular files: a directory, a pipe or a device is no scene and could block forever.
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw cannotOpen();

    std::string content(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    while (filled < content.size()) {
        const ssize_t n = ::read(file.get(), content.data() + filled, content.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw cannotOpen(); // a read failure must not pass for a shorter scene
        if (n == 0)
            break; // the file shrank meanwhile: take what is there
        filled += static_cast<std::size_t>(n);
    }
    content.resize(filled);
    file.reset();

    std::vector<std::string> lines = SplitSceneText(content.data(), content.size());
    content = std::string(); // give the block back before the list settles
    lines_ = std::move(lines);
}

void FrameList::SaveToFile(const std::string& path) const
{
    auto cannotCreate = [&path] { return Error("Cannot create file " + path); };
    const std::string target = ResolveTarget(path);

    // An existing target must be writable by us and not held by the other program.
    FileHandle existing;
    mode_t keepMode = 0;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        existing.reset(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (!existing || !LockExclusive(existing.get()))
            throw cannotCreate();
        keepMode = info.st_mode & 07777;
    }

    std::string tempPath;
    FileHandle temp(CreateTemporaryBeside(target, tempPath));
    if (!temp)
        throw cannotCreate();

    std::size_t total = 0;
    for (const std::string& line : lines_)
        total += line.size() + 2;
    std::string text;
    text.reserve(total);
    for (const std::string& line : lines_) {
        text += line;
        text += "\r\n";
    }

    const bool written = WriteAll(temp.get(), text.data(), text.size()) && ::fsync(temp.get()) == 0;
    if (!written) {
        ::unlink(tempPath.c_str());
        throw Error("Stream write error");
    }
    if (existing)
        ::fchmod(temp.get(), keepMode);
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        throw cannotCreate();
    }
    temp.reset();
    FileHandle folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder)
        ::fsync(folder.get()); // the rename itself reaches the disk
}

} // namespace nightglow
