#include "core/scene_file.h"

#include "core/atomic_file.h"
#include "core/error.h"
#include "core/files.h"

#include <cstring>

namespace nightglow {

// No lock is taken, for reading or for writing. Every save replaces the file whole (see
// AtomicFileWriter), so a reader sees the old scene or the new one, never half of one; and
// since flock needs only read access, a lock would let anyone who can read a scene lock its
// owner out of it, and would make two players of one scene fail each other.
std::string ReadSceneText(const std::string& path)
{
    FileBytes text = ReadWholeFile(path, {.stopAt = '\0'});
    if (!text)
        throw Error("Cannot open file " + path);
    return std::move(text.bytes);
}

void WriteSceneText(const std::string& path, std::string_view text)
{
    ThrowUnlessSaved(path, WriteFileAtomically(path, text));
}

void ThrowUnlessSaved(const std::string& path, const AtomicWriteResult& result)
{
    switch (result.status) {
    case AtomicWriteStatus::Written:
        return;
    case AtomicWriteStatus::CannotCreate:
        if (result.untrustedLink)
            throw Error("Cannot create file " + path + ": it is another user's link in a folder others can write");
        throw Error("Cannot create file " + path);
    case AtomicWriteStatus::WriteError:
        // Which file and why: a full disk, a quota or a size limit each want another remedy.
        throw Error("Stream write error on " + path
                    + (result.error ? ": " + std::string(std::strerror(result.error)) : ""));
    }
}

} // namespace nightglow
