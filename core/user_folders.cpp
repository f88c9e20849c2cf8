#include "core/user_folders.h"

#include "core/files.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nightglow {

namespace {

constexpr mode_t kPrivateFolderMode = 0700;

// Makes `folder` and its missing parents; 0 when it exists afterwards, whoever made it.
int MakeFolders(const std::string& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT || folder == "/" || folder == ".")
        return errno;
    if (const int error = MakeFolders(ContainingFolder(folder)))
        return error;
    if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0)
        return errno == EEXIST ? 0 : errno; // another process was quicker; judged by the caller
    return ::chmod(folder.c_str(), kPrivateFolderMode) == 0 ? 0 : errno; // whatever the umask
}

} // namespace

std::string XdgBaseFolder(XdgBase base)
{
    const bool config = base == XdgBase::Config;
    const char* chosen = std::getenv(config ? "XDG_CONFIG_HOME" : "XDG_STATE_HOME");
    if (chosen && chosen[0] == '/')
        return chosen;
    const char* home = std::getenv("HOME");
    const passwd* user = (home && *home) ? nullptr : ::getpwuid(::getuid());
    const std::string homeDir = (home && *home) ? home : (user && user->pw_dir) ? user->pw_dir : "";
    return homeDir + (config ? "/.config" : "/.local/state");
}

int OpenPrivateFolder(const std::string& path, FileDescriptor& folder)
{
    folder.Reset();
    if (const int error = MakeFolders(path))
        return error;
    folder.Reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (!folder || ::fstat(folder.get(), &info) != 0) {
        const int error = errno;
        folder.Reset();
        return error;
    }
    // Judged on what was opened, so that a folder swapped in after the check is not used.
    if (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH))) {
        folder.Reset();
        return EPERM;
    }
    return 0;
}

int MakePrivateFolder(const std::string& path)
{
    FileDescriptor folder;
    return OpenPrivateFolder(path, folder);
}

} // namespace nightglow
