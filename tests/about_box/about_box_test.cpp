/*
 * Tests the About window, TForm2, through what a user sees and does: its layout and pictures, its
 * button glyphs, and its answers to keys and clicks. Each test opens new windows through the
 * fixture and reads requests to open a document from dialogs.opened, as scripted dialogs stand in
 * for the desktop. After each test TearDown fails it if those dialogs recorded an error. The
 * windows must really become active, because the initial focus and the key presses depend on it.
 */
#include "editor/about_box.h"
#include "platform/button_glyphs.h"
#include "platform/program_icon.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace nightglow::editor {
namespace {

// Everything in the About window is real but the desktop that opens the documents.
class AboutBox : public testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString(); }

    // Shows a new About window the way the editor does and waits until it has the focus.
    std::unique_ptr<TForm2> Open()
    {
        auto form = std::make_unique<TForm2>();
        form->show();
        form->activateWindow();
        // Key presses need an active window. A timeout is recorded as a failure, but the window is
        // still returned and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    // Must stay declared before `installed`: members are built in order and destroyed in reverse,
    // so the dialogs outlive the object that was given them.
    test_support::ScriptedDialogs dialogs;
    test_support::DialogsInstalled installed{dialogs};
};

TEST_F(AboutBox, isLaidOutAsItsLayoutSays)
{
    const auto form = Open();
    EXPECT_EQ(form->windowTitle(), "About");
    // The frame counts here, so 223 by 116 is the outer size, title bar included.
    EXPECT_EQ(form->frameGeometry().size(), QSize(223, 116));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Whole-number halves: on a 1920 by 1080 screen the corner is at (848, 482).
    EXPECT_EQ(form->frameGeometry().topLeft(), QPoint((screen.width() - 223) / 2, (screen.height() - 116) / 2));
    const Qt::WindowFlags flags = form->windowFlags();
    for (const Qt::WindowType hint : {Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
        EXPECT_FALSE(flags.testFlag(hint)) << hint;
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    // The pixmap may come back in another pixel format, so it is converted before the images are
    // compared.
    EXPECT_EQ(form->windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
              platform::ProgramIconImage());

    struct Text {
        QLabel* label;
        const char* text;
        QPoint at;
        QRgb colour;
        int pixels;
        bool italic;
    };
    for (const Text& t : {Text{form->Label1, "Nightglow", {56, 8}, qRgb(255, 0, 0), 19, false},
                          Text{form->Label2, "By Ann Marlow", {119, 29}, qRgb(0, 0, 0), 11, true},
                          Text{form->Label3, "version 1.1", {64, 32}, qRgb(255, 0, 0), 11, false}}) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(t.label->text(), t.text);
        EXPECT_EQ(t.label->pos(), t.at);
        EXPECT_EQ(t.label->palette().color(QPalette::WindowText).rgb(), t.colour);
        // QFontInfo tells which font is really used, not the one asked for, so a substitute of the
        // wrong size or slant fails here.
        const QFontInfo font(t.label->font());
        EXPECT_EQ(font.pixelSize(), t.pixels);
        EXPECT_EQ(font.italic(), t.italic);
        EXPECT_FALSE(font.fixedPitch());
        // Sized to its text, and the text fits in the window.
        EXPECT_EQ(t.label->size(), t.label->sizeHint());
        // QRect::right() is the last column inside the rectangle, hence the comparison with
        // width() - 1.
        EXPECT_LE(t.label->geometry().right(), form->width() - 1);
    }

    // The two labels share some rows. With the left edges at 64 and 119, the version text may be
    // at most 55 pixels wide.
    EXPECT_LT(form->Label3->geometry().right(), form->Label2->x()); // the version does not run into the credit

    EXPECT_EQ(form->Image1->geometry(), QRect(16, 16, 33, 33));
    EXPECT_EQ(form->Image1->pixmap().toImage().convertToFormat(QImage::Format_ARGB32), platform::ProgramIconImage());
    // Grabbing the widget checks what is painted, while the comparison above checks only the
    // pixmap it was given.
    QImage shown = form->Image1->grab().toImage();
    EXPECT_EQ(shown.pixel(5, 6), qRgb(255, 255, 0)); // unscaled, from the top left corner
    EXPECT_EQ(shown.pixel(26, 23), qRgb(255, 255, 0));

    EXPECT_EQ(form->BitBtn1->geometry(), QRect(32, 56, 75, 25));
    EXPECT_EQ(form->BitBtn2->geometry(), QRect(112, 56, 75, 25));
    EXPECT_EQ(form->BitBtn1->text(), "&ReadMe");
    EXPECT_EQ(form->BitBtn2->text(), "OK");
    EXPECT_TRUE(form->BitBtn2->isDefault());
    EXPECT_EQ(form->BitBtn1->nextInFocusChain(), form->BitBtn2);
    // ReadMe has the focus although OK is the default button; the key test below builds on this.
    EXPECT_EQ(QApplication::focusWidget(), form->BitBtn1);
}

TEST_F(AboutBox, okShowsTheGreyGlyphWhenDisabled)
{
    const auto form = Open();
    const QImage ok = platform::OkGlyph();
    const QIcon icon = form->BitBtn2->icon();
    // The glyph image holds two 18 by 18 pictures side by side: the normal one from x = 0 and the
    // disabled one from x = 18.
    EXPECT_EQ(icon.pixmap(18, 18, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32),
              ok.copy(0, 0, 18, 18));
    EXPECT_EQ(icon.pixmap(18, 18, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32),
              ok.copy(18, 0, 18, 18));
}

// Keys go through the window system, as a user's do, to whatever has the focus.
TEST_F(AboutBox, keysPressTheFocusedButtonAndEscDoesNothing)
{
    struct Case {
        const char* name;
        QList<QPair<Qt::Key, Qt::KeyboardModifiers>> keys;
        int opened;
        bool visible;
    };
    // Enter presses the focused button, so it opens the file at first but hides the window once
    // Tab has moved the focus to OK. Alt+R reaches ReadMe even while OK has the focus.
    const QList<Case> cases = {
        {"Enter right after opening", {{Qt::Key_Return, {}}}, 1, true},
        {"keypad Enter", {{Qt::Key_Enter, Qt::KeypadModifier}}, 1, true},
        {"Space", {{Qt::Key_Space, {}}}, 1, true},
        {"Alt+R from OK", {{Qt::Key_Tab, {}}, {Qt::Key_R, Qt::AltModifier}}, 1, true},
        {"Tab then Enter", {{Qt::Key_Tab, {}}, {Qt::Key_Return, {}}}, 0, false},
        {"Esc", {{Qt::Key_Escape, {}}}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one `dialogs`, so requests left from the case before must go.
        dialogs.opened.clear();
        const auto form = Open();
        for (const auto& [key, modifiers] : c.keys)
            QTest::keyClick(form->windowHandle(), key, modifiers);
        // A mnemonic presses its button after a short animation.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.opened.size() >= c.opened; }, 2000));
        // Where nothing should open, the wait above ends at once, so events still pending are
        // handled here before the checks.
        QCoreApplication::processEvents();
        // The wait accepts more requests than expected; this comparison wants the exact number,
        // and an empty list for 0.
        EXPECT_EQ(dialogs.opened, QStringList(c.opened, "readme.txt"));
        EXPECT_EQ(form->isVisible(), c.visible);
    }
}

TEST_F(AboutBox, readMeOpensTheFileEachTimeAndOkHidesOnlyItsOwnWindow)
{
    const auto first = Open();
    const auto second = Open();
    EXPECT_EQ(first->frameGeometry(), second->frameGeometry()); // both centred

    // Three clicks must give three requests: the window stays open and does not hold back a
    // repeat.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(second->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(dialogs.opened, QStringList(3, "readme.txt"));
    EXPECT_TRUE(second->isVisible());

    // Hides the window opened first while the other stays up, which would fail if the two shared
    // their state.
    QTest::mouseClick(first->BitBtn2, Qt::LeftButton);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
}

} // namespace
} // namespace nightglow::editor
