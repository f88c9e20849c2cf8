#include "core/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nightglow {

std::string ContainingFolder(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

OpenedFile OpenRegularFile(const std::string& path)
{
    OpenedFile result;
    result.descriptor.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat info {};
    if (!result.descriptor || ::fstat(result.descriptor.get(), &info) != 0)
        result.error = errno;
    else if (!S_ISREG(info.st_mode))
        result.error = EINVAL;
    else
        result.size = static_cast<std::uintmax_t>(info.st_size);
    if (result.error != 0)
        result.descriptor.Close();
    return result;
}

FileBytes ReadWholeFile(const std::string& path, const ReadFileOptions& options)
{
    FileBytes result;
    OpenedFile opened = OpenRegularFile(path);
    if (!opened) {
        result.error = opened.error;
        return result;
    }
    if (opened.size > options.maxBytes) {
        result.error = EFBIG;
        return result;
    }
    return ReadToEnd(opened.descriptor.get(), options, opened.size);
}

FileBytes ReadToEnd(int descriptor, const ReadFileOptions& options, std::uintmax_t claimedSize)
{
    FileBytes result;
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::string& bytes = result.bytes;
    std::size_t filled = 0;
    bool roomForAll = false;
    for (;;) {
        // Room for the whole file once the first piece showed it does not end at once (for a
        // pipe, which tells no size, room up to the limit): only the pages filled cost memory,
        // and the bytes are never moved to a larger buffer, which would cost them twice.
        if (!roomForAll && filled > 0) {
            roomForAll = true;
            const std::size_t claimed = claimedSize > 0 ? static_cast<std::size_t>(claimedSize) : options.maxBytes;
            if (claimed < SIZE_MAX && claimed > bytes.capacity()) {
                try {
                    bytes.reserve(std::min(claimed, options.maxBytes) + 1);
                } catch (const std::bad_alloc&) {
                    // no room for what the file claims: grow as the bytes arrive
                }
            }
        }
        // Within the room there is, so that the last piece never moves the whole text.
        const std::size_t room = roomForAll && bytes.capacity() > filled ? bytes.capacity() - filled : 0;
        const std::size_t piece = room > 0 ? std::min(room, kPiece) : kPiece;
        bytes.resize(filled + piece);
        const ssize_t n = ::read(descriptor, bytes.data() + filled, piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = errno; // a read failure must not pass for a shorter file
            bytes.clear();
            return result;
        }
        const auto got = static_cast<std::size_t>(n);
        if (options.stopAt >= 0) {
            if (const void* stop = std::memchr(bytes.data() + filled, options.stopAt, got)) {
                bytes.resize(static_cast<std::size_t>(static_cast<const char*>(stop) - bytes.data()));
                break;
            }
        }
        filled += got;
        if (filled > options.maxBytes) {
            result.error = EFBIG;
            bytes.clear();
            return result;
        }
        if (got == 0) {
            bytes.resize(filled);
            break;
        }
    }
    return result;
}

} // namespace nightglow
