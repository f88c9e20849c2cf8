// Tools > Text Banner…, File > Import… and pictures dropped on the grid, on the real window
// and its real dialogs; each adds its frames as one step of undo.
#include "compose/banner.h"
#include "editor/banner_dialog.h"
#include "editor/history.h"
#include "editor/import_command.h"
#include "editor_fixture.h"
#include "platform/dialogs.h"
#include "tests/support/make_gif.h"
#include "tests/support/store_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nightglow::editor::testing {
namespace {

// findData() gives -1 for a value the box does not hold, and setCurrentIndex(-1) clears the
// choice. A wrong value therefore does not fail here but in the expectations that follow.
void ChooseData(QComboBox& box, const QVariant& data)
{
    box.setCurrentIndex(box.findData(data));
}

// "HI" in the small font with the dialog's choices left alone: each step held three frames.
std::vector<std::string> SmallHi()
{
    return compose::MakeBanner(compose::LoadFont("small"), {.text = "HI", .hold = 3});
}

class ComposeCommands : public EditorTest {
protected:
    // The stack's count includes steps that were undone but can still be redone, so tests read it
    // before they trigger Undo.
    int UndoSteps() { return form->history().Stack().count(); }

    // 82 × 40 pictures of one lamp each (letters index the lamps), 0.1 s apiece.
    QString WriteGif(const QString& name, const std::string& letters)
    {
        // Palette entry n is the colour of the lamp with letter 'A' + n. The lamp colours keep red
        // in the low byte and the GIF palette wants it in the high one, so the outer bytes change
        // places: 0x0000FF becomes 0xFF0000.
        std::vector<std::uint32_t> palette;
        for (const Lamp& lamp : kLamps)
            palette.push_back((lamp.color & 0xFF) << 16 | (lamp.color & 0xFF00) | (lamp.color >> 16 & 0xFF));
        std::vector<test_support::GifPicture> pictures;
        // All pixels of a picture get the same palette index, 3 for 'D'. The delay is in
        // hundredths of a second, so 10 is 0.1 s.
        for (char letter : letters)
            pictures.push_back({[letter](int, int) { return letter - 'A'; }, 10});
        const QString path = dir.filePath(name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(test_support::WriteGif(path.toStdString(), 82, 40, palette, pictures));
        return path;
    }
};

TEST_F(ComposeCommands, bannerDialogShowsWhatItWillMake)
{
    // The dialog is built but not run, so its widgets can be changed and read step by step.
    BannerDialog dialog(form.get());
    QPushButton* ok = dialog.Buttons->button(QDialogButtonBox::Ok);
    EXPECT_FALSE(ok->isEnabled()); // no text yet
    QTest::keyClicks(dialog.Text, "HI");
    ChooseData(*dialog.Font, QStringLiteral("small"));
    EXPECT_EQ(dialog.Frames(), SmallHi());
    EXPECT_EQ(dialog.Count->text(), QStringLiteral("150 frames"));
    EXPECT_TRUE(ok->isEnabled());
    // The 150 frames above are 50 steps held for three frames; held for two they make 100.
    dialog.Hold->setValue(2);
    EXPECT_EQ(dialog.Count->text(), QStringLiteral("100 frames"));
    ChooseData(*dialog.Motion, static_cast<int>(compose::Motion::still));
    ChooseData(*dialog.Colour, QChar('D'));
    // Without motion there is a single step, and the hold of 2 set above makes two frames of it.
    EXPECT_EQ(dialog.Frames().size(), 2u);
    EXPECT_THAT(dialog.Frames().front(), ::testing::Contains('D'));
    // The preview is the lights of the frame, decoded: red shows in it.
    const QImage preview = dialog.Preview->pixmap().toImage();
    bool red = false;
    // One clearly red pixel is enough, and both loops stop at the first.
    for (int y = 0; y < preview.height() && !red; ++y)
        for (int x = 0; x < preview.width() && !red; ++x)
            red = qRed(preview.pixel(x, y)) > 200 && qGreen(preview.pixel(x, y)) < 60;
    EXPECT_TRUE(red);
}

TEST_F(ComposeCommands, bannerOfTooManyFramesSaysSoAndOffersNone)
{
    BannerDialog dialog(form.get());
    ChooseData(*dialog.Font, QStringLiteral("unifont"));
    dialog.Hold->setValue(10);
    // 2,600 letters eight lights wide, each step held for ten frames: some 208,000 frames.
    dialog.Text->setText(QString(2600, QLatin1Char('W')));
    // The pattern fixes the first digit and the length of the number and leaves the exact count to
    // the font and the motion.
    EXPECT_THAT(dialog.Count->text().toStdString(),
                ::testing::MatchesRegex("The banner would make 2[0-9]{5} frames, more than the 200000 allowed\\."));
    EXPECT_FALSE(dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
    // Besides the disabled button, the dialog itself must hand out no frames, so no caller can add
    // a banner over the cap.
    EXPECT_TRUE(dialog.Frames().empty());
    // One step a frame is within the cap: counted, and shown without making them all.
    dialog.Hold->setValue(1);
    EXPECT_THAT(dialog.Count->text().toStdString(), ::testing::MatchesRegex("2[0-9]{4} frames"));
    EXPECT_TRUE(dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
}

TEST_F(ComposeCommands, textBannerFromTheMenuIsOneStepOfUndo)
{
    const auto lines = OpenFiveFrames();
    const int steps = UndoSteps();
    // Has to be set up before the trigger: the command opens the dialog, and the checks after
    // trigger() expect it to be closed again.
    WhenShown<BannerDialog>([](BannerDialog& dialog) {
        QTest::keyClicks(dialog.Text, "HI");
        ChooseData(*dialog.Font, QStringLiteral("small"));
        QTest::mouseClick(dialog.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    form->TextBanner1->trigger();
    const auto banner = SmallHi();
    ASSERT_EQ(form->Frames().Count(), 5 + static_cast<int>(banner.size()));
    // With the placement left alone the banner goes to the end: the first new frame has index 5,
    // which the label, counting from 1, shows as 6.
    EXPECT_EQ(form->Frames().Get(5), banner.front());
    EXPECT_EQ(form->Frames().Get(form->Frames().Count() - 1), banner.back());
    EXPECT_EQ(Label(), QStringLiteral("6"));
    EXPECT_EQ(Picture(), banner.front());
    EXPECT_EQ(UndoSteps(), steps + 1);
    form->Undo1->trigger();
    EXPECT_EQ(Lines(), lines);
}

TEST_F(ComposeCommands, framesGoAfterTheCurrentOneOrReplaceTheDocument)
{
    const auto lines = OpenFiveFrames();
    Click(form->SpeedButton2); // frame 2
    const auto banner = SmallHi();
    WhenShown<BannerDialog>([](BannerDialog& dialog) {
        ChooseData(*dialog.Font, QStringLiteral("small"));
        QTest::keyClicks(dialog.Text, "HI");
        ChooseData(*dialog.Where, static_cast<int>(Placement::insertAfterCurrent));
        dialog.accept();
    });
    form->TextBanner1->trigger();
    ASSERT_EQ(form->Frames().Count(), 5 + static_cast<int>(banner.size()));
    // Frame 2 has index 1, so the banner starts at index 2. Its 150 frames push the old third
    // frame from index 2 to 152.
    EXPECT_EQ(form->Frames().Get(1), lines[1]);
    EXPECT_EQ(form->Frames().Get(2), banner.front());
    EXPECT_EQ(form->Frames().Get(2 + static_cast<int>(banner.size())), lines[2]);
    EXPECT_EQ(Label(), QStringLiteral("3"));

    WhenShown<BannerDialog>([](BannerDialog& dialog) {
        ChooseData(*dialog.Font, QStringLiteral("small"));
        QTest::keyClicks(dialog.Text, "HI");
        ChooseData(*dialog.Where, static_cast<int>(Placement::replaceDocument));
        dialog.accept();
    });
    form->TextBanner1->trigger();
    // Replacing leaves neither the five opened frames nor the banner inserted before.
    EXPECT_EQ(Lines(), banner);
    EXPECT_EQ(Label(), QStringLiteral("1"));
    // The first undo takes back the replacement, the second the insertion.
    form->Undo1->trigger();
    form->Undo1->trigger();
    EXPECT_EQ(Lines(), lines);
}

TEST_F(ComposeCommands, cancelledBannerChangesNothing)
{
    const auto lines = OpenFiveFrames();
    const int steps = UndoSteps();
    // Text is typed first so that the dialog has frames to offer; rejecting it must drop them.
    WhenShown<BannerDialog>([](BannerDialog& dialog) {
        QTest::keyClicks(dialog.Text, "HI");
        dialog.reject();
    });
    form->TextBanner1->trigger();
    EXPECT_EQ(Lines(), lines);
    EXPECT_EQ(UndoSteps(), steps);
}

TEST_F(ComposeCommands, importFromTheMenuAsksForThePictureThenHow)
{
    // The queued path answers the question for a picture file; the import dialog comes after it.
    dialogs.pictureAnswers.push_back(WriteGif(QStringLiteral("two.gif"), "DE"));
    WhenShown<ImportDialog>([](ImportDialog& dialog) {
        // The pictures last 0.1 s, which is ten frames a second.
        EXPECT_EQ(dialog.Fps->value(), 10);
        EXPECT_FALSE(dialog.Dither->isChecked());
        // At 20 frames a second a picture of 0.1 s fills two frames, hence D, D, E, E below.
        dialog.Fps->setValue(20);
        dialog.accept();
    });
    form->Import1->trigger();
    EXPECT_EQ(Lines(), (std::vector<std::string>{Filled('D'), Filled('D'), Filled('E'), Filled('E')}));
    EXPECT_EQ(Label(), QStringLiteral("1"));
    // No scene was opened here, so the import is the first step on the stack and undoing it leaves
    // no frames.
    EXPECT_EQ(UndoSteps(), 1);
    form->Undo1->trigger();
    EXPECT_EQ(form->Frames().Count(), 0);
}

TEST_F(ComposeCommands, pictureThatCannotBeReadShowsTheReadersMessageAndChangesNothing)
{
    const auto lines = OpenFiveFrames();
    const int steps = UndoSteps();
    const QString path = dir.filePath(QStringLiteral("note.png"));
    QFile note(path);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("no picture\n");
    // Closing writes out the buffered text; the QFile lives to the end of the test and would
    // otherwise still hold it during the import.
    note.close();
    dialogs.pictureAnswers.push_back(path);
    WhenShown<ImportDialog>([](ImportDialog& dialog) { dialog.accept(); });
    form->Import1->trigger();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(dialogs.errors.front(), QStringLiteral("Cannot import %1: Unsupported image format.").arg(path));
    EXPECT_EQ(Lines(), lines);
    EXPECT_EQ(UndoSteps(), steps);

    // A FIFO is refused at once; a writer lets go of an import that would wait on it for good.
    const QString fifo = dir.filePath(QStringLiteral("fifo.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::atomic<bool> done = false;
    // A thread of its own is needed because trigger() keeps this one busy until the import ends.
    std::thread writer([&] {
        // Opening a FIFO for writing without blocking fails while nobody reads from it, so the
        // loop tries again every 50 ms. Once a reader waits, the open releases it and the close
        // gives it the end of the file.
        for (; !done; std::this_thread::sleep_for(std::chrono::milliseconds(50)))
            if (const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close(fd);
    });
    dialogs.pictureAnswers.push_back(fifo);
    WhenShown<ImportDialog>([](ImportDialog& dialog) { dialog.accept(); });
    form->Import1->trigger();
    // Set before join(), which would otherwise wait for good. Both come before the next ASSERT,
    // since leaving the test with an unjoined thread would end the program.
    done = true;
    writer.join();
    ASSERT_EQ(dialogs.errors.size(), 2);
    EXPECT_EQ(dialogs.errors.back(), QStringLiteral("Cannot import %1: it is not a regular file.").arg(fifo));
    EXPECT_EQ(Lines(), lines);
}

TEST_F(ComposeCommands, longImportCanBeCancelledAndChangesNothing)
{
    const auto lines = OpenFiveFrames();
    const int steps = UndoSteps();
    // 6,000 pictures keep the import going long enough to be cancelled on its way.
    const QString path = WriteGif(QStringLiteral("long.gif"), std::string(3000, 'B') + std::string(3000, 'C'));
    // Cancel as soon as the progress dialog lets events through: it shows, and so lets them
    // through, from its second step when told to show at once.
    bool cancelled = false;
    // The timer can fire only when events are processed, which is while the import is running. It
    // finds the dialog by its object name, and the flag proves that it was there to cancel.
    QTimer::singleShot(0, form.get(), [&] {
        if (auto* progress = form->findChild<QProgressDialog*>(QStringLiteral("ImportProgress"))) {
            progress->cancel();
            cancelled = true;
        }
    });
    // The last argument is the wait before the progress dialog shows; zero makes it come up
    // however fast the import runs.
    EXPECT_FALSE(ImportInto(form->editing(), path, {}, {Placement::append}, std::chrono::milliseconds(0)));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Lines(), lines);
    EXPECT_EQ(UndoSteps(), steps);
    // Uncancelled, all 6,000 come in.
    EXPECT_TRUE(ImportInto(form->editing(), path, {}, {Placement::append}));
    // The five opened frames plus one full import: the cancelled one has added nothing.
    EXPECT_EQ(form->Frames().Count(), 5 + 6000);
}

TEST_F(ComposeCommands, pictureDroppedOnTheGridIsImported)
{
    const QString path = WriteGif(QStringLiteral("drop.gif"), "F");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // Both events are sent by hand. In a real drag Qt delivers the drop only to a widget that
    // accepted the drag, hence the check on the enter event.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->Image2, &enter);
    EXPECT_TRUE(enter.isAccepted());
    WhenShown<ImportDialog>([](ImportDialog& dialog) { dialog.accept(); });
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->Image2, &drop);
    // The document held no frames, so the dropped picture is all there is.
    EXPECT_EQ(Lines(), std::vector<std::string>{Filled('F')});
}

// Both dialogs open with the choices last confirmed in them, kept in the settings store.
TEST_F(ComposeCommands, dialogsOpenWithTheChoicesLastConfirmed)
{
    // Points the store at a file in the test's own folder, before the first dialog opens, so that
    // choices kept by the user are neither read nor changed.
    const ScopedEnv store("NIGHTGLOW_REGISTRY", dir.filePath(QStringLiteral("registry.reg")).toLocal8Bit().constData());
    WhenShown<BannerDialog>([](BannerDialog& dialog) {
        dialog.Text->setText(QStringLiteral("GO"));
        ChooseData(*dialog.Font, QStringLiteral("small"));
        ChooseData(*dialog.Colour, QChar('D'));
        ChooseData(*dialog.Background, QChar('E'));
        ChooseData(*dialog.Motion, static_cast<int>(compose::Motion::up));
        dialog.Hold->setValue(3);
        ChooseData(*dialog.Where, static_cast<int>(Placement::overFromCurrent));
        dialog.Repeat->setChecked(true);
        dialog.accept();
    });
    form->TextBanner1->trigger();
    const QString picture = WriteGif(QStringLiteral("red.gif"), "D");
    dialogs.pictureAnswers.push_back(picture);
    WhenShown<ImportDialog>([](ImportDialog& dialog) {
        ChooseData(*dialog.Fit, static_cast<int>(PictureFit::stretch));
        dialog.Dither->setChecked(true);
        // Differs from the picture's own ten frames a second, so the check further down can tell a
        // kept rate from one taken from the file.
        dialog.Fps->setValue(25);
        ChooseData(*dialog.Where, static_cast<int>(Placement::insertAfterCurrent));
        dialog.accept();
    });
    form->Import1->trigger();

    // These dialogs are new and are not shown: the kept choices must be in place as soon as the
    // constructor returns.
    const BannerDialog banner(form.get());
    EXPECT_EQ(banner.Text->text(), QStringLiteral("GO"));
    EXPECT_EQ(banner.Font->currentData(), QStringLiteral("small"));
    EXPECT_EQ(banner.Colour->currentData(), QChar('D'));
    EXPECT_EQ(banner.Background->currentData(), QChar('E'));
    EXPECT_EQ(banner.Motion->currentData(), static_cast<int>(compose::Motion::up));
    EXPECT_EQ(banner.Hold->value(), 3);
    EXPECT_EQ(banner.Place(), (Placing{Placement::overFromCurrent, true}));
    // Repeat can be chosen with the placement over existing frames; with insertion, as in the
    // import dialog below, it is disabled and reads false.
    EXPECT_TRUE(banner.Repeat->isEnabled());
    EXPECT_FALSE(banner.Frames().empty()) << "the remembered text makes its frames";
    const ImportDialog import(picture, form.get());
    EXPECT_EQ(import.Options().fit, PictureFit::stretch);
    EXPECT_TRUE(import.Options().dither);
    EXPECT_EQ(import.Options().fps, 25);
    EXPECT_EQ(import.Place(), (Placing{Placement::insertAfterCurrent, false}));
    EXPECT_FALSE(import.Repeat->isEnabled());

    // A cancelled dialog leaves the kept choices alone.
    WhenShown<BannerDialog>([](BannerDialog& dialog) {
        dialog.Text->setText(QStringLiteral("NO"));
        dialog.reject();
    });
    form->TextBanner1->trigger();
    // A new dialog reads the store again, so "NO" would appear here had the rejected one saved its
    // text.
    EXPECT_EQ(BannerDialog(form.get()).Text->text(), QStringLiteral("GO"));
}

TEST_F(ComposeCommands, importShowsItsFirstFrame)
{
    // The GIF holds a red picture and then a blue one, so a preview of the wrong frame would show
    // blue.
    const ImportDialog red(WriteGif(QStringLiteral("red.gif"), "DE"), form.get());
    const QImage preview = red.Preview->pixmap().toImage();
    ASSERT_FALSE(preview.isNull());
    // Tells whether at least one pixel of the preview meets the given test.
    const auto shows = [&preview](const std::function<bool(QColor)>& colour) {
        for (int y = 0; y < preview.height(); ++y)
            for (int x = 0; x < preview.width(); ++x)
                if (colour(preview.pixelColor(x, y)))
                    return true;
        return false;
    };
    EXPECT_TRUE(shows([](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }))
        << "red, the first picture";
    EXPECT_FALSE(shows([](QColor c) { return c.blue() > 200 && c.red() < 60; })) << "not blue, the second";

    QFile note(dir.filePath(QStringLiteral("note.png")));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("no picture\n");
    note.close();
    // A file that is no picture does not stop the dialog from being built; the preview carries a
    // message in place of an image.
    const ImportDialog unreadable(note.fileName(), form.get());
    EXPECT_TRUE(unreadable.Preview->pixmap().isNull());
    EXPECT_THAT(unreadable.Preview->text().toStdString(), ::testing::HasSubstr("cannot be read"));
}

// Replace Colour: the whole title shows, and each colour name has its swatch.
TEST(ReplaceColourDialog, showsItsWholeTitleAndASwatchBesideEachColour)
{
    const QString title = QStringLiteral("Replace Colour in All Frames");
    // Made without a parent, so the unique_ptr is the dialog's owner.
    std::unique_ptr<QDialog> dialog(platform::MakeChooseTwoDialog(
        nullptr, title, {QStringLiteral("Black"), QStringLiteral("Red")}, {QColor(Qt::black), QColor(Qt::red)}, 0, 1));
    // The larger of the size hint and the set minimum is compared with the title's width, measured
    // in the dialog's own font.
    EXPECT_GE(dialog->minimumSizeHint().expandedTo(dialog->minimumSize()).width(),
              dialog->fontMetrics().horizontalAdvance(title));
    // The boxes are looked up by object name, so renaming either one breaks this test.
    for (const char* name : {"From", "To"}) {
        auto* box = dialog->findChild<QComboBox*>(QLatin1String(name));
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->count(), 2);
        EXPECT_EQ(box->itemText(1), QStringLiteral("Red"));
        const QImage swatch = box->itemIcon(1).pixmap(box->iconSize()).toImage();
        ASSERT_FALSE(swatch.isNull());
        // The centre pixel is taken, so a frame drawn around the swatch would not matter.
        EXPECT_EQ(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2), QColor(Qt::red));
    }
}

} // namespace
} // namespace nightglow::editor::testing
