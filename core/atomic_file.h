#pragma once

#include "core/file_descriptor.h"

#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

namespace nightglow {

// The steps whose order decides what a crash leaves behind. The writer makes them through
// this interface so that a test can record their order or make one fail; every program uses
// the default, the plain system calls. Each returns what the system call returns, with errno.
class AtomicFileCalls {
public:
    virtual ~AtomicFileCalls() = default;
    // A new file in `folder` with no name yet (O_TMPFILE).
    virtual int OpenUnnamed(int folder, mode_t mode);
    virtual int Sync(int fd);
    // Gives the unnamed file `fd` the name `as` in `folder`.
    virtual int Link(int fd, int folder, const char* as);
    virtual int Rename(int folder, const char* from, const char* to);
};

// How a file that does not exist yet is made.
struct AtomicWriteOptions {
    // Permission bits of a new file; an existing file keeps its own mode, owner and group.
    mode_t newFileMode = 0666;
    // Narrow newFileMode by the process's umask, as open(2) would.
    bool applyUmask = true;
    // Tests only: where the writer's ordered steps go; null means the system calls.
    AtomicFileCalls* calls = nullptr;
};

enum class AtomicWriteStatus {
    Written,
    // Nothing was written: the path cannot be created or replaced (missing folder, no
    // access, not a regular file, a link we may not follow).
    CannotCreate,
    // The bytes could not all be stored and flushed; the old file, if any, is unchanged.
    WriteError,
};

struct AtomicWriteResult {
    AtomicWriteStatus status = AtomicWriteStatus::Written;
    int error = 0; // errno of the step that failed, 0 when written
    // CannotCreate: the path is a link that another user could have pointed at any file.
    bool untrustedLink = false;

    explicit operator bool() const { return status == AtomicWriteStatus::Written; }
};

// A file written in pieces that appears at its path only whole: any reader, and a crash or
// kill at any moment, sees either the old file or the new one. The new content is made
// unnamed in the target's folder (O_TMPFILE, else a hidden O_EXCL file whose name fits the
// folder whatever the target's length), flushed, linked in and renamed over the target, and
// the folder is flushed. Destroyed without Commit, it leaves nothing behind; killed, it
// leaves nothing either where the content was unnamed.
//
// An existing file keeps its mode, owner and group as far as the process may set them.
// Where replacing would lose something (the file has other hard links, or its folder takes
// no new entry while the file itself is writable) the bytes are written in place instead,
// and a failed in-place write puts the old bytes back before it reports the error.
//
// A symbolic link at the path is followed only where no other user could have pointed it
// somewhere: when the caller or root owns it, or when its folder's entries may be changed by
// no one but the caller and root. Another user's link in a folder others can write (group-
// or world-writable, sticky or not, or another user's own) is refused as an untrusted link.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& path, const AtomicWriteOptions& options = {});
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Written while the file can still be completed; CannotCreate when the path cannot take
    // it (known at once), WriteError after a failed Write.
    const AtomicWriteResult& State() const { return state_; }
    explicit operator bool() const { return static_cast<bool>(state_); }

    // Appends the bytes; false once anything failed, and every later call does nothing.
    bool Write(std::string_view bytes);
    // Writes over bytes already appended, from `at` (a table filled in once what it describes
    // is written); false as Write, and for a range past what was written.
    bool Rewrite(off_t at, std::string_view bytes);
    // Puts the file in place; afterwards the writer is spent. Reports the first failure.
    AtomicWriteResult Commit();

private:
    enum class Made { Unnamed, Named };

    void Open(const std::string& path);
    AtomicWriteResult Place();
    AtomicWriteResult WriteInPlace(int from);
    void DropTemporary();

    AtomicWriteOptions options_;
    AtomicFileCalls* calls_;
    AtomicWriteResult state_;
    FileDescriptor folder_;
    std::string name_;
    FileDescriptor existing_; // the file being replaced, when there is one
    struct stat old_ {};
    bool inPlace_ = false; // replacing would split its hard links
    FileDescriptor temp_;
    Made made_ = Made::Unnamed;
    std::string tempName_; // the temporary's name while it has one
    off_t written_ = 0;
    bool spent_ = false;
};

// Puts `bytes` at `path` as one AtomicFileWriter would.
AtomicWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                      const AtomicWriteOptions& options = {});

// Puts `bytes` under `name` in the open `folder` as a new file of `mode` (whatever the umask),
// whole or not at all, for a folder this user alone may change: the content goes to a hidden
// new file that nothing can be waiting at (O_EXCL, O_NOFOLLOW) and is renamed over the name,
// so a link found at the name is replaced, never followed, and nothing is ever written in place.
AtomicWriteResult ReplaceInFolder(int folder, const std::string& name, std::string_view bytes, mode_t mode);

// A file-size limit (RLIMIT_FSIZE) would otherwise end the program with SIGXFSZ in the
// middle of a save; ignored, the write fails with EFBIG and the save reports it.
void IgnoreFileSizeLimitSignal();

} // namespace nightglow
