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

namespace nightglow::editor::testing {
namespace {

void ChooseData(QComboBox& box, const QVariant& data)
{
    box.setCurrentIndex(box.findData(data));
}

class Effects : public EditorTest {
protected:
    int UndoSteps() { return form->history().Stack().count(); }
};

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
    WhenShown<EffectDialog>([&chosen](EffectDialog& dialog) {
        ChooseData(*dialog.Kind, QString::fromLatin1(chosen.name));
        dialog.FrameCount->setValue(chosen.options.frames);
        dialog.Seed->setValue(static_cast<int>(chosen.options.seed));
        dialog.Lamps->setText(chosen.lamps);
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
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            red += qRed(first.pixel(x, y)) > 200 && qGreen(first.pixel(x, y)) < 60;
    EXPECT_GT(red, 0);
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
    QTimer::singleShot(0, form.get(), [&] {
        if (auto* progress = form->findChild<QProgressDialog*>(QStringLiteral("EffectProgress"))) {
            progress->cancel();
            cancelled = true;
        }
    });
    const EffectOptions options{.frames = kMostFrames, .lamps = {}};
    EXPECT_FALSE(MakeEffectInto(form->editing(), "starfield", options, Placement::replaceDocument,
                                std::chrono::milliseconds(0)));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Lines(), lines);
    EXPECT_EQ(UndoSteps(), steps);
}

// --- Over the frames ------------------------------------------------------------------------

// Opens a dialog from the menu, chooses "over the frames" and OK; gives the frames it made.
using MakeOver = std::vector<std::string> (*)(Effects& test);

struct OverCase {
    const char* name;
    MakeOver make;
    int current; // the frame shown before, 0 for an empty document
};

std::vector<std::string> BannerOver(Effects& test)
{
    WhenShown<BannerDialog>([](BannerDialog& dialog) {
        ChooseData(*dialog.Font, QStringLiteral("small"));
        QTest::keyClicks(dialog.Text, "HI");
        dialog.Hold->setValue(1);
        ChooseData(*dialog.Where, static_cast<int>(Placement::overFromCurrent));
        dialog.accept();
    });
    test.form->TextBanner1->trigger();
    return compose::MakeBanner(compose::LoadFont("small"), {.text = "HI"}); // 50 frames
}

std::vector<std::string> ImportOver(Effects& test)
{
    // Two pictures, each black on its left half and red on its right.
    const QString path = test.dir.filePath(QStringLiteral("half.gif"));
    const auto half = [](int x, int) { return x < 40 ? 0 : 1; };
    EXPECT_TRUE(test_support::WriteGif(path.toStdString(), 82, 40, {0x000000, 0xFF0000}, {{half, 10}, {half, 10}}));
    test.dialogs.pictureAnswers.push_back(path);
    WhenShown<ImportDialog>([](ImportDialog& dialog) {
        ChooseData(*dialog.Where, static_cast<int>(Placement::overFromCurrent));
        dialog.accept();
    });
    test.form->Import1->trigger();
    std::string line;
    for (int column = 0; column < kGridColumns; ++column)
        line += std::string(kGridRows, column < 20 ? 'A' : 'D');
    return {line, line};
}

std::vector<std::string> EffectOver(Effects& test)
{
    WhenShown<EffectDialog>([](EffectDialog& dialog) {
        ChooseData(*dialog.Kind, QStringLiteral("fire"));
        dialog.FrameCount->setValue(3);
        ChooseData(*dialog.Where, static_cast<int>(Placement::overFromCurrent));
        dialog.accept();
    });
    test.form->Effect1->trigger();
    return MakeEffect("fire", {.frames = 3, .lamps = {}});
}

class FramesOver : public Effects, public ::testing::WithParamInterface<OverCase> {};

// The made frames take the place of those from the current one on; their black lights show the
// frame beneath, the frames beneath repeating when there are fewer; later frames stay.
TEST_P(FramesOver, theCurrentFrameAndThoseAfterIt)
{
    const OverCase& over = GetParam();
    std::vector<std::string> before;
    if (over.current > 0) {
        before = OpenFiveFrames();
        form->editing().document.GoToFrame(over.current);
    }
    const int steps = UndoSteps();
    const std::vector<std::string> made = over.make(*this);
    ASSERT_GT(made.size(), 0u);
    ASSERT_THAT(made.front(), ::testing::Contains('A')) << "nothing to see through";

    const int at = std::max(over.current - 1, 0);
    const int beneath = static_cast<int>(before.size()) - at;
    std::vector<std::string> expected(before.begin(), before.begin() + at);
    for (std::size_t f = 0; f < made.size(); ++f) {
        std::string line = made[f];
        for (std::size_t p = 0; p < line.size() && beneath > 0; ++p)
            if (line[p] == 'A')
                line[p] = before[static_cast<std::size_t>(at) + f % static_cast<std::size_t>(beneath)][p];
        expected.push_back(line);
    }
    for (std::size_t f = static_cast<std::size_t>(at) + made.size(); f < before.size(); ++f)
        expected.push_back(before[f]);
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(Label(), QString::number(at + 1));
    EXPECT_EQ(Picture(), expected[static_cast<std::size_t>(at)]);
    EXPECT_EQ(UndoSteps(), steps + 1);
    form->Undo1->trigger();
    EXPECT_EQ(Lines(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, FramesOver,
                         ::testing::Values(OverCase{"bannerLongerThanTheFramesLeft", BannerOver, 2},
                                           OverCase{"pictureOverTheMiddle", ImportOver, 3},
                                           OverCase{"effectFromTheFirst", EffectOver, 1},
                                           OverCase{"effectOnTheLast", EffectOver, 5},
                                           OverCase{"effectIntoAnEmptyDocument", EffectOver, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace nightglow::editor::testing
