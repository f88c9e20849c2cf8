#pragma once

// Where a program keeps the user's own files, and making those folders safely.

#include "core/file_descriptor.h"

#include <string>

namespace nightglow {

enum class XdgBase {
    Config, // $XDG_CONFIG_HOME, else ~/.config: settings
    State,  // $XDG_STATE_HOME, else ~/.local/state: what should outlive a run but is no setting
};

// The user's base folder of that kind. A variable that is unset, empty or relative is ignored,
// as the XDG rules say; the home folder is $HOME, else the password file's entry. Never empty:
// without any home the base hangs from the root folder, where only root can make it.
std::string XdgBaseFolder(XdgBase base);

// The folder `path` as a folder this user alone may change, made (0700, whatever the umask)
// with its missing parents when it does not exist. An existing one is used only when it is a
// folder owned by this user and writable by no group or other, so another user cannot have
// prepared it. Gives 0 with the folder open in `folder`, or the errno (EPERM for a folder
// someone else could change) with `folder` closed.
int OpenPrivateFolder(const std::string& path, FileDescriptor& folder);

// The same, for callers that go on by path: 0 when the folder is fit, else the errno.
int MakePrivateFolder(const std::string& path);

} // namespace nightglow
