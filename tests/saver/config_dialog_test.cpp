/*
 * Drives the settings form TForm2 with simulated keys and clicks, then checks what it shows and
 * what it leaves in the registry store. The usual path is to put known settings in the store,
 * build the form, which reads them while it is being built, show and activate it, work its
 * controls and read the store back. That order matters: settings written after the form exists
 * would not be in its controls, and keyboard focus needs an active window. The fixture's dialogs_
 * stands between the form and the user: it records the messages shown and the paths offered, and
 * supplies the answers to the file dialog.
 */
#include "saver/config_dialog.h"

#include "platform/app_title.h"
#include "platform/program_icon.h"
#include "saver/settings.h"
#include "saver_fixture.h"
#include "store/registry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <functional>

namespace nightglow::saver {
namespace {

using testing::SaverFixture;
using testing::TextValue;

class ConfigDialog : public SaverFixture {
protected:
    // The settings as stored now, read the way the dialog writes them.
    std::pair<std::string, std::int32_t> Stored() const
    {
        // A registry object of its own reads the store afresh, so the result does not depend on
        // anything the form holds in memory.
        store::TRegistry registry;
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions return without a value and
        // so do not compile in a function that returns one.
        EXPECT_TRUE(registry.OpenKey(kSettingsKey, false));
        return {registry.ReadString(kScreenSaverFile), registry.ReadInteger(kScreenSaverSpeed)};
    }

    // Needed before a test relies on focus: QApplication::focusWidget() is null while no window of
    // the program is active. A failing ASSERT here leaves only this helper, so the calling test is
    // marked failed but still runs on.
    static void ShowActive(TForm2& form)
    {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
};

// Fixes the look of an untouched form. The frame's size and centre are screen measures, while the
// controls' rectangles are relative to the form itself.
TEST_F(ConfigDialog, laysOutItsControlsCentredWithTheFocusInTheEditBox)
{
    TForm2 form;
    ShowActive(form);
    EXPECT_EQ(form.windowTitle(), "Configure Nightglow Screen Saver");
    EXPECT_EQ(form.frameGeometry().size(), QSize(369, 177));
    for (const Qt::WindowType hint : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
        EXPECT_TRUE(form.windowFlags().testFlag(hint)) << hint;
    EXPECT_FALSE(form.isModal());
    EXPECT_EQ(form.frameGeometry().center(), QGuiApplication::primaryScreen()->geometry().center());
    // Both images are brought to one format first, since QImage counts images of different formats
    // as unequal even when their pixels look the same.
    EXPECT_EQ(form.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
              platform::ProgramIconImage().convertToFormat(QImage::Format_ARGB32));

    struct Place {
        QWidget* control;
        QRect at;
        QString text;
    };
    for (const Place& p : {Place{form.TrackBar1, {8, 24, 265, 33}, {}},
                           {form.Label1, {8, 72, 88, 13}, "Nightglow File:"},
                           {form.Edit1, {8, 85, 265, 21}, ""},
                           {form.BitBtn1, {280, 82, 75, 25}, "&Browse"},
                           {form.BitBtn2, {200, 120, 75, 25}, "OK"},
                           {form.BitBtn3, {280, 120, 75, 25}, "Cancel"}}) {
        SCOPED_TRACE(p.control->metaObject()->className());
        EXPECT_EQ(p.control->geometry(), p.at);
        // Only the buttons have their text and icon compared in this loop. The & in "&Browse"
        // marks the mnemonic, which makes Alt+B press it.
        if (auto* button = qobject_cast<QPushButton*>(p.control)) {
            EXPECT_EQ(button->text(), p.text);
            EXPECT_FALSE(button->icon().isNull());
        }
    }
    EXPECT_EQ(form.Label2->pos(), QPoint(8, 8));
    EXPECT_EQ(form.Label2->text(), "Speed: 20000");
    EXPECT_EQ(form.Label1->text(), "Nightglow File:");
    EXPECT_TRUE(form.BitBtn2->isDefault());

    const QSlider& bar = *form.TrackBar1;
    EXPECT_EQ(bar.orientation(), Qt::Horizontal);
    EXPECT_EQ(std::make_tuple(bar.minimum(), bar.maximum(), bar.value()), std::make_tuple(0, 80000, 20000));
    EXPECT_EQ(std::make_tuple(bar.pageStep(), bar.singleStep(), bar.tickInterval()), std::make_tuple(10000, 1, 10000));
    EXPECT_EQ(bar.tickPosition(), QSlider::TicksAbove);

    EXPECT_EQ(QApplication::focusWidget(), form.Edit1);
    // The edit box has the focus at first but comes last in the tab order: the first Tab goes on
    // to the track bar, and the fifth comes back to where it began. Each key goes to whichever
    // control has the focus at that moment, so one wrong stop shifts the rest.
    QWidget* expectedOrder[] = {form.TrackBar1, form.BitBtn1, form.BitBtn2, form.BitBtn3, form.Edit1};
    for (QWidget* next : expectedOrder) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
}

// Loading takes the path first and the speed second and gives up at the first value it cannot
// read. What was not read keeps its default, an empty path or 20000, and no message appears.
TEST_F(ConfigDialog, readsWhatItCanUntilTheFirstFailureAndLeavesTheKeyBehind)
{
    struct Case {
        const char* name;
        // The text of the values below the settings key; nullopt stands for no key at all, an
        // empty string for a key that holds nothing.
        std::optional<std::string> values;
        QString path;
        int position;
    };
    const std::string file = TextValue("ScreenSaverFile", "/home/ann/winter.ngq");
    // Speeds are hexadecimal: fa is 250, 186a0 is 100000 and is limited to the bar's 80000, and
    // fffffffb is -5 as a signed number and is limited to 0. In PathAsNumberStopsBeforeTheSpeed
    // the speed of 250 is valid but never reached, so the bar stays at 20000. The bytes
    // 2f,61,00,2f,62,00 spell "/a", a NUL, "/b" and a NUL; the path ends at the first NUL.
    const Case cases[] = {
        {"NoKey", std::nullopt, "", 20000},
        {"KeyWithoutValues", "", "", 20000},
        {"BothStored", file + "\"ScreenSaverSpeed\"=dword:000000fa\r\n", "/home/ann/winter.ngq", 250},
        {"SpeedMissing", file, "/home/ann/winter.ngq", 20000},
        {"SpeedAsText", file + TextValue("ScreenSaverSpeed", "250"), "/home/ann/winter.ngq", 20000},
        {"PathAsNumberStopsBeforeTheSpeed",
         "\"ScreenSaverFile\"=dword:00000001\r\n\"ScreenSaverSpeed\"=dword:000000fa\r\n", "", 20000},
        {"SpeedAboveTheRange", file + "\"ScreenSaverSpeed\"=dword:000186a0\r\n", "/home/ann/winter.ngq", 80000},
        {"NegativeSpeed", file + "\"ScreenSaverSpeed\"=dword:fffffffb\r\n", "/home/ann/winter.ngq", 0},
        {"PathUpToItsNul", "\"ScreenSaverFile\"=hex(1):2f,61,00,2f,62,00\r\n\"ScreenSaverSpeed\"=dword:00000007\r\n",
         "/a", 7},
        {"Utf8Path",
         TextValue("ScreenSaverFile", "/home/\xC3\xA5sa/vinter.ngq") + "\"ScreenSaverSpeed\"=dword:00000000\r\n",
         QString::fromUtf8("/home/\xC3\xA5sa/vinter.ngq"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(c.values);
        TForm2 form;
        EXPECT_EQ(form.Edit1->text(), c.path);
        EXPECT_EQ(form.TrackBar1->value(), c.position);
        EXPECT_EQ(form.Label2->text(), SpeedLabelText(c.position));
        // Opened without leave to create it, the key must exist by now. In the NoKey case that can
        // only be because building the form created it.
        store::TRegistry registry;
        EXPECT_TRUE(registry.OpenKey(kSettingsKey, false));
    }
    EXPECT_TRUE(dialogs_.shown.isEmpty());
}

// OK writes both values whether or not they were changed, so a first use stores an empty path and
// 20000. The path is not checked against the file system: "no such/file" is stored as it stands.
TEST_F(ConfigDialog, okStoresThePathAsTypedAndThePositionThenCloses)
{
    struct Case {
        const char* name;
        std::optional<std::string> values;
        // The edit step changes the controls and the confirm step leaves the form; they are kept
        // apart so that one set of changes can be paired with either way of confirming.
        std::function<void(TForm2&)> edit;
        std::function<void(TForm2&)> confirm;
        std::string path;
        std::int32_t speed;
    };
    const auto clickOk = [](TForm2& form) { QTest::mouseClick(form.BitBtn2, Qt::LeftButton); };
    // Return in the edit box reaches OK because that is the form's default button.
    const auto enterInEdit = [](TForm2& form) { QTest::keyClick(form.Edit1, Qt::Key_Return); };
    // A stored 7fffffff is 2147483647; the bar limits it to 80000 while loading, and OK writes
    // that limited value back even if nobody touched it. Values of the wrong type do not survive
    // either: the path stored as a number and the speed stored as "fast" are both replaced by
    // values of the right type, the speed by its default of 20000.
    const Case cases[] = {
        {"FirstUseUnchanged", std::nullopt, [](TForm2&) {}, clickOk, "", 20000},
        {"TypedPathAndEnd", std::nullopt,
         [](TForm2& form) {
             QTest::keyClicks(form.Edit1, "no such/file");
             QTest::keyClick(form.TrackBar1, Qt::Key_End);
         },
         enterInEdit, "no such/file", 80000},
        {"StoredSpeedAboveRangeWrittenBackLimited",
         TextValue("ScreenSaverFile", "/x.ngq") + "\"ScreenSaverSpeed\"=dword:7fffffff\r\n", [](TForm2&) {}, clickOk,
         "/x.ngq", 80000},
        {"EmptiedPathAndHome", TextValue("ScreenSaverFile", "/x.ngq") + "\"ScreenSaverSpeed\"=dword:00000005\r\n",
         [](TForm2& form) {
             form.Edit1->clear();
             QTest::keyClick(form.TrackBar1, Qt::Key_Home);
         },
         clickOk, "", 0},
        {"ValuesOfWrongTypeReplaced", "\"ScreenSaverFile\"=dword:00000001\r\n\"ScreenSaverSpeed\"=\"fast\"\r\n",
         [](TForm2& form) { QTest::keyClicks(form.Edit1, "/home/\xC3\xA5sa/a.ngq"); }, clickOk,
         "/home/\xC3\xA5sa/a.ngq", 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(c.values);
        TForm2 form;
        ShowActive(form);
        c.edit(form);
        c.confirm(form);
        EXPECT_FALSE(form.isVisible());
        // Stored() reads the path as text and the speed as an integer, so this also checks that
        // each was written with its proper type.
        EXPECT_EQ(Stored(), std::make_pair(c.path, c.speed));
    }
    EXPECT_TRUE(dialogs_.shown.isEmpty());
}

// An old Latin-1 name is no valid text: the edit box shows it with a replacement
// character, and only an edit may change the bytes that go back.
TEST_F(ConfigDialog, aPathThatIsNoValidTextGoesBackByteForByteUnlessEdited)
{
    // The byte e5 is a letter in Latin-1, but in UTF-8 it opens a three-byte sequence, and the
    // full stop after it cannot continue one.
    const std::string latin1 = "/tmp/x\xe5.ngq";
    // The path is given as hex(1), text spelt out in bytes, so that e5 gets into the store
    // exactly; the closing 00 is the terminator and no part of the path.
    const std::string stored = "\"ScreenSaverFile\"=hex(1):2f,74,6d,70,2f,78,e5,2e,6e,67,71,00\r\n"
                               "\"ScreenSaverSpeed\"=dword:00000005\r\n";
    // Three ways to reach OK with the same path text as was loaded. TypedAndUndone shows that
    // pressing keys is not what counts as an edit: once the text is back to what was shown, the
    // stored bytes must go back too.
    const std::pair<const char*, std::function<void(TForm2&)>> unedited[] = {
        {"Untouched", [](TForm2&) {}},
        {"SpeedMoved", [](TForm2& form) { QTest::keyClick(form.TrackBar1, Qt::Key_Right); }},
        {"TypedAndUndone",
         [](TForm2& form) {
             // End puts the cursor behind the last character and drops any selection, so the x is
             // added and Backspace removes just that x. Typed over a selection it would replace
             // the path.
             QTest::keyClick(form.Edit1, Qt::Key_End);
             QTest::keyClicks(form.Edit1, "x");
             QTest::keyClick(form.Edit1, Qt::Key_Backspace);
         }},
    };
    for (const auto& [name, edit] : unedited) {
        SCOPED_TRACE(name);
        WriteSettings(stored);
        TForm2 form;
        ShowActive(form);
        EXPECT_EQ(form.Edit1->text(), QString::fromUtf8("/tmp/x\xEF\xBF\xBD.ngq"));
        edit(form);
        QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        EXPECT_EQ(Stored().first, latin1);
    }

    // Now the text really differs: Backspace takes away the final q. The byte e5 cannot be
    // recovered from the shown text, so the replacement character's three bytes EF BF BD are
    // stored in its place.
    WriteSettings(stored);
    TForm2 form;
    ShowActive(form);
    QTest::keyClick(form.Edit1, Qt::Key_End);
    QTest::keyClick(form.Edit1, Qt::Key_Backspace);
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    EXPECT_EQ(Stored().first, "/tmp/x\xEF\xBF\xBD.ng") << "an edited path is stored as shown";
}

// A failed write must not cost the user what was typed: the form stays visible with its text, and
// the message names the value that failed.
TEST_F(ConfigDialog, aWriteThatFailsIsShownAndTheDialogStaysOpen)
{
    // A store below a plain file can be neither created nor written, not even by root.
    WriteFile("plain", "");
    UseStore(dir_ / "plain" / "registry.reg");
    TForm2 form;
    ShowActive(form);
    form.Edit1->setText("/x.ngq");
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    // The list must hold exactly this one entry, in the form title|text. So building the form on
    // the unusable store stayed silent, and after the path failed no second message followed for
    // the speed.
    EXPECT_EQ(dialogs_.shown, QStringList(platform::ApplicationTitle() + "|Failed to set data for 'ScreenSaverFile'."));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Edit1->text(), "/x.ngq");
}

// Each way of leaving without OK hides the form and drops the changes, wherever the focus was when
// Escape was pressed.
TEST_F(ConfigDialog, cancelEscapeAndClosingWriteNothing)
{
    const std::pair<const char*, std::function<void(TForm2&)>> ways[] = {
        {"Cancel", [](TForm2& form) { QTest::mouseClick(form.BitBtn3, Qt::LeftButton); }},
        {"EscapeInEdit", [](TForm2& form) { QTest::keyClick(form.Edit1, Qt::Key_Escape); }},
        {"EscapeOnTrackBar", [](TForm2& form) { QTest::keyClick(form.TrackBar1, Qt::Key_Escape); }},
        {"CloseBox", [](TForm2& form) { form.close(); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        WriteSettings(TextValue("ScreenSaverFile", "/x.ngq") + "\"ScreenSaverSpeed\"=dword:00000005\r\n");
        // Taken before the form is built and compared as the whole text of the store, so a write
        // made on opening would show up as well as one made on leaving.
        const std::string before = StoreText();
        TForm2 form;
        ShowActive(form);
        // Both controls are moved away from the stored "/x.ngq" and 5, so that a write by mistake
        // could not go unnoticed by storing the same values again.
        QTest::keyClicks(form.Edit1, "/other.ngq");
        QTest::keyClick(form.TrackBar1, Qt::Key_End);
        leave(form);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(StoreText(), before);
    }
}

TEST_F(ConfigDialog, theSpeedLabelFollowsEveryMoveOfTheUser)
{
    TForm2 form;
    ShowActive(form);
    QSlider* bar = form.TrackBar1;
    // The positions build on one another, from the default of 20000: one step right and two left
    // give 19999, End and Home jump to 80000 and 0, then a page up and a page down move by 10000
    // each.
    const std::pair<Qt::Key, int> keys[] = {
        {Qt::Key_Right, 20001}, {Qt::Key_Left, 20000},   {Qt::Key_Left, 19999}, {Qt::Key_End, 80000},
        {Qt::Key_Home, 0},      {Qt::Key_PageUp, 10000}, {Qt::Key_PageDown, 0},
    };
    for (const auto& [key, position] : keys) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QTest::keyClick(bar, key);
        EXPECT_EQ(bar->value(), position);
        EXPECT_EQ(form.Label2->text(), QStringLiteral("Speed: %1").arg(position));
    }
    // A click beside the thumb, and dragging the thumb all the way to the right.
    QStyleOptionSlider option;
    // The style needs the bar's range, position and tick side to work out where the groove and
    // thumb lie. The option is filled by hand because QSlider's own method for it is protected.
    option.initFrom(bar);
    option.orientation = Qt::Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.tickPosition = bar->tickPosition();
    const QRect groove = bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, bar);
    // The bar is at 0 here. Three quarters along the groove would be about 60000 if the thumb
    // jumped to the mouse, so 10000 tells the two behaviours apart.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(groove.left() + groove.width() * 3 / 4, groove.center().y()));
    EXPECT_EQ(bar->value(), 10000); // one page towards the click
    EXPECT_EQ(form.Label2->text(), "Speed: 10000");

    // The option must follow the new value before the thumb's rectangle is asked for; otherwise
    // the press would land where the thumb was at 0.
    option.sliderPosition = option.sliderValue = bar->value();
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar);
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb.center());
    // The target lies 40 pixels beyond the bar's right edge, so the position has to stop at the
    // maximum.
    QTest::mouseMove(bar, QPoint(bar->width() + 40, thumb.center().y()));
    EXPECT_EQ(form.Label2->text(), "Speed: 80000"); // while the thumb is still held
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() + 40, thumb.center().y()));
    EXPECT_EQ(bar->value(), 80000);
}

TEST_F(ConfigDialog, browseOffersTheLastChoiceAndKeepsTheTextWhenCancelled)
{
    TForm2 form;
    ShowActive(form);
    QTest::keyClicks(form.Edit1, "/typed.ngq");
    // One answer for each opening of the file dialog, in order: the first picks a file, the
    // second, nullopt, cancels.
    dialogs_.openAnswers = {QString("/home/ann/winter.ngq"), std::nullopt};
    QTest::keyClick(form.windowHandle(), Qt::Key_B, Qt::AltModifier);
    // A mnemonic presses its button with a short animation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.Edit1->text() == "/home/ann/winter.ngq"; }, 2000));
    // This second opening is the cancelled one; the path chosen before must stay in the edit box.
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(form.Edit1->text(), "/home/ann/winter.ngq");
    // The edit box's text is not handed to the dialog; its own last choice is.
    EXPECT_EQ(dialogs_.offeredToOpen, QStringList({"", "/home/ann/winter.ngq"}));
    EXPECT_TRUE(form.isVisible());
}

} // namespace
} // namespace nightglow::saver
