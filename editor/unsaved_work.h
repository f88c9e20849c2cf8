#pragma once

// Work kept across an accidental end: the frames changed since the last Open or Save As go to
// the user's state folder a moment after each change settles, and at closing, one file per
// running editor. Nothing asks, and the scene file itself is never written.

#include "core/file_descriptor.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace nightglow {
class FrameList;
}

namespace nightglow::editor {

// A file of unsaved work left by an editor that no longer runs.
struct LeftWork {
    std::string path;
    QDateTime written;
    int frames = 0;
};

class UnsavedWork : public QObject {
    Q_OBJECT
public:
    // How long the frames must stay unchanged before they are written.
    static constexpr int kSettleMs = 2000;

    // `unsaved` says whether `frames` differ from what was last opened or saved.
    UnsavedWork(const FrameList& frames, std::function<bool()> unsaved, QObject* parent = nullptr);
    ~UnsavedWork() override;

    // $XDG_STATE_HOME/nightglow.
    static std::string Folder();
    // This editor's file, "unsaved-<start time>-<process id>.ngq"; empty when nothing can be kept.
    const std::string& Path() const { return path_; }
    // Why nothing can be kept at all, or why the last write failed; empty when all is well.
    QString Problem() const { return refused_.isEmpty() ? failed_ : refused_; }

    // The frames changed, or were saved: a write follows once they settle.
    void DocumentChanged();
    // Brings the file up to date now, waiting for a write under way; the failure in words,
    // empty when the work is kept or there is none (a file of saved work is removed).
    QString KeepNow();
    // The program is ending on a signal: nobody is left to ask.
    void SetEnding() { ending_ = true; }
    bool Ending() const { return ending_; }

    // Left by editors that no longer run, the newest first.
    std::vector<LeftWork> LeftOver() const;
    // A left-over file whose frames are now the document becomes this editor's own.
    void Adopt(const std::string& path);

signals:
    void problemChanged();

private:
    struct Written {
        int error = 0;
        std::uint64_t revision = 0;
    };
    void ClaimName();
    void StartWrite();
    void Finished(Written written);
    Written Write(std::string text, std::uint64_t revision) const;
    void Remove();

    const FrameList& frames_;
    std::function<bool()> unsaved_;
    FileDescriptor folder_;
    FileDescriptor lock_; // held while the editor runs: its work is not left over
    std::string name_;    // without the suffix
    std::string path_;
    QString refused_;
    QString failed_;
    QTimer settle_;
    std::future<Written> writing_;
    bool again_ = false; // changed while a write was under way
    std::uint64_t written_ = 0; // the revision on disk
    bool onDisk_ = false;
    bool ending_ = false;
};

// Ends the program through the window's normal close when SIGTERM or SIGHUP comes (a logout, a
// closed terminal), so that the unsaved work is kept first.
void CloseOnTerminationSignals(QWidget* window, UnsavedWork& work);

} // namespace nightglow::editor
