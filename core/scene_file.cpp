#include "core/scene_file.h"

#include "core/atomic_file.h"
#include "core/error.h"
#include "core/file_descriptor.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nightglow {

std::string ReadSceneText(const std::string& path)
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
    return content;
}

void WriteSceneText(const std::string& path, std::string_view text)
{
    // The file is not shared while it is written: the lock the other program's open asks for.
    const AtomicWriteResult result = WriteFileAtomically(path, text, {.lockExisting = true});
    if (result.status == AtomicWriteStatus::CannotCreate)
        throw Error("Cannot create file " + path);
    if (result.status == AtomicWriteStatus::WriteError)
        throw Error("Stream write error");
}

} // namespace nightglow
