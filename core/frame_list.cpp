#include "core/frame_list.h"

#include "core/atomic_file.h"
#include "core/error.h"
#include "core/file_descriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nightglow {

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

    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file || !LockExclusiveNoWait(file.get()))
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
    file.Close();

    std::vector<std::string> lines = SplitSceneText(content.data(), content.size());
    content = std::string(); // give the block back before the list settles
    lines_ = std::move(lines);
}

void FrameList::SaveToFile(const std::string& path) const
{
    std::size_t total = 0;
    for (const std::string& line : lines_)
        total += line.size() + 2;
    std::string text;
    text.reserve(total);
    for (const std::string& line : lines_) {
        text += line;
        text += "\r\n";
    }
    // The file is not shared while it is written: the lock the other program's open asks for.
    const AtomicWriteResult result = WriteFileAtomically(path, text, {.lockExisting = true});
    if (result.status == AtomicWriteStatus::CannotCreate)
        throw Error("Cannot create file " + path);
    if (result.status == AtomicWriteStatus::WriteError)
        throw Error("Stream write error");
}

} // namespace nightglow
