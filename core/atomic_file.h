#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

namespace nightglow {

// How a file that does not exist yet is made, and how an existing one is guarded.
struct AtomicWriteOptions {
    // Permission bits of a new file; an existing file keeps its own mode, owner and group.
    mode_t newFileMode = 0666;
    // Narrow newFileMode by the process's umask, as open(2) would.
    bool applyUmask = true;
    // Take a non-blocking exclusive flock on the existing file first; a file locked
    // elsewhere is refused as CannotCreate.
    bool lockExisting = false;
};

enum class AtomicWriteStatus {
    Written,
    // Nothing was written: the path cannot be created or replaced (missing folder, no
    // access, not a regular file, a link we may not follow, locked elsewhere).
    CannotCreate,
    // The bytes could not all be stored and flushed; the old file, if any, is unchanged.
    WriteError,
};

struct AtomicWriteResult {
    AtomicWriteStatus status = AtomicWriteStatus::Written;
    int error = 0; // errno of the step that failed, 0 when written

    explicit operator bool() const { return status == AtomicWriteStatus::Written; }
};

// Puts `bytes` at `path` so that any reader, and a crash or kill at any moment, sees either
// the old file or the new one, and no temporary file is left behind. The new content is
// made unnamed in the target's folder (O_TMPFILE, else a named O_EXCL file), flushed,
// linked in and renamed over the target, and the folder is flushed.
//
// An existing file keeps its mode, owner and group as far as the process may set them.
// Where replacing would lose something (the file has other hard links, or its folder takes
// no new entry while the file itself is writable) the bytes are written in place instead,
// and a failed in-place write puts the old bytes back before it reports the error.
//
// A symbolic link at `path` is followed only where the kernel's protected-symlinks rule
// would let an open follow it: not when it sits in a sticky world-writable folder and is
// owned by neither the caller nor that folder's owner.
AtomicWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                      const AtomicWriteOptions& options = {});

// A file-size limit (RLIMIT_FSIZE) would otherwise end the program with SIGXFSZ in the
// middle of a save; ignored, the write fails with EFBIG and the save reports it.
void IgnoreFileSizeLimitSignal();

} // namespace nightglow
