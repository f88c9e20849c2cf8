// Work kept across an accidental exit: the frame list goes to the user's state folder when
// the window closes with frames changed since the last Open or Save As; nothing asks, and the
// scene file itself is never written.
#include "editor/history.h"
#include "editor/main_window.h"

#include "core/atomic_file.h"

#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace nightglow::editor {

namespace {

// Makes each missing folder of `path` (0700), as far as it can.
void MakeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
}

} // namespace

std::string TForm1::UnsavedWorkPath()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string folder;
    if (state && *state == '/')
        folder = state;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::string(home) + "/.local/state";
    else
        return {};
    return folder + "/nightglow/unsaved.ngq";
}

void TForm1::KeepUnsavedWork()
{
    if (document_->Frames().Count() == 0 || !document_->Modified())
        return;
    const std::string path = UnsavedWorkPath();
    if (path.empty())
        return;
    MakeFolders(path.substr(0, path.rfind('/')));
    // Closing goes on whatever happens here: there is no one left to tell.
    WriteFileAtomically(path, document_->Frames().Text(), {.newFileMode = 0600, .applyUmask = false});
}

void TForm1::ReopenUnsavedWork()
{
    const std::string path = UnsavedWorkPath();
    history_->RecordDocument(tr("Reopen Unsaved Work"), [&] { document_->LoadScene(path); });
}

} // namespace nightglow::editor
