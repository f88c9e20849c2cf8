/*
 * Keeps a copy of unsaved frames on disk so that they outlive a crash, a signal or a lost display.
 * Changes restart a timer; when it runs out, StartWrite hands the text to a worker thread, and
 * Finished records the outcome on the window's thread. KeepNow does the same work at once for
 * closing and for exit. A lock file held by each running editor tells others that its work file is
 * in use; LeftOver lists the files whose lock is free, and Adopt takes one over. The window's part
 * builds the menu, shows notices and decides whether a close may go on.
 */
#include "editor/unsaved_work.h"

#include "core/atomic_file.h"
#include "core/files.h"
#include "core/frame_list.h"
#include "core/user_folders.h"
#include "editor/document.h"
#include "editor/history.h"
#include "editor/main_window.h"
#include "platform/app_title.h"
#include "platform/dialogs.h"
#include "platform/guard.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nightglow::editor {

namespace {

// Readable and writable by the owner alone.
constexpr mode_t kPrivateFileMode = 0600;
const std::string kPrefix = "unsaved-";
const std::string kWorkSuffix = ".ngq";
const std::string kLockSuffix = ".lock";

QString Words(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size test comes first because the subtraction would wrap round for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether the editor that named its files `name` still runs: it holds its lock file as long.
bool StillRunning(int folder, const std::string& name)
{
    // The shared lock is refused with EWOULDBLOCK only while someone holds the exclusive one. A
    // lock gained here is dropped when the descriptor closes on return, and a missing lock file
    // counts as not running. O_NONBLOCK keeps a pipe of that name from stalling the open.
    FileDescriptor lock(::openat(folder, (name + kLockSuffix).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    return lock && ::flock(lock.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

// Lines of a scene file, read in pieces: a kept show may be hundreds of megabytes.
int CountLines(int folder, const std::string& name)
{
    FileDescriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file)
        return 0;
    int lines = 0;
    char piece[1 << 16];
    // Starting from a line end makes an empty file count 0. A last line without its line end still
    // counts: "a\nb" has one line end and gives 2, as does "a\nb\n".
    char last = '\n';
    for (ssize_t n; (n = ::read(file.get(), piece, sizeof piece)) > 0;) {
        lines += static_cast<int>(std::count(piece, piece + n, '\n'));
        last = piece[n - 1];
    }
    return lines + (last == '\n' ? 0 : 1);
}

// Every window whose work must survive the program's end by exit(), which is how the
// platform layer ends it when the connection to the display is lost.
// Never destroyed: the exit handler may run after the static objects are gone.
std::mutex& liveMutex = *new std::mutex;
// Callers hold liveMutex for as long as they use the set.
std::set<UnsavedWork*>& Live()
{
    static auto* live = new std::set<UnsavedWork*>;
    return *live;
}

// Failures go to stderr, as no window can be relied on this late.
void KeepAllAtExit()
{
    const std::lock_guard lock(liveMutex);
    for (UnsavedWork* work : Live()) {
        const QString why = work->KeepNow();
        if (!why.isEmpty())
            std::fprintf(stderr, "nightglow-editor: unsaved work not kept: %s\n", why.toLocal8Bit().constData());
    }
}

} // namespace

UnsavedWork::UnsavedWork(const FrameList& frames, std::function<bool()> unsaved, QObject* parent)
    : QObject(parent), frames_(frames), unsaved_(std::move(unsaved))
{
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &UnsavedWork::StartWrite);
    // Marks the starting revision as dealt with, while onDisk_ stays false: no file exists yet, so
    // StartWrite will still write if these frames turn out to be unsaved.
    written_ = frames_.Revision();

    const std::string folder = Folder();
    // On failure name_ stays empty, and that is what makes DocumentChanged and Adopt do nothing
    // and KeepNow report the reason.
    if (const int error = OpenPrivateFolder(folder, folder_)) {
        refused_ = QString::fromLocal8Bit(folder.c_str()) + QStringLiteral(": ") +
                   (error == EPERM ? QStringLiteral("not a folder of this user's alone") : Words(error));
        return;
    }
    ClaimName();
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(KeepAllAtExit); });
    // Registered even when ClaimName failed, so that exit still reports work that could not be
    // kept.
    const std::lock_guard lock(liveMutex);
    Live().insert(this);
}

UnsavedWork::~UnsavedWork()
{
    {
        // Leaves the set first, so that the exit handler cannot reach an object being destroyed.
        const std::lock_guard lock(liveMutex);
        Live().erase(this);
    }
    // The worker uses this object's folder and name, so it must be done before they go.
    if (writing_.valid())
        writing_.wait();
    // Only the lock's name is removed. A work file still there stays behind for a later editor to
    // offer.
    if (!name_.empty())
        ::unlinkat(folder_.get(), (name_ + kLockSuffix).c_str(), 0);
}

std::string UnsavedWork::Folder()
{
    return XdgBaseFolder(XdgBase::State) + "/nightglow";
}

// "unsaved-<start time>-<process id>", with a count after it for a second window of the same
// process. The lock appears under its name already held, so that no one ever sees it free
// while this editor runs.
void UnsavedWork::ClaimName()
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", ::gmtime_r(&now, &utc));
    const std::string first = kPrefix + stamp + "-" + std::to_string(::getpid());
    // The leading dot keeps the name from matching the prefix LeftOver looks for.
    const std::string temporary = "." + first + ".locking";
    for (int n = 1; n <= 100; ++n) {
        const std::string name = n == 1 ? first : first + "-" + std::to_string(n);
        // Each round needs a new temporary file, because the round before removed its name; Reset
        // also lets go of the previous descriptor.
        lock_.Reset(::openat(folder_.get(), temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             kPrivateFileMode));
        if (!lock_ || ::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
            failed_ = Words(errno);
            ::unlinkat(folder_.get(), temporary.c_str(), 0);
            return;
        }
        struct stat work {};
        // A name is free only if no work file bears it, which a write would replace, and linkat
        // can create its lock, which fails if the name exists. The link leads to the same file, so
        // the lock already taken holds under the new name too. A second window of process 4321
        // started in the same second finds "…-4321" taken and gets "…-4321-2".
        const bool free = ::fstatat(folder_.get(), (name + kWorkSuffix).c_str(), &work, AT_SYMLINK_NOFOLLOW) != 0 &&
                          ::linkat(folder_.get(), temporary.c_str(), folder_.get(), (name + kLockSuffix).c_str(), 0) == 0;
        ::unlinkat(folder_.get(), temporary.c_str(), 0);
        if (free) {
            name_ = name;
            path_ = Folder() + "/" + name + kWorkSuffix;
            return;
        }
    }
    failed_ = Words(EEXIST);
}

// Each call starts the wait anew, so a run of quick edits leads to one write after the last of
// them.
void UnsavedWork::DocumentChanged()
{
    if (!name_.empty())
        settle_.start();
}

void UnsavedWork::StartWrite()
{
    // One write at a time. However many changes arrive meanwhile, the flag asks for a single
    // further round, which takes the frames as they are by then.
    if (writing_.valid()) {
        again_ = true;
        return;
    }
    // Saved or emptied work needs no copy, and an old one would be offered later as if it had been
    // lost.
    if (!unsaved_()) {
        Remove();
        return;
    }
    // Both conditions are needed: a matching revision alone does not mean that a file exists, as
    // after Remove.
    if (frames_.Revision() == written_ && onDisk_)
        return;
    // The text is taken here, on the window's thread; the slow part, the disk, is not.
    writing_ = std::async(std::launch::async, [this, text = frames_.Text(), revision = frames_.Revision()]() mutable {
        Written written = Write(std::move(text), revision);
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Unless KeepNow took the result already (a later write reports for itself).
                if (writing_.valid() && writing_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                    Finished(writing_.get());
            },
            Qt::QueuedConnection);
        return written;
    });
}

// Runs on the worker thread or, from KeepNow, on the caller's. It reads only the folder and the
// name, which stay as the constructor left them, and reports failure by value for Finished to
// store.
UnsavedWork::Written UnsavedWork::Write(std::string text, std::uint64_t revision) const
{
    const AtomicWriteResult result = ReplaceInFolder(folder_.get(), name_ + kWorkSuffix, text, kPrivateFileMode);
    return {result ? 0 : result.error, revision};
}

void UnsavedWork::Finished(Written written)
{
    const QString before = Problem();
    if (written.error == 0) {
        // The revision that was written, not the current one: if 7 was written while the frames
        // moved on to 9, the next comparison still finds a difference.
        written_ = written.revision;
        onDisk_ = true;
        failed_.clear();
    } else {
        failed_ = Words(written.error);
    }
    // Signals only a change of wording, so the same failure repeated is announced once; a recovery
    // is announced too.
    if (Problem() != before)
        emit problemChanged();
    // The flag is cleared before StartWrite, which may set it again.
    if (std::exchange(again_, false))
        StartWrite();
}

void UnsavedWork::Remove()
{
    // If the file cannot be removed, onDisk_ stays set and the next call tries again.
    if (onDisk_ && ::unlinkat(folder_.get(), (name_ + kWorkSuffix).c_str(), 0) == 0)
        onDisk_ = false;
    written_ = frames_.Revision();
}

QString UnsavedWork::KeepNow()
{
    // The work is brought up to date here, so the pending timer has nothing left to do.
    settle_.stop();
    if (writing_.valid()) {
        writing_.wait();
        // The queued report may never be delivered now; the result is read here instead.
        Finished(writing_.get());
    }
    // With nothing unsaved there is nothing to lose, so even a folder that could not be used is no
    // failure here.
    if (!unsaved_()) {
        if (!name_.empty())
            Remove();
        return {};
    }
    if (name_.empty())
        return Problem();
    // Written on the calling thread, since the caller needs the outcome before it goes on.
    if (frames_.Revision() != written_ || !onDisk_)
        Finished(Write(frames_.Text(), frames_.Revision()));
    return failed_;
}

std::vector<LeftWork> UnsavedWork::LeftOver() const
{
    std::vector<LeftWork> left;
    if (!folder_)
        return left;
    // fdopendir takes over the descriptor and closedir closes it, so the folder is opened a second
    // time to keep folder_ usable. A failed open passes -1 and yields no listing.
    DIR* listing = ::fdopendir(::openat(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing)
        return left;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (!name.starts_with(kPrefix) || !EndsWith(name, kWorkSuffix))
            continue;
        const std::string base = name.substr(0, name.size() - kWorkSuffix.size());
        struct stat info {};
        // Skips this editor's own file, anything but a regular file (links are not followed) and
        // the work of running editors. The lock is tried last, as it costs an open.
        if (base == name_ || ::fstatat(folder_.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || StillRunning(folder_.get(), base))
            continue;
        left.push_back({Folder() + "/" + name, QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec),
                        CountLines(folder_.get(), name)});
    }
    ::closedir(listing);
    std::sort(left.begin(), left.end(), [](const LeftWork& a, const LeftWork& b) { return a.written > b.written; });
    return left;
}

// Expects a path from LeftOver whose frames have just been loaded: the name is cut on the
// assumption that it ends in the work suffix.
void UnsavedWork::Adopt(const std::string& path)
{
    if (name_.empty() || ContainingFolder(path) != Folder())
        return;
    if (writing_.valid()) {
        writing_.wait();
        Finished(writing_.get());
    }
    const std::string from = path.substr(path.rfind('/') + 1);
    // The rename replaces any file this editor had under its own name, and from then on its lock
    // covers the adopted work.
    if (::renameat(folder_.get(), from.c_str(), folder_.get(), (name_ + kWorkSuffix).c_str()) != 0)
        return; // another editor took it first: this one keeps its own copy when it settles
    ::unlinkat(folder_.get(), (from.substr(0, from.size() - kWorkSuffix.size()) + kLockSuffix).c_str(), 0);
    // The file already holds these frames, so they need no new write until the next change.
    written_ = frames_.Revision();
    onDisk_ = true;
}

// --- Self-pipe for the termination signals ---------------------------------------------------

namespace {

int signalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    // A handler may interrupt code about to read errno, so the value is put back. write is among
    // the few calls allowed in a handler; the byte only wakes the event loop, where the real work
    // is done.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void CloseOnTerminationSignals(QWidget* window, UnsavedWork& work)
{
    // The pipe is made once and shared by later calls. Being non-blocking, it can neither stall
    // the handler when full nor the draining loop when empty.
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
    // Holds `work` by reference, so it must live for as long as the notifier can fire.
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window, &work] {
        char drained[64];
        // Emptied completely, or the notifier would fire again; several signals close together
        // thus lead to one close.
        while (::read(signalPipe[0], drained, sizeof drained) > 0) {
        }
        // Set before close, so that KeepUnsavedWorkAtClose lets the window go instead of holding
        // it open with a message.
        work.SetEnding();
        window->close();
    });
    // Installed last, so the handler never runs before the pipe it writes to exists.
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

// --- The window's side ------------------------------------------------------------------------

void TForm1::BuildUnsavedWork(QMenu* file)
{
    // A document with no frames counts as having nothing to keep, even when modified.
    unsavedWork_ = std::make_unique<UnsavedWork>(document_->Frames(), [this] {
        return document_->Frames().Count() > 0 && document_->Modified();
    });
    connect(history_.get(), &History::changed, unsavedWork_.get(), &UnsavedWork::DocumentChanged);
    connect(document_.get(), &Document::saved, unsavedWork_.get(), &UnsavedWork::DocumentChanged); // saved work goes

    // A list of the left-over files, made afresh each time it opens.
    auto* menu = new QMenu(QStringLiteral("Reopen &Unsaved Work"), this);
    ReopenUnsaved1 = menu->menuAction();
    ReopenUnsaved1->setObjectName(QStringLiteral("ReopenUnsaved1"));
    file->insertMenu(About1, menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        const std::vector<LeftWork> left = unsavedWork_->LeftOver();
        if (left.empty())
            menu->addAction(QStringLiteral("No unsaved work"))->setEnabled(false);
        for (const LeftWork& work : left) {
            const QString text = QLocale().toString(work.written, QLocale::ShortFormat) +
                                 (work.frames == 1 ? QStringLiteral(" — 1 frame") : QStringLiteral(" — %1 frames").arg(work.frames));
            // The path is copied, as the list is gone by the time an entry is chosen.
            connect(menu->addAction(text), &QAction::triggered, this, [this, path = work.path] {
                platform::Guard(this, [&] { ReopenUnsavedWork(path); });
                RefreshStatus();
            });
        }
    });
}

void TForm1::ShowUnsavedWorkNotice()
{
    NoticeLabel = new QLabel(Panel1);
    NoticeLabel->setObjectName(QStringLiteral("NoticeLabel"));
    NoticeLabel->setGeometry(CellLabel->geometry());
    NoticeLabel->setAutoFillBackground(true); // covers the cell label while it speaks
    NoticeLabel->hide();
    auto show = [this](const QString& text, const QString& detail) {
        NoticeLabel->setText(text);
        NoticeLabel->setToolTip(detail);
        NoticeLabel->show();
        NoticeLabel->raise();
    };
    // The constructor met its problems before anyone could connect to problemChanged, so they are
    // asked for here. A problem goes before left-over work, as the label has room for one message.
    const QString problem = unsavedWork_->Problem();
    if (!problem.isEmpty()) {
        show(QStringLiteral("Unsaved work not kept"), problem);
        std::fprintf(stderr, "nightglow-editor: unsaved work will not be kept: %s\n", problem.toLocal8Bit().constData());
    } else if (!unsavedWork_->LeftOver().empty()) {
        show(QStringLiteral("Unsaved work to reopen"),
             QStringLiteral("Unsaved work of an earlier run can be reopened with File > Reopen Unsaved Work."));
    }
    // Said once: the first change of the document ends it.
    connect(history_.get(), &History::changed, NoticeLabel, &QWidget::hide);
    connect(unsavedWork_.get(), &UnsavedWork::problemChanged, this, [this, show] {
        if (!unsavedWork_->Problem().isEmpty())
            show(QStringLiteral("Unsaved work not kept"), unsavedWork_->Problem());
    });
}

void TForm1::ReopenUnsavedWork(const std::string& path)
{
    // Loading comes before Adopt, which takes the document's current revision as the one the file
    // holds.
    history_->RecordDocument(tr("Reopen Unsaved Work"), [&] { document_->LoadScene(path); });
    unsavedWork_->Adopt(path);
}

bool TForm1::KeepUnsavedWorkAtClose()
{
    const QString why = unsavedWork_->KeepNow();
    if (why.isEmpty())
        return true;
    // A failure holds the window open once per revision: refused at 12, a second close at 12
    // passes, but after a change to 13 the message comes again. On a signal the close goes ahead
    // at once.
    if (unsavedWork_->Ending() || closeHeldAt_ == document_->Frames().Revision()) {
        std::fprintf(stderr, "nightglow-editor: unsaved work not kept: %s\n", why.toLocal8Bit().constData());
        return true;
    }
    // Told once; closing again with the same frames leaves them.
    closeHeldAt_ = document_->Frames().Revision();
    platform::CurrentDialogs().ErrorBox(
        this, platform::ApplicationTitle(),
        QStringLiteral("The unsaved work could not be kept (%1). Save it with Save As, or close again to leave it.")
            .arg(why));
    return false;
}

} // namespace nightglow::editor
