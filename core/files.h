#pragma once

#include "core/file_descriptor.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace nightglow {

// The folder that holds `path`, as the path spells it: "." for a bare name, "/" for a name in
// the root folder.
std::string ContainingFolder(const std::string& path);

// A regular file open for reading, or why it is not.
struct OpenedFile {
    FileDescriptor descriptor;
    std::uintmax_t size = 0; // what the file claims when it was opened
    // errno of the failure, 0 when open: EINVAL when the path names no regular file.
    int error = 0;

    explicit operator bool() const { return error == 0; }
};

// Opens a regular file for reading without ever blocking: a FIFO with no writer or a device
// that waits for a carrier would hang open(2) for good, so they are refused, not waited for.
// The descriptor is non-blocking, which changes nothing for a regular file's reads.
OpenedFile OpenRegularFile(const std::string& path);
// Why a file was refused when OpenRegularFile gave EINVAL, as every message words it.
inline constexpr char kNotARegularFile[] = "it is not a regular file";

// A whole file's bytes, or why they could not be had.
struct FileBytes {
    std::string bytes;
    // errno of the failure, 0 when read: EINVAL when the path names no regular file, EFBIG
    // when the file holds more than the limit (found before more than a piece past it is read).
    int error = 0;

    explicit operator bool() const { return error == 0; }
};

struct ReadFileOptions {
    std::size_t maxBytes = SIZE_MAX;
    // Reading stops before the first byte of this value, when given (0 to 255).
    int stopAt = -1;
};

// Reads a regular file from its first byte to its end, in pieces, never blocking on a FIFO
// or a device. Memory follows what is read, not the size the file claims: a sparse file that
// ends early at `stopAt` costs only the pieces read.
FileBytes ReadWholeFile(const std::string& path, const ReadFileOptions& options = {});

// Reads an open descriptor (standard input, say) from where it stands to its end or to the
// options' limits, as ReadWholeFile reads a file. `claimedSize` is the size the file says it
// has, 0 when it cannot say (a pipe).
FileBytes ReadToEnd(int descriptor, const ReadFileOptions& options = {}, std::uintmax_t claimedSize = 0);

} // namespace nightglow
