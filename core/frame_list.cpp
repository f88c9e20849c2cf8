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

std::string_view FrameList::Get(int index) const
{
    CheckIndex(index);
    const Span& span = spans_[static_cast<std::size_t>(index)];
    return std::string_view(bytes_).substr(span.offset, span.size);
}

void FrameList::Put(int index, std::string_view line)
{
    CheckIndex(index);
    // Appending first keeps a line taken from this very list valid while it is copied.
    const std::size_t offset = Append(line);
    Span& span = spans_[static_cast<std::size_t>(index)];
    unused_ += span.size;
    span = {offset, line.size()};
    CompactWhenMostlyUnused();
    if (listener_)
        listener_->LineChanged(index);
}

int FrameList::Add(std::string_view line)
{
    const std::size_t offset = Append(line);
    spans_.push_back({offset, line.size()});
    if (listener_)
        listener_->LinesInserted(Count() - 1, 1);
    return Count() - 1;
}

void FrameList::Delete(int index)
{
    CheckIndex(index);
    unused_ += spans_[static_cast<std::size_t>(index)].size;
    spans_.erase(spans_.begin() + index);
    CompactWhenMostlyUnused();
    if (listener_)
        listener_->LinesRemoved(index, 1);
}

void FrameList::Clear()
{
    std::string().swap(bytes_);
    std::vector<Span>().swap(spans_);
    unused_ = 0;
    if (listener_)
        listener_->LinesReset();
}

void FrameList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw Error("List index out of bounds");
}

std::size_t FrameList::Append(std::string_view line)
{
    const std::size_t offset = bytes_.size();
    bytes_.append(line.data(), line.size());
    return offset;
}

// Replaced and deleted lines leave their bytes behind; once they outweigh the lines still
// in use, the live lines move into a fresh buffer. Each byte moves at most once per byte
// given up, so editing stays linear.
void FrameList::CompactWhenMostlyUnused()
{
    constexpr std::size_t kSmallWaste = 64 * 1024;
    if (unused_ <= kSmallWaste || unused_ <= bytes_.size() - unused_)
        return;
    std::string compact;
    compact.reserve(bytes_.size() - unused_);
    for (Span& span : spans_) {
        const std::size_t offset = compact.size();
        compact.append(bytes_, span.offset, span.size);
        span.offset = offset;
    }
    bytes_ = std::move(compact);
    unused_ = 0;
}

std::vector<std::string> SplitSceneText(const char* data, std::size_t size)
{
    std::vector<std::string> lines;
    ForEachSceneLine({data, size},
                     [&](std::size_t offset, std::size_t length) { lines.emplace_back(data + offset, length); });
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

    // The file's bytes become the list's buffer; the lines point into it where they lie.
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

    // Counted first, so the offsets take exactly the room they need.
    std::size_t count = 0;
    ForEachSceneLine(content, [&count](std::size_t, std::size_t) { ++count; });
    std::vector<Span> spans;
    spans.reserve(count);
    std::size_t used = 0;
    ForEachSceneLine(content, [&](std::size_t offset, std::size_t size) {
        spans.push_back({offset, size});
        used += size;
    });
    bytes_ = std::move(content);
    spans_ = std::move(spans);
    unused_ = bytes_.size() - used;
    if (listener_)
        listener_->LinesReset();
}

void FrameList::SaveToFile(const std::string& path) const
{
    std::size_t total = 0;
    for (const Span& span : spans_)
        total += span.size + 2;
    std::string text;
    text.reserve(total);
    for (const Span& span : spans_) {
        text.append(bytes_, span.offset, span.size);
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
