/*
 * Checks the platform layer's titles, glyphs, fonts, canvas widget, error guard and file dialogs
 * through what a user would see: exact pixels, painted areas, signals and message texts. The image
 * tests draw or fetch an image and read single pixels back. The dialog tests share a fixture that
 * puts scripted answers in place of real dialogs, so nothing waits for a user, and then read what
 * was shown or offered.
 */
#include "core/error.h"
#include "platform/app_title.h"
#include "platform/button_glyphs.h"
#include "platform/canvas_image.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/layout_font.h"
#include "platform/program_icon.h"
#include "tests/support/scripted_dialogs.h"

#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <new>

namespace nightglow::platform {
namespace {

// The order of the members matters: installed is built from dialogs, so dialogs must be declared
// first. Destruction runs the other way round, so dialogs is still there while installed is being
// destroyed.
class WithScriptedDialogs : public testing::Test {
protected:
    test_support::ScriptedDialogs dialogs;
    test_support::DialogsInstalled installed{dialogs};
};

TEST(ApplicationTitle, isTheFileNameUpToItsFirstPeriodWithTheRestLowerCase)
{
    struct Case {
        const char* path;
        const char* title;
    };
    // The folder is dropped, the rest is cut at its first period, and letters after the first
    // become lower case: /opt/NIGHTGLOW.Saver.bin gives NIGHTGLOW, then Nightglow. A name that
    // begins with a period leaves nothing.
    for (const Case c : {Case{"/usr/bin/nightglow-editor", "nightglow-editor"},
                         {"/opt/NIGHTGLOW.Saver.bin", "Nightglow"},
                         {"Editor.exe", "Editor"},
                         {"/x/.hidden", ""},
                         {"a", "a"}}) {
        EXPECT_EQ(TitleFromProgramPath(QString::fromLatin1(c.path)), QString::fromLatin1(c.title)) << c.path;
    }
}

TEST(ButtonGlyphs, areAQuestionMarkAndMarksWithTheirGreyOutlines)
{
    const QImage help = HelpGlyph();
    ASSERT_EQ(help.size(), QSize(18, 18));
    EXPECT_EQ(qAlpha(help.pixel(0, 0)), 0);
    EXPECT_EQ(help.pixel(9, 13), qRgb(0, 0, 128)); // the dot
    EXPECT_EQ(qAlpha(help.pixel(9, 11)), 0);       // the gap above it

    struct Case {
        const char* name;
        QImage glyphs;
        QRgb colour;
    };
    for (const Case& c : {Case{"OK", OkGlyph(), qRgb(0, 128, 0)}, Case{"Cancel", CancelGlyph(), qRgb(200, 0, 0)}}) {
        SCOPED_TRACE(c.name);
        // Two squares of 18 pixels lie side by side, the normal mark on the left and the disabled
        // one on the right, so x in one matches 18 + x in the other. The size must hold before the
        // loops read pixels.
        ASSERT_EQ(c.glyphs.size(), QSize(36, 18));
        int inked = 0, grey = 0, inkLeft = 0;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 18; ++x) {
                const QRgb normal = c.glyphs.pixel(x, y);
                const QRgb disabled = c.glyphs.pixel(18 + x, y);
                // Adding a comparison counts the pixels for which it holds. inkLeft counts all
                // visible pixels and inked those of the exact colour, so equal totals mean that
                // the mark has no blended edges.
                inkLeft += qAlpha(normal) != 0;
                inked += normal == c.colour;
                grey += disabled == qRgb(128, 128, 128);
                EXPECT_TRUE(qAlpha(disabled) == 0 || disabled == qRgb(128, 128, 128)) << x << "," << y;
                if (qAlpha(disabled) != 0) { // an outline: only where the mark is
                    EXPECT_EQ(normal, c.colour) << x << "," << y;
                }
            }
        EXPECT_EQ(inked, inkLeft);
        // Lower bounds keep an empty image from passing, since the checks inside the loop would
        // all hold for it.
        EXPECT_GT(inked, 40);
        EXPECT_GT(grey, 20);
        EXPECT_LT(grey, inked); // the inside of the mark stays empty
    }
}

// The layouts place captions for narrow letters: the desktop's default sans is too wide.
TEST(LayoutFont, isANarrowSansAtItsPixelHeight)
{
    const QStringList narrow{"MS Sans Serif", "Microsoft Sans Serif", "Arial",    "Liberation Sans",
                             "Arimo",         "Nimbus Sans",          "Helvetica"};
    for (const LayoutFace face : {LayoutFace::MsSansSerif, LayoutFace::Arial})
        for (const int pixels : {11, 19}) {
            // QFontInfo describes the font that was really matched, not the one asked for, so the
            // family depends on what is installed; any from the list will do.
            const QFontInfo font(LayoutFont(pixels, face));
            EXPECT_TRUE(narrow.contains(font.family())) << font.family().toStdString();
            EXPECT_EQ(font.pixelSize(), pixels);
            EXPECT_FALSE(font.italic());
        }
}

TEST(ProgramIcon, isThirtyYellowDotsOnTransparent)
{
    const QImage icon = ProgramIconImage();
    ASSERT_EQ(icon.size(), QSize(32, 32));
    int yellow = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = icon.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            EXPECT_EQ(pixel, qRgb(255, 255, 0)) << x << "," << y;
            ++yellow;
        }
    // Each dot covers 2 × 2 pixels, 120 in all.
    EXPECT_EQ(yellow, 30 * 4);
    EXPECT_EQ(icon.pixel(5, 6), qRgb(255, 255, 0));
    EXPECT_EQ(icon.pixel(26, 23), qRgb(255, 255, 0)); // last dot: (5 + 20, 6 + 16) and its 2 × 2
    // The first dot covers columns 5 and 6, so column 7 is already the gap beside it.
    EXPECT_EQ(qAlpha(icon.pixel(7, 6)), 0);
}

TEST(TImage, convertsColoursAndKeepsItsFirstSize)
{
    TImage image;
    // The first resize fixes the canvas at 20 × 10; the later one changes the widget alone, and
    // what was drawn stays.
    image.resize(20, 10);
    Canvas& canvas = image.canvas();
    canvas.SetPixel(1, 2, clRed);
    // Canvas colours keep red in the lowest byte, the reverse of QRgb: 0x00332211 is red 0x11,
    // green 0x22 and blue 0x33.
    canvas.SetPixel(3, 4, 0x00332211);
    image.resize(200, 100);
    EXPECT_EQ(image.canvas().Width(), 20);
    EXPECT_EQ(image.canvas().Height(), 10);

    const QImage shown = ToQImage(image.canvas());
    EXPECT_EQ(shown.pixel(1, 2), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(3, 4), qRgb(0x11, 0x22, 0x33));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 255, 255));
    // With an area given, pixel (0, 0) of the result is the area's corner, (3, 4) on the canvas.
    // The area may reach past the canvas, as 50 × 50 does here.
    EXPECT_EQ(ToQImage(canvas, QRect(3, 4, 50, 50)).pixel(0, 0), qRgb(0x11, 0x22, 0x33));
}

// Records the areas a widget is asked to repaint.
class PaintedAreas : public QObject {
public:
    explicit PaintedAreas(QWidget* widget) { widget->installEventFilter(this); }
    QRegion areas;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            areas += static_cast<QPaintEvent*>(event)->region();
        // The event is only observed: returning true would stop it before the widget could paint.
        return false;
    }
};

TEST(TImage, showsEveryColourOpaqueAndRepaintsOnlyWhatWasDrawn)
{
    TImage image;
    image.resize(40, 30);
    Canvas& canvas = image.canvas();
    image.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&image));
    // This whole repaint has to be over before PaintedAreas starts listening, or its region would
    // be added to the ellipse's.
    image.changed(); // the new canvas, shown whole once
    QCoreApplication::processEvents();

    PaintedAreas painted(&image);
    canvas.Pen.Color = clBlue;
    canvas.Brush.Color = clPurple;
    canvas.Ellipse(5, 6, 16, 17);
    image.changed();
    // Painting happens later, from the event loop, so wait for the first paint; the call after it
    // lets any further one arrive and be counted.
    QTRY_VERIFY(!painted.areas.isEmpty());
    QCoreApplication::processEvents();
    // The right and bottom edges of the ellipse's box are left out: 16 - 5 and 17 - 6 make 11 ×
    // 11.
    EXPECT_EQ(painted.areas, QRegion(5, 6, 11, 11));

    // What a widget shows ends up in images of several formats (the screen's, a grab, a print):
    // the canvas's colours must arrive exactly and opaque in each.
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage shown(image.size(), format);
        // Green appears nowhere on the canvas, so a pixel left unpainted or partly transparent
        // would show it.
        shown.fill(Qt::green);
        image.render(&shown);
        SCOPED_TRACE(testing::Message() << "format " << format);
        EXPECT_EQ(shown.pixel(10, 11), qRgb(128, 0, 128)); // fill
        EXPECT_EQ(shown.pixel(5, 11), qRgb(0, 0, 255));    // ring
        EXPECT_EQ(shown.pixel(5, 6), qRgb(255, 255, 255)); // corner of the box, untouched
    }
}

TEST(TImage, reportsMouseDownWithButtonAndPosition)
{
    TImage image;
    image.resize(50, 50);
    image.show();
    QSignalSpy spy(&image, &TImage::mouseDown);
    QTest::mouseClick(&image, Qt::RightButton, {}, QPoint(7, 9));
    // A click is a press and a release; only the press may be reported.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(spy[0][1].toInt(), 7);
    EXPECT_EQ(spy[0][2].toInt(), 9);
}

TEST_F(WithScriptedDialogs, guardShowsTheErrorWithAFullStopAndEndsTheHandlerThere)
{
    struct Case {
        const char* name;
        std::function<void()> raise;
        QString shown;
    };
    const Case cases[] = {
        {"the core's error", [] { throw Error("List index out of bounds"); }, "List index out of bounds."},
        {"memory running out", [] { throw std::bad_alloc(); }, "Out of memory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one dialogs object, so messages from the row before must go first.
        dialogs.shown.clear();
        int steps = 0;
        Guard(nullptr, [&] {
            ++steps;
            c.raise();
            ++steps;
        });
        // The second increment is never reached, and the exception does not leave Guard, or the
        // test would end here.
        EXPECT_EQ(steps, 1);
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0], ApplicationTitle() + "|" + c.shown);
    }
}

TEST_F(WithScriptedDialogs, fileDialogOffersItsLastChoiceAndKeepsItOnCancel)
{
    TFileDialog open(FileDialogKind::Open);
    TFileDialog save(FileDialogKind::Save);
    // std::nullopt plays the user cancelling. The second Execute then returns false, and FileName
    // is still the first choice.
    dialogs.openAnswers = {QString("/a/one.ngq"), std::nullopt};
    dialogs.saveAnswers = {QString("/b/two.ngq")};
    EXPECT_TRUE(open.Execute(nullptr));
    EXPECT_FALSE(open.Execute(nullptr));
    EXPECT_TRUE(save.Execute(nullptr));
    EXPECT_EQ(open.FileName, "/a/one.ngq");
    EXPECT_EQ(save.FileName, "/b/two.ngq");
    // The first time nothing is offered, the second time the earlier choice. The save dialog has
    // its own memory and starts empty.
    EXPECT_EQ(dialogs.offeredToOpen, (QStringList{"", "/a/one.ngq"}));
    EXPECT_EQ(dialogs.offeredToSave, QStringList{""});
}

} // namespace
} // namespace nightglow::platform
