/*
 * Checks how the editor keeps unsaved frames in a file in the user's state folder and offers them
 * again in a later run. A test changes frames, ends the window by closing it, destroying it or
 * raising a signal, and then reads the kept file or starts a new window that should offer it. A
 * file counts as left over only when the editor that wrote it has given up its lock, so the old
 * window has to be gone before the new one is built. Other tests cover saving, a failing write and
 * a state folder owned by someone else.
 */
#include "editor_fixture.h"

#include "core/atomic_file.h"
#include "editor/history.h"
#include "editor/unsaved_work.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nightglow::editor::testing {
namespace {

namespace fs = std::filesystem;

class UnsavedWorkTest : public EditorTest {
public:
    QString Folder() const { return dir.filePath(QStringLiteral("state/nightglow")); }
    QStringList WorkFiles() const
    {
        // The pattern leaves out other files in the folder, so the tests can compare the whole
        // list of kept work.
        return QDir(Folder()).entryList({QStringLiteral("unsaved-*.ngq")}, QDir::Files, QDir::Name);
    }
    static std::string Read(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        // The marker keeps a file that cannot be opened apart from an empty one, and it shows up
        // plainly in a failed comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(missing)");
    }
    // The expected content of a scene file: each line ends with CRLF, the last one included.
    static std::string Text(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        return text;
    }
    // A new window, shown and activated, in place of the current one (whose lock goes first).
    void Restart()
    {
        // Assigning the new window directly would build it while the old one still existed and
        // held its lock, and the old one's work would not be offered.
        form.reset();
        form = std::make_unique<TForm1>();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // Paints a light and adds `frames` frames; the lines made.
    std::vector<std::string> Change(int frames)
    {
        Paint(15, 15);
        for (int i = 0; i < frames; ++i)
            Click(form->SpeedButton3);
        return Lines();
    }
    // The entries of File > Reopen Unsaved Work as the user sees them when it opens.
    QList<QAction*> ReopenEntries()
    {
        QMenu* menu = form->ReopenUnsaved1->menu();
        // Emitted by hand, so the entries are brought up to date without a popup appearing on the
        // screen.
        emit menu->aboutToShow();
        return menu->actions();
    }
};

TEST_F(UnsavedWorkTest, closingKeepsChangedFramesPrivatelyAndTheNextRunOffersThem)
{
    OpenFiveFrames();
    EXPECT_TRUE(form->close());
    EXPECT_EQ(WorkFiles(), QStringList{}) << "nothing changed since the Open";

    Restart();
    EXPECT_TRUE(form->NoticeLabel->isHidden()) << "nothing to reopen";
    // Noted now, because the next window gets a path of its own.
    const std::string own = form->Unsaved().Path();
    EXPECT_TRUE(QString::fromStdString(own).contains(QStringLiteral("-%1.ngq").arg(::getpid()))) << own;
    const auto lines = Change(2);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(Read(own), Text(lines));
    // Compared exactly, so any right for the group or for others fails the test: 0600 for the file
    // and 0700 for the folder.
    EXPECT_EQ(fs::status(own).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(Folder().toStdString()).permissions(), fs::perms::owner_all);

    Restart();
    EXPECT_TRUE(form->NoticeLabel->isVisible());
    EXPECT_EQ(form->NoticeLabel->text(), QStringLiteral("Unsaved work to reopen"));
    const QList<QAction*> entries = ReopenEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0]->text().endsWith(QStringLiteral(" — 2 frames"))) << entries[0]->text().toStdString();
    entries[0]->trigger();
    EXPECT_EQ(Lines(), lines);
    EXPECT_EQ(Label(), "1");
    EXPECT_TRUE(form->NoticeLabel->isHidden());
    // Taken over: the file is this editor's own now, and the earlier one's name is gone.
    EXPECT_EQ(WorkFiles(), QStringList{QString::fromStdString(form->Unsaved().Path()).section('/', -1)});
    EXPECT_EQ(Read(form->Unsaved().Path()), Text(lines));
    // Reopening is one step, so a single undo leads back to the empty list this window started
    // with.
    form->history().Undo();
    EXPECT_TRUE(Lines().empty());
}

// What a crash or a kill leaves: the file written after the last change settled, with the
// editor's lock gone. A running editor's work is nobody else's to reopen.
TEST_F(UnsavedWorkTest, changesAreKeptWhileEditingAndOfferedOnlyOnceTheirEditorIsGone)
{
    const auto lines = Change(3);
    const std::string own = form->Unsaved().Path();
    // The file is written some time after the last change, so its content is polled for up to ten
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(Read(own), Text(lines), 10000);

    // Both windows live in one process, and that process goes on after form is destroyed. Whether
    // work is left over can therefore not be told from the process number in the file name; the
    // lock decides.
    auto second = std::make_unique<TForm1>();
    EXPECT_TRUE(second->NoticeLabel->isHidden());
    EXPECT_TRUE(second->Unsaved().LeftOver().empty());
    second.reset();

    form.reset(); // as a crash: no close
    Restart();
    EXPECT_EQ(form->NoticeLabel->text(), QStringLiteral("Unsaved work to reopen"));
    const std::vector<LeftWork> left = form->Unsaved().LeftOver();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].path, own);
    EXPECT_EQ(left[0].frames, 3);
}

TEST_F(UnsavedWorkTest, savingRemovesTheKeptWork)
{
    Change(1);
    const std::string own = form->Unsaved().Path();
    // The file has to exist first, or the wait for its removal below would succeed without testing
    // anything.
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(own), 10000);
    dialogs.saveAnswers.push_back(dir.filePath("saved.ngq"));
    Click(form->SpeedButton9);
    QTRY_VERIFY_WITH_TIMEOUT(!fs::exists(own), 10000);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(WorkFiles(), QStringList{});
}

// A logout sends SIGTERM, a closed terminal SIGHUP: the window closes as usual first.
TEST_F(UnsavedWorkTest, terminationSignalsKeepTheWorkBeforeTheProgramEnds)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // The previous pass closed its window, so each signal gets a new one, and the handler is
        // set up for that window.
        Restart();
        CloseOnTerminationSignals(form.get(), form->Unsaved());
        // Different numbers of frames, so text from the first pass cannot be taken for that of the
        // second.
        const auto lines = Change(signal == SIGTERM ? 4 : 2);
        const std::string own = form->Unsaved().Path();
        // If the file were already there, the check after the signal would not show that closing
        // wrote it.
        ASSERT_FALSE(fs::exists(own)) << "not yet settled";
        std::raise(signal);
        // raise returns before the window has closed; the event loop must run for that, which this
        // wait does.
        QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 10000);
        EXPECT_EQ(Read(own), Text(lines));
        // Back to the default action, so that the handler does not outlive the window it was set
        // up for.
        std::signal(signal, SIG_DFL);
    }
}

// As on a full disk: the file may not grow past a few hundred bytes.
TEST_F(UnsavedWorkTest, workThatCannotBeKeptHoldsTheCloseOnceAndCanStillBeSaved)
{
    // Going past the limit sends SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with "File too large" instead, and the editor can report it.
    IgnoreFileSizeLimitSignal();
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto limit = [&](rlim_t bytes) {
        // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be
        // set again without special rights.
        const rlimit small{bytes, old.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    };
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "saved" : "closed again");
        Restart();
        Change(2);
        // A frame of 41 by 20 lights takes 820 letters, so two frames with their line ends need
        // 1644 bytes and cannot fit into 300.
        limit(300);
        EXPECT_FALSE(form->close());
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_TRUE(dialogs.errors[0].startsWith(QStringLiteral("The unsaved work could not be kept (File too large).")))
            << dialogs.errors[0].toStdString();
        // Cleared so that the check at the end of the pass shows the second close reported
        // nothing.
        dialogs.errors.clear();
        EXPECT_TRUE(form->isVisible());
        if (save) {
            limit(old.rlim_cur);
            dialogs.saveAnswers.push_back(dir.filePath("saved.ngq"));
            Click(form->SpeedButton9);
            EXPECT_EQ(Read(dir.filePath("saved.ngq").toStdString()), Text(Lines()));
        }
        // In the second pass the limit still holds here: the user has been told, so the window
        // closes although the work is not kept.
        EXPECT_TRUE(form->close()) << "told once";
        // The limit applies to the whole process, so it is lifted before the next window starts
        // and before other tests write files.
        limit(old.rlim_cur);
        EXPECT_TRUE(dialogs.errors.isEmpty());
    }
}

// Another user prepares the state folder in a shared sticky folder, with links at every name
// the editor might use pointing at a file of the victim's.
TEST_F(UnsavedWorkTest, aStateFolderAnotherUserPreparedIsNeverUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's files need root to set up";
    char pattern[] = "/tmp/nightglow-shared-XXXXXX";
    // mkdtemp replaces the X characters in the array itself, so the name is copied only
    // afterwards.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string shared = pattern;
    // mkdtemp makes the folder private; this opens it to all users, with the sticky bit as on
    // /tmp.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string victim = dir.filePath("victim.txt").toStdString();
    {
        QFile file(QString::fromStdString(victim));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    std::string links = "ln -s " + victim + " unsaved.ngq";
    // The file name holds the UTC time to the second, so names for the next 20 seconds are
    // prepared, three for each: 60 links and the plain unsaved.ngq.
    for (std::time_t t = std::time(nullptr), end = t + 20; t < end; ++t) {
        char stamp[32];
        std::tm utc{};
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", ::gmtime_r(&t, &utc));
        for (const char* count : {"", "-2", "-3"})
            links += "; ln -s " + victim + " unsaved-" + stamp + "-" + std::to_string(::getpid()) + count + ".ngq";
    }
    const std::string attack = "setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c 'umask 0; mkdir " +
                               shared + "/nightglow && cd " + shared + "/nightglow && " + links + "'";
    ASSERT_EQ(std::system(attack.c_str()), 0);
    const auto planted = QDir(QString::fromStdString(shared + "/nightglow")).entryList(QDir::System | QDir::AllEntries | QDir::NoDotAndDotDot);
    ASSERT_GT(planted.size(), 20);

    // Must be set before Restart, since the new window picks its folder from it.
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(shared));
    Restart();
    EXPECT_EQ(form->NoticeLabel->text(), QStringLiteral("Unsaved work not kept"));
    EXPECT_TRUE(form->Unsaved().Path().empty());
    Change(1);
    // The first close is refused with a message, and the second one goes through.
    if (!form->close()) {
        EXPECT_EQ(dialogs.errors.size(), 1);
        EXPECT_TRUE(dialogs.errors.value(0).contains(QStringLiteral("not a folder of this user's alone")));
        dialogs.errors.clear();
        EXPECT_TRUE(form->close());
    } else {
        ADD_FAILURE() << "closed as if the work were kept";
    }
    // The window goes first, so the checks below also cover what its destruction might write.
    form.reset();

    EXPECT_EQ(Read(victim), "precious");
    EXPECT_EQ(QDir(QString::fromStdString(shared + "/nightglow")).entryList(QDir::System | QDir::AllEntries | QDir::NoDotAndDotDot), planted);
    fs::remove_all(shared);
}

} // namespace
} // namespace nightglow::editor::testing
