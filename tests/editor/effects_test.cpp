// Tools > Effect… on the real window, and frames laid over the frames from the current one on
// by each of the dialogs that make frames.
#include "compose/banner.h"
#include "core/effects.h"
#include "core/frame_limit.h"
#include "editor/banner_dialog.h"
#include "editor/document.h"
#include "editor/effect_dialog.h"
#include "editor/history.h"
#include "editor/import_command.h"
#include "tests/support/run_program.h"
#include "editor_fixture.h"
#include "tests/support/make_gif.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gmock/gmock.h>

#include <algorithm>
#include <string_view>
#include <tuple>

namespace nightglow::editor::testing {
namespace {

// The data must be of the kind the box stores: a QString for an effect or font, an int for an
// enum, a QChar for a lamp. For data that is not in the box findData() gives -1, which leaves
// nothing chosen.
void ChooseData(QComboBox& box, const QVariant& data)
{
    box.setCurrentIndex(box.findData(data));
}

class Effects : public EditorTest {
protected:
    int UndoSteps() { return form->history().Stack().count(); }
};

// The same choice told twice: options is what the core is asked for, and lamps is the text for the
// dialog, which has to read it as options.lamps.
struct ChosenEffect {
    const char* name;
    EffectOptions options;
    QString lamps; // as typed
};

class EffectFromTheMenu : public Effects, public ::testing::WithParamInterface<ChosenEffect> {};

// What the dialog makes is what the core makes for the same options, as one step of undo.
TEST_P(EffectFromTheMenu, makesTheCoresFramesAsOneStep)
{
    const auto lines = OpenFiveFrames();
    const int steps = UndoSteps();
    const ChosenEffect& chosen = GetParam();
    // Set up before trigger(), because the dialog is filled in while the menu command is still
    // running.
    WhenShown<EffectDialog>([&chosen](EffectDialog& dialog) {
        // The kind has to come first: choosing one puts its own lamps into the Lamps field and
        // would overwrite the typed ones.
        ChooseData(*dialog.Kind, QString::fromLatin1(chosen.name));
        dialog.FrameCount->setValue(chosen.options.frames);
        dialog.Seed->setValue(static_cast<int>(chosen.options.seed));
        dialog.Lamps->setText(chosen.lamps);
        // The options hold the speed in hundredths and the dialog shows it as a decimal: 250 is
        // entered as 2.5.
        dialog.Speed->setValue(chosen.options.speed / 100.0);
        dialog.Dither->setChecked(chosen.options.dither);
        QTest::mouseClick(dialog.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    form->Effect1->trigger();
    const auto made = MakeEffect(chosen.name, chosen.options);
    std::vector<std::string> expected = lines;
    expected.insert(expected.end(), made.begin(), made.end());
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(Label(), QStringLiteral("6"));
    EXPECT_EQ(Picture(), made.front());
    EXPECT_EQ(UndoSteps(), steps + 1);
    form->Undo1->trigger();
    EXPECT_EQ(Lines(), lines);
}

// The typed lamps cover several ways of writing them: nothing at all, which gives plasma its own
// lamps EHIDCDIH; names with commas in mixed case, where red and Yellow are D and C; letters,
// where D,b is DB; and names parted by spaces, where green fuchsia white is FIB. The seed
// 2147483647 is the largest a 32-bit int, and so the spin box, can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectFromTheMenu,
    ::testing::Values(ChosenEffect{"plasma", {.frames = 100, .lamps = "EHIDCDIH"}, QStringLiteral("")},
                      ChosenEffect{"fire",
                                   {.frames = 12, .seed = 7, .lamps = "DC", .speed = 250, .dither = true},
                                   QStringLiteral("red, Yellow")},
                      ChosenEffect{"twinkle", {.frames = 3, .seed = 0, .lamps = "DB", .speed = 10}, QStringLiteral("D,b")},
                      ChosenEffect{"ripples",
                                   {.frames = 40, .seed = 2147483647, .lamps = "FIB", .speed = 1000},
                                   QStringLiteral("green fuchsia white")}),
    [](const auto& info) { return std::string(info.param.name); });

// The dialog is not shown here: setting its fields is enough to update the texts and the OK
// button.
TEST_F(Effects, dialogOffersTheEffectsOwnLampsAndRefusesOthers)
{
    EffectDialog dialog(form.get());
    QPushButton* ok = dialog.Buttons->button(QDialogButtonBox::Ok);
    ChooseData(*dialog.Kind, QStringLiteral("fire"));
    EXPECT_EQ(dialog.Lamps->text(), QStringLiteral("maroon, red, yellow, white"));
    EXPECT_THAT(dialog.About->text().toStdString(), ::testing::StartsWith("Flames rising from the bottom. Lamps: "));
    EXPECT_TRUE(ok->isEnabled());

    struct Refused {
        const char* effect;
        QString lamps;
        QString says;
    };
    // One case for each reason to refuse: an unknown name, one lamp where plasma needs two, and
    // ten lamps where rain takes nine at most.
    for (const Refused& refused : {Refused{"fire", QStringLiteral("red, pink"), QStringLiteral("'pink' is no lamp.")},
                                   Refused{"plasma", QStringLiteral("red"),
                                           QStringLiteral("The effect plasma takes 2 to 9 lamps.")},
                                   Refused{"rain", QStringLiteral("A B C D E F G H I A"),
                                           QStringLiteral("The effect rain takes 1 to 9 lamps.")}}) {
        ChooseData(*dialog.Kind, QString::fromLatin1(refused.effect));
        dialog.Lamps->setText(refused.lamps);
        EXPECT_EQ(dialog.Count->text(), refused.says);
        EXPECT_FALSE(ok->isEnabled()) << refused.effect;
        EXPECT_FALSE(dialog.Options());
    }
    // Another effect brings its own lamps back.
    ChooseData(*dialog.Kind, QStringLiteral("matrix"));
    EXPECT_EQ(dialog.Lamps->text(), QStringLiteral("green, white"));
    EXPECT_TRUE(ok->isEnabled());
}

// The preview plays the frames OK would make, and starts over after the last.
TEST_F(Effects, previewPlaysTheFramesAndStartsOver)
{
    EffectDialog dialog(form.get());
    ChooseData(*dialog.Kind, QStringLiteral("fire"));
    dialog.Lamps->setText(QStringLiteral("red"));
    dialog.FrameCount->setValue(3);
    EXPECT_EQ(dialog.Count->text(), QStringLiteral("Frame 1 of 3"));
    const QImage first = dialog.Preview->pixmap().toImage();
    int red = 0; // lights of the red lamp, drawn
    // Counts pixels that are strongly red and hardly green, which leaves out black, yellow and
    // white ones.
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            red += qRed(first.pixel(x, y)) > 200 && qGreen(first.pixel(x, y)) < 60;
    EXPECT_GT(red, 0);
    // qWaitFor() keeps the event loop running, which the preview needs to move on by itself.
    // Waiting for 2, 3 and then 1 shows that it wraps after the last frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Count->text() == QStringLiteral("Frame 2 of 3"); }));
    EXPECT_NE(dialog.Preview->pixmap().toImage(), first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Count->text() == QStringLiteral("Frame 3 of 3"); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Count->text() == QStringLiteral("Frame 1 of 3"); }));
    EXPECT_EQ(dialog.Preview->pixmap().toImage(), first);
}

TEST_F(Effects, longMakingKeepsTheWindowAliveAndCanBeCancelled)
{
    const auto lines = OpenFiveFrames();
    const int steps = UndoSteps();
    bool cancelled = false;
    // Queued now but run only when events are processed during the making. If that never happened,
    // or the progress dialog were not found, cancelled would stay false and fail the check below.
    QTimer::singleShot(0, form.get(), [&] {
        if (auto* progress = form->findChild<QProgressDialog*>(QStringLiteral("EffectProgress"))) {
            progress->cancel();
            cancelled = true;
        }
    });
    const EffectOptions options{.frames = kMostFrames, .lamps = {}};
    // Replacing the document would lose all five frames, so this placement shows clearly that a
    // cancelled making leaves the scene and the undo stack alone.
    EXPECT_FALSE(MakeEffectInto(form->editing(), "starfield", options, {Placement::replaceDocument},
                                std::chrono::milliseconds(0)));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Lines(), lines);
    EXPECT_EQ(UndoSteps(), steps);
}

// --- Over the frames ------------------------------------------------------------------------

void ChooseOver(QComboBox& where, QCheckBox& repeat, bool repeated)
{
    ChooseData(where, static_cast<int>(Placement::overFromCurrent));
    repeat.setChecked(repeated);
}

// Opens a dialog from the menu, chooses "over the frames" (repeated or not) and OK; gives the
// frames it made.
using MakeOver = std::vector<std::string> (*)(Effects& test, bool repeat);

struct OverCase {
    const char* name;
    MakeOver make;
    int current; // the frame shown before, 0 for an empty document
    bool repeat;
};

std::vector<std::string> BannerOver(Effects& test, bool repeat)
{
    WhenShown<BannerDialog>([repeat](BannerDialog& dialog) {
        ChooseData(*dialog.Font, QStringLiteral("small"));
        QTest::keyClicks(dialog.Text, "HI");
        dialog.Hold->setValue(1);
        ChooseOver(*dialog.Where, *dialog.Repeat, repeat);
        dialog.accept();
    });
    test.form->TextBanner1->trigger();
    // Only the text is given here, so Hold is set to 1 above to match the default, and the fields
    // the dialog was left with must match the other defaults.
    return compose::MakeBanner(compose::LoadFont("small"), {.text = "HI"}); // 50 frames
}

std::vector<std::string> ImportOver(Effects& test, bool repeat)
{
    // Two pictures, each black on its left half and red on its right.
    const QString path = test.dir.filePath(QStringLiteral("half.gif"));
    // The grid is 41 columns wide and the picture 82 pixels, so 2 pixels make a column and x below
    // 40 is columns 0 to 19. The results index the colour table below, 0 for black and 1 for red.
    const auto half = [](int x, int) { return x < 40 ? 0 : 1; };
    EXPECT_TRUE(test_support::WriteGif(path.toStdString(), 82, 40, {0x000000, 0xFF0000}, {{half, 10}, {half, 10}}));
    test.dialogs.pictureAnswers.push_back(path);
    WhenShown<ImportDialog>([repeat](ImportDialog& dialog) {
        dialog.Fps->setValue(10);
        ChooseOver(*dialog.Where, *dialog.Repeat, repeat);
        dialog.accept();
    });
    test.form->Import1->trigger();
    std::string line;
    // A line runs column by column, so the picture is 20 runs of A followed by 21 runs of D.
    for (int column = 0; column < kGridColumns; ++column)
        line += std::string(kGridRows, column < 20 ? 'A' : 'D');
    return {line, line};
}

std::vector<std::string> EffectOver(Effects& test, bool repeat)
{
    WhenShown<EffectDialog>([repeat](EffectDialog& dialog) {
        ChooseData(*dialog.Kind, QStringLiteral("fire"));
        dialog.FrameCount->setValue(3);
        ChooseOver(*dialog.Where, *dialog.Repeat, repeat);
        dialog.accept();
    });
    test.form->Effect1->trigger();
    // Empty lamps stand for the effect's own, the same as those the dialog fills in when the
    // effect is chosen.
    return MakeEffect("fire", {.frames = 3, .lamps = {}});
}

class FramesOver : public Effects, public ::testing::WithParamInterface<OverCase> {};

// The made frames are laid over those from the current one on: their black lights show the
// frame beneath. They play once, the frames beneath repeating when there are fewer and later
// frames staying; repeated, they loop to the last frame.
TEST_P(FramesOver, theCurrentFrameAndThoseAfterIt)
{
    const OverCase& over = GetParam();
    std::vector<std::string> before;
    if (over.current > 0) {
        before = OpenFiveFrames();
        form->editing().document.GoToFrame(over.current);
    }
    const int steps = UndoSteps();
    const std::vector<std::string> made = over.make(*this, over.repeat);
    ASSERT_GT(made.size(), 0u);
    // Some black light is needed here, or the comparison could pass without any frame beneath
    // showing through.
    ASSERT_THAT(made.front(), ::testing::Contains('A')) << "nothing to see through";

    // The current frame as an index from 0. An empty document has current 0, which is held at
    // index 0 too.
    const std::size_t at = static_cast<std::size_t>(std::max(over.current - 1, 0));
    const std::size_t beneath = before.size() - at;
    // How many frames the made ones cover. Two made frames from frame 2 of 5 have 4 beneath them:
    // repeated they cover 4, played once they cover 2. A banner of 50 covers 50 either way and
    // lengthens the scene.
    const std::size_t laid = over.repeat ? std::max(made.size(), beneath) : made.size();
    std::vector<std::string> expected(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(at));
    // The made frame and the one beneath are each found by their own remainder. With 50 made
    // frames over 4 from index 1, f = 5 lays made[5] over before[1 + 5 % 4], which is index 2.
    for (std::size_t f = 0; f < laid; ++f) {
        std::string line = made[f % made.size()];
        // With nothing beneath, the loop ends at once, so the made line is kept whole and no
        // remainder by zero is taken.
        for (std::size_t p = 0; p < line.size() && beneath > 0; ++p)
            if (line[p] == 'A')
                line[p] = before[at + f % std::min(beneath, laid)][p];
        expected.push_back(line);
    }
    // Frames past the covered ones stay as they were: with 2 made frames from frame 3 of 5, that
    // is the fifth alone.
    for (std::size_t f = at + laid; f < before.size(); ++f)
        expected.push_back(before[f]);
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(Label(), QString::number(at + 1));
    EXPECT_EQ(Picture(), expected[at]);
    EXPECT_EQ(UndoSteps(), steps + 1);
    form->Undo1->trigger();
    EXPECT_EQ(Lines(), before);
}

// The cases set the counts against each other: 50 made frames over 4, 2 over 3 and over 4, 3 over
// 5 and over 1, and 3 into an empty document, where repeating changes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, FramesOver,
                         ::testing::Values(OverCase{"bannerLongerThanTheFramesLeft", BannerOver, 2, false},
                                           OverCase{"bannerLongerRepeatedIsTheSame", BannerOver, 2, true},
                                           OverCase{"pictureOverTheMiddle", ImportOver, 3, false},
                                           OverCase{"pictureRepeatedToTheLast", ImportOver, 2, true},
                                           OverCase{"effectFromTheFirst", EffectOver, 1, false},
                                           OverCase{"effectRepeatedFromTheFirst", EffectOver, 1, true},
                                           OverCase{"effectOnTheLast", EffectOver, 5, false},
                                           OverCase{"effectIntoAnEmptyDocument", EffectOver, 0, false},
                                           OverCase{"effectRepeatedIntoAnEmptyDocument", EffectOver, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SameAsComposer {
    const char* name;
    const char* motion; // still: two frames, fewer than the scene's five; left: 50, more
    bool repeat;
};

class OverLikeTheComposer : public Effects, public ::testing::WithParamInterface<SameAsComposer> {};

// A banner over the frames from the first is the scene nightglow-compose makes with --over.
TEST_P(OverLikeTheComposer, makesTheSameFrames)
{
    const SameAsComposer& c = GetParam();
    OpenFiveFrames();
    // The file OpenFiveFrames() has just written, so the program and the editor work from the same
    // scene. The name has to match the one used there.
    const std::string scene = dir.filePath(QStringLiteral("five.ngq")).toStdString();
    // These options and the fields set in the dialog below have to say the same: white is lamp B,
    // and the hold is 2 in both.
    std::vector<std::string> args{"text", "HI", "--font", "small", "--colour", "white", "--hold", "2"};
    args.insert(args.end(), {"--motion", c.motion, "--over", scene, "-o", "-"});
    if (c.repeat)
        args.push_back("--repeat");
    const test_support::ProgramResult composed = test_support::RunProgram(NIGHTGLOW_COMPOSE_PROGRAM, args);
    ASSERT_EQ(composed.status, 0) << composed.err;
    FrameList expected;
    expected.LoadFromText(composed.out);

    // The program lays the banner from the first frame on, so the editor has to stand there too.
    form->editing().document.GoToFrame(1);
    WhenShown<BannerDialog>([&c](BannerDialog& dialog) {
        ChooseData(*dialog.Font, QStringLiteral("small"));
        ChooseData(*dialog.Colour, QChar('B'));
        ChooseData(*dialog.Background, QChar('A'));
        dialog.Hold->setValue(2);
        // Anything but still is taken as left, which is enough for the two motions the cases use.
        ChooseData(*dialog.Motion, static_cast<int>(std::string_view(c.motion) == "still" ? compose::Motion::still
                                                                                          : compose::Motion::left));
        dialog.Text->setText(QStringLiteral("HI"));
        ChooseOver(*dialog.Where, *dialog.Repeat, c.repeat);
        dialog.accept();
    });
    form->TextBanner1->trigger();
    // Fatal, because the loop would otherwise ask for frames that one of the lists might not have.
    ASSERT_EQ(form->Frames().Count(), expected.Count());
    for (int i = 0; i < expected.Count(); ++i)
        ASSERT_EQ(form->Frames().Get(i), expected.Get(i)) << "frame " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Cases, OverLikeTheComposer,
                         ::testing::Values(SameAsComposer{"fewerFramesPlayOnce", "still", false},
                                           SameAsComposer{"fewerFramesRepeated", "still", true},
                                           SameAsComposer{"moreFrames", "left", false},
                                           SameAsComposer{"moreFramesRepeated", "left", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lights of the blue lamp in a dialog's preview.
int BlueIn(const QLabel& preview)
{
    const QImage image = preview.pixmap().toImage();
    int blue = 0;
    // Counts pixels, not lights. The grid has only 41 x 20 = 820 lights, so the limit of 1000 used
    // below makes sense only because a lit one covers several pixels.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            blue += qBlue(image.pixel(x, y)) > 200 && qRed(image.pixel(x, y)) < 60 && qGreen(image.pixel(x, y)) < 60;
    return blue;
}

// Over the frames, the previews lay what they show over the frame beneath: here the blue fourth.
TEST_F(Effects, previewsShowTheFramesBeneathOverTheFrames)
{
    OpenFiveFrames();
    // Frame 4 of BCDEF is filled with E, the blue lamp, while the text, flames and bar laid over
    // it have no blue of their own.
    form->editing().document.GoToFrame(4);
    const Document& document = form->editing().document;
    BannerDialog banner(form.get(), &document);
    banner.Text->setText(QStringLiteral("HI"));
    EffectDialog effect(form.get(), &document);
    ChooseData(*effect.Kind, QStringLiteral("fire"));
    effect.Lamps->setText(QStringLiteral("red"));
    const QString path = dir.filePath(QStringLiteral("red-bar.gif"));
    // Columns 0 to 3 are red, 8 pixels at 2 for each column, and the black rest lets the frame
    // beneath show through.
    ASSERT_TRUE(test_support::WriteGif(path.toStdString(), 82, 40, {0x000000, 0xFF0000},
                                       {{[](int x, int) { return x < 8 ? 1 : 0; }, 10}}));
    ImportDialog import(path, form.get(), &document);
    for (auto [where, repeat, preview] : {std::tuple{banner.Where, banner.Repeat, banner.Preview},
                                          std::tuple{effect.Where, effect.Repeat, effect.Preview},
                                          std::tuple{import.Where, import.Repeat, import.Preview}}) {
        ChooseData(*where, static_cast<int>(Placement::append));
        EXPECT_FALSE(repeat->isEnabled()) << "repeating means something only over the frames";
        EXPECT_EQ(BlueIn(*preview), 0);
        ChooseData(*where, static_cast<int>(Placement::overFromCurrent));
        EXPECT_TRUE(repeat->isEnabled());
        EXPECT_GT(BlueIn(*preview), 1000) << preview->objectName().toStdString();
    }
}

} // namespace
} // namespace nightglow::editor::testing
