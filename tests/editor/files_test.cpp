/*
 * Drives the editor form through Open, Save and Save As and checks what reaches the frame list,
 * the screen and the disk. A test queues in `dialogs` the answers the file dialogs are to give,
 * clicks a button or triggers a menu action, then reads back the paths offered, the messages shown
 * and the bytes written. Answers have to be queued before the click that asks for them. Paint
 * changes only the picture on the screen; it reaches the list, and so a file, through Add
 * (SpeedButton3) or Update.
 */
#include "editor_fixture.h"

#include "platform/app_title.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QToolButton>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nightglow::editor::testing {
namespace {

// A file that cannot be opened reads as empty, so in the tests below it shows up as a failed
// comparison or a line count of 0.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(EditorTest, openShowsTheFirstOfTheLoadedFrames)
{
    const std::vector<std::string> scene{Filled('B'), Filled('D'), Filled('I')};
    Click(form->SpeedButton3); // an old document that the Open replaces
    OpenScene(WriteScene(QStringLiteral("three.ngq"), scene));
    EXPECT_EQ(Lines(), scene);
    EXPECT_EQ(Label(), "1");
    EXPECT_EQ(Picture(), scene[0]);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

// A failed Open must not cost the user the document.
TEST_F(EditorTest, failedOpenKeepsTheDocumentAndReportsThePath)
{
    Paint(15, 15);
    Click(form->SpeedButton3);
    Click(form->SpeedButton3);
    // This painting is not added to the list, so the pixel comparison below also covers work that
    // exists only on the screen.
    Paint(27, 15);
    const auto painted = Pixels();
    const QString missing = dir.filePath(QStringLiteral("mistyped.ngq"));

    OpenScene(missing);

    EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("Cannot open file ") + missing + QLatin1Char('.')});
    EXPECT_EQ(dialogs.errorCaptions, QStringList{platform::ApplicationTitle()});
    EXPECT_EQ(form->Frames().Count(), 2);
    EXPECT_EQ(Label(), "2");
    EXPECT_EQ(Pixels(), painted);
}

TEST_F(EditorTest, emptyFileEmptiesTheListButKeepsLabelAndPicture)
{
    OpenFiveFrames();
    // Last and then Previous take the label from 5 to 4. That differs from a new document's 1 and
    // from the empty list's count of 0, so a reset or a clamp of the label would be noticed.
    Click(form->SpeedButton7);
    Click(form->SpeedButton1);
    Paint(15, 15);
    const auto painted = Pixels();

    OpenScene(WriteScene(QStringLiteral("empty.ngq"), {}));
    EXPECT_EQ(form->Frames().Count(), 0);
    EXPECT_EQ(Label(), "4");
    EXPECT_EQ(Pixels(), painted);

    Click(form->SpeedButton9);
    EXPECT_EQ(dialogs.informations, QStringList{QStringLiteral("There is nothing to save.")});
    EXPECT_TRUE(dialogs.offeredToSave.isEmpty()) << "no dialog for an empty list";
}

TEST_F(EditorTest, cancelledDialogsChangeNothing)
{
    Paint(15, 15);
    Click(form->SpeedButton3);
    const auto painted = Pixels();
    // An empty optional stands for the user cancelling the dialog.
    dialogs.openAnswers.push_back(std::nullopt);
    Click(form->SpeedButton8);
    dialogs.saveAnswers.push_back(std::nullopt);
    Click(form->SpeedButton9);
    EXPECT_EQ(form->Frames().Count(), 1);
    EXPECT_EQ(Pixels(), painted);
    EXPECT_TRUE(dialogs.errors.isEmpty());
    // Only the unsaved-work folder the window made for itself.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"state"});
}

TEST_F(EditorTest, saveWritesEveryFrameWithCrLfAndReplacesWithoutAsking)
{
    Paint(15, 15);
    Click(form->SpeedButton3);
    // The second frame keeps the first painting and gains another cell, so frames written in the
    // wrong order would not match.
    Pick(37, 6);
    Paint(27, 15);
    Click(form->SpeedButton3);
    const auto frames = Lines();
    const QString path = dir.filePath(QStringLiteral("scene.ngq"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // 5000 bytes are more than the 1644 the save writes, so a save that did not truncate the old
    // file would leave a tail of x and fail the size check.
    old.write(QByteArray(5000, 'x'));
    old.close();

    dialogs.saveAnswers.push_back(path);
    Click(form->SpeedButton9);

    const QByteArray saved = ReadAll(path);
    // A frame is 820 letters plus CR and LF, 822 bytes, and two frames make 1644.
    EXPECT_EQ(saved.size(), 822 * 2);
    EXPECT_EQ(saved, QByteArray::fromStdString(frames[0] + "\r\n" + frames[1] + "\r\n"));
    EXPECT_EQ(Lines(), frames) << "saving leaves the document alone";
    EXPECT_EQ(Label(), "2");

    // Round trip through the Open command.
    Click(form->SpeedButton10);
    // New has just emptied the list, so frames equal to the earlier ones can only come from the
    // file.
    OpenScene(path);
    EXPECT_EQ(Lines(), frames);
}

TEST_F(EditorTest, eachDialogOffersThePathLastChosenInIt)
{
    Click(form->SpeedButton3);
    const QString saved = dir.filePath(QStringLiteral("a.ngq"));
    // The first answer picks the path and the second cancels, as the second dialog matters only
    // for the path it offers.
    dialogs.saveAnswers = {saved, std::nullopt};
    Click(form->SpeedButton9);
    form->SaveAs1->trigger();
    EXPECT_EQ(dialogs.offeredToSave, (QStringList{QString(), saved}));

    // The first offer of Open is still empty although Save has just used this path: the two
    // dialogs remember their paths separately.
    dialogs.openAnswers = {saved, std::nullopt};
    Click(form->SpeedButton8);
    form->Open1->trigger();
    EXPECT_EQ(dialogs.offeredToOpen, (QStringList{QString(), saved}));
}

TEST_F(EditorTest, saveThatCannotCreateTheFileReportsIt)
{
    Click(form->SpeedButton3);
    // Creating a file in a folder that does not exist fails for root too, which a read-only folder
    // would not ensure.
    const QString path = dir.filePath(QStringLiteral("no-such-folder/scene.ngq"));
    dialogs.saveAnswers.push_back(path);
    Click(form->SpeedButton9);
    EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("Cannot create file ") + path + QLatin1Char('.')});
    EXPECT_EQ(form->Frames().Count(), 1);
}

// Another user swaps the opened scene, in a folder the team shares, for a link to a private
// file: Save refuses in words and overwrites nothing; Save As to a new name still saves.
TEST_F(EditorTest, saveOntoAnotherUsersLinkIsRefusedAndSaveAsToANewNameWorks)
{
    // Giving a link away needs root, and the account has to exist; if either is lacking the
    // pointer stays null and the test is skipped.
    const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (!nobody)
        GTEST_SKIP() << "needs root to give a link to another user";
    const QString team = dir.filePath(QStringLiteral("team"));
    ASSERT_TRUE(QDir().mkdir(team));
    // The umask limits the mode mkdir gives, so it is set explicitly: 02770 lets the group write
    // and keeps everyone else out.
    ASSERT_EQ(::chmod(QFile::encodeName(team).constData(), 02770), 0);
    const QString show = team + QStringLiteral("/show.ngq");
    const QString victim = WriteScene(QStringLiteral("private.ngq"), {Filled('C')});
    OpenScene(WriteScene(QStringLiteral("team/show.ngq"), {Filled('B')}));
    // Storing a painting leaves the document modified. The flag then tells the refused save, after
    // which it is still set, from the later one that clears it.
    Paint(15, 15);
    Click(form->Update);
    ASSERT_TRUE(QFile::remove(show));
    ASSERT_TRUE(QFile::link(victim, show));
    // lchown changes the owner of the link itself; chown would follow it and change private.ngq
    // instead.
    ASSERT_EQ(::lchown(QFile::encodeName(show).constData(), nobody->pw_uid, nobody->pw_gid), 0);

    form->Save1->trigger();
    EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("Cannot create file ") + show
                                          + QStringLiteral(": it is another user's link in a folder others can write.")});
    // A save that followed the link would have replaced this C frame with the painted scene.
    EXPECT_EQ(ReadAll(victim), QByteArray::fromStdString(Filled('C') + "\r\n"));
    EXPECT_TRUE(form->document().Modified());

    const QString renamed = team + QStringLiteral("/show-2.ngq");
    // The new name lies in the same shared folder, so it is the link that is refused, not the
    // folder.
    dialogs.saveAnswers.push_back(renamed);
    form->SaveAs1->trigger();
    EXPECT_EQ(ReadAll(renamed), QByteArray::fromStdString(Lines()[0] + "\r\n"));
    EXPECT_FALSE(form->document().Modified());
}

TEST_F(EditorTest, unstoredPaintingIsNotSaved)
{
    // Add stores the blank picture, all letters A. The painting that follows is not stored with
    // Update, so the file must still hold only A.
    Click(form->SpeedButton3);
    Paint(15, 15);
    const QString path = dir.filePath(QStringLiteral("blank.ngq"));
    dialogs.saveAnswers.push_back(path);
    Click(form->SpeedButton9);
    EXPECT_EQ(ReadAll(path), QByteArray::fromStdString(Filled('A') + "\r\n"));
}

// File > Save writes to the file last opened or saved, without a dialog; Ctrl+Shift+S stays Save As.
TEST_F(EditorTest, saveWritesToTheFileLastOpenedOrSaved)
{
    EXPECT_EQ(form->Save1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(form->SaveAs1->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    EXPECT_EQ(form->Save1->text(), QStringLiteral("Sa&ve"));

    const auto five = OpenFiveFrames();
    const QString opened = dir.filePath(QStringLiteral("five.ngq"));
    Paint(15, 15);
    Click(form->Update);
    const auto changed = Lines();
    // Without a real change the file would already hold the expected lines, and a Save that did
    // nothing would pass.
    ASSERT_NE(changed, five);
    form->Save1->trigger();
    EXPECT_TRUE(dialogs.offeredToSave.isEmpty());
    std::string expected;
    for (const std::string& line : changed)
        expected += line + "\r\n";
    EXPECT_EQ(ReadAll(opened), QByteArray::fromStdString(expected));
    EXPECT_FALSE(form->document().Modified());

    // Save As moves Save to the new file.
    const QString other = dir.filePath(QStringLiteral("other.ngq"));
    dialogs.saveAnswers.push_back(other);
    form->SaveAs1->trigger();
    // The sixth frame is added after Save As, so the line counts tell which file Save wrote: 6 in
    // the new one, still 5 in the old.
    Click(form->SpeedButton3);
    form->Save1->trigger();
    EXPECT_EQ(ReadAll(other).count("\r\n"), 6);
    EXPECT_EQ(ReadAll(opened).count("\r\n"), 5);
}

// With no file (a new document, or after New), Save asks as Save As does, then remembers.
TEST_F(EditorTest, saveWithoutAFileRunsSaveAs)
{
    form->Save1->trigger();
    EXPECT_EQ(dialogs.informations, QStringList{QStringLiteral("There is nothing to save.")});

    Paint(15, 15);
    Click(form->SpeedButton3);
    const QString first = dir.filePath(QStringLiteral("first.ngq"));
    dialogs.saveAnswers.push_back(first);
    form->Save1->trigger();
    EXPECT_EQ(dialogs.offeredToSave.size(), 1);
    EXPECT_EQ(ReadAll(first).count("\r\n"), 1);
    Click(form->SpeedButton3);
    // No answer is queued for this Save; it has to find first.ngq without asking.
    form->Save1->trigger();
    EXPECT_EQ(dialogs.offeredToSave.size(), 1) << "the file is known now";
    EXPECT_EQ(ReadAll(first).count("\r\n"), 2);

    Click(form->SpeedButton10); // New forgets the file
    Click(form->SpeedButton3);
    const QString second = dir.filePath(QStringLiteral("second.ngq"));
    dialogs.saveAnswers.push_back(second);
    form->Save1->trigger();
    EXPECT_EQ(dialogs.offeredToSave.size(), 2);
    // One line here and still two in first.ngq show that Save after New left the earlier file
    // alone.
    EXPECT_EQ(ReadAll(second).count("\r\n"), 1);
    EXPECT_EQ(ReadAll(first).count("\r\n"), 2);
}

} // namespace
} // namespace nightglow::editor::testing
