/*
 * Compares a newly shown editor window with fixed expectations: the pixels of its pictures, the
 * names, captions and shortcuts of its menus, and the place of its buttons and panels. Further
 * tests disturb the window by resizing it, by activating another one or by sending Space to it or
 * its children, and check that the document changes only where it should. Most expectations stand
 * in tables walked under a trace of the item's name, so a failure tells which entry broke.
 * Positions of nested widgets are first mapped to the central widget.
 */
#include "editor_fixture.h"

#include "core/grid.h"

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

namespace nightglow::editor::testing {
namespace {

// Left to right as on the strip; the index is the pixel column divided by 15.
constexpr std::array<TColor, 8> kStripColours{clWhite, clYellow, clRed, clBlue, clGreen, clMaroon, clPurple, clFuchsia};

QRect InClientArea(const TForm1& form, const QWidget* widget)
{
    // geometry() would be relative to the direct parent, which differs between widgets inside
    // panels and those outside. mapTo() needs the central widget to be an ancestor of the widget.
    return QRect(widget->mapTo(form.centralWidget(), QPoint(0, 0)), widget->size());
}

TEST_F(EditorTest, firstActivationShowsPaletteYellowSwatchBlankGridAndFrameOne)
{
    const Canvas& strip = form->Image1->canvas();
    ASSERT_EQ(strip.Width(), 155);
    ASSERT_EQ(strip.Height(), 13);
    for (int x = 0; x < strip.Width(); ++x) {
        for (int y = 0; y < strip.Height(); ++y) {
            // Each colour takes 14 columns and a silver one follows: yellow covers 15 to 28,
            // column 29 is the gap, and column 30 gives index 2, red. The eighth colour ends at
            // 118, and the strip is silver from there to its right edge. The colours fill the
            // whole height of 13.
            const bool inSwatch = x < 119 && x % 15 != 14 && y <= 12;
            const TColor expected = inSwatch ? kStripColours[static_cast<std::size_t>(x / 15)] : clSilver;
            ASSERT_EQ(strip.Pixels(x, y), expected) << "strip pixel " << x << "," << y;
        }
    }

    const Canvas& swatch = form->Image3->canvas();
    for (int x = 0; x < swatch.Width(); ++x)
        for (int y = 0; y < swatch.Height(); ++y)
            ASSERT_EQ(swatch.Pixels(x, y), clYellow);

    // The letter A fills the picture with unlit cells, the blank grid.
    EXPECT_EQ(Picture(), Filled('A'));
    const Canvas& grid = form->Image2->canvas();
    EXPECT_EQ(grid.Width(), 523);
    EXPECT_EQ(grid.Height(), 274);
    EXPECT_EQ(grid.Pixels(0, 0), clBlack) << "no visible outline on the first blank grid";
    EXPECT_EQ(grid.Pixels(15, 10), clSilver) << "ring of cell (0, 0)";
    EXPECT_EQ(grid.Pixels(15, 15), clBlack);
    EXPECT_EQ(Label(), "1");
    EXPECT_EQ(form->Frames().Count(), 0);
    // The drawing colour has to agree with the yellow swatch checked above.
    EXPECT_EQ(form->CurrentColour(), clYellow);
}

TEST_F(EditorTest, windowHasCaptionMenuAndReferenceClientArea)
{
    EXPECT_EQ(form->windowTitle(), "Nightglow");
    EXPECT_FALSE(form->windowIcon().isNull());
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(form->centralWidget()->size(), QSize(523, 330));
    // The client area begins directly under the menu bar, so its 330 pixels of height do not
    // include the menu.
    EXPECT_EQ(form->centralWidget()->y(), form->menuBar()->height());

    // The specified items keep names and captions; New, Open and Save As carry the usual
    // shortcuts on purpose, the others none.
    struct Item {
        QAction* action;
        const char* name;
        const char* caption;
        // An empty sequence demands that the action has no shortcut at all.
        QKeySequence keys;
    };
    const Item items[] = {
        {form->New1, "New1", "&New", QKeySequence(QStringLiteral("Ctrl+N"))},
        {form->Open1, "Open1", "&Open", QKeySequence(QStringLiteral("Ctrl+O"))},
        {form->SaveAs1, "SaveAs1", "&Save As", QKeySequence(QStringLiteral("Ctrl+Shift+S"))},
        {form->About1, "About1", "&About..", QKeySequence()},
        {form->Add1, "Add1", "&Add", QKeySequence()},
        {form->Update1, "Update1", "&Update", QKeySequence()},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(item.action->objectName(), item.name);
        EXPECT_EQ(item.action->text(), item.caption);
        EXPECT_EQ(item.action->shortcut(), item.keys);
    }
    const auto menus = form->menuBar()->actions();
    // Fatal on a mismatch, because the lines below index entries 0 to 7.
    ASSERT_EQ(menus.size(), 8);
    EXPECT_EQ(menus[0]->text(), "&File");
    QList<QAction*> file = menus[0]->menu()->actions();
    // Separators are dropped from this copy of the list, so the test fixes the order of the
    // commands but not their grouping.
    file.removeIf([](QAction* a) { return a->isSeparator(); });
    // Looked up by object name; if it is not found, the null pointer makes the list comparison
    // fail. The cast below only removes the const of this variable, since the list holds non-const
    // pointers.
    const QAction* quit = form->findChild<QAction*>(QStringLiteral("Quit1"));
    EXPECT_EQ(file,
              (QList<QAction*>{form->New1, form->Open1, form->Save1, form->SaveAs1, form->Import1, form->ReopenUnsaved1,
                               form->About1, const_cast<QAction*>(quit)}));
    EXPECT_EQ(menus[1]->text(), "Functions");
    // Compared without removing separators, so one added to this menu would fail the test.
    EXPECT_EQ(menus[1]->menu()->actions(), (QList<QAction*>{form->Add1, form->Update1}));
    EXPECT_EQ(menus[2]->menu(), form->EditMenu);
    EXPECT_EQ(menus[3]->menu(), form->PictureMenu);
    EXPECT_EQ(menus[4]->menu(), form->DrawMenu);
    EXPECT_EQ(menus[5]->text(), "&View");
    EXPECT_EQ(menus[6]->menu(), form->PlayMenu);
    EXPECT_EQ(menus[6]->text(), "&Play");
    EXPECT_EQ(form->PlayMenu->actions(), (QList<QAction*>{form->Pause1, form->GoToFrame1}));
    EXPECT_EQ(menus[7]->menu(), form->ToolsMenu);
    EXPECT_EQ(form->ToolsMenu->title(), "&Tools");
    QList<QAction*> tools = form->ToolsMenu->actions();
    tools.removeIf([](QAction* a) { return a->isSeparator(); });
    EXPECT_EQ(tools, (QList<QAction*>{form->TextBanner1, form->Effect1, form->LiveOutput1, form->SendToLights1}));
    EXPECT_EQ(form->LiveOutput1->text(), QStringLiteral("&Live Output…"));
    EXPECT_EQ(form->SendToLights1->text(), QStringLiteral("&Send to Lights"));
    EXPECT_EQ(form->SendToLights1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_TRUE(form->SendToLights1->isCheckable());
    EXPECT_EQ(form->TextBanner1->text(), QStringLiteral("&Text Banner…"));
    EXPECT_EQ(form->Effect1->text(), QStringLiteral("&Effect…"));
    EXPECT_EQ(form->Effect1->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B));
    EXPECT_EQ(form->Import1->text(), QStringLiteral("&Import…"));
}

TEST_F(EditorTest, toolbarButtonsSitAtTheirPositionsWithTheirHints)
{
    struct Button {
        QToolButton* button;
        const char* name;
        int x;
        const char* hint;
    };
    // Buttons are 23 pixels wide, so those of a group touch, as at 4, 27 and 50. A larger step,
    // such as from 50 to 88, leaves a gap between groups.
    const Button buttons[] = {
        {form->SpeedButton10, "SpeedButton10", 4, "New"},
        {form->SpeedButton8, "SpeedButton8", 27, "Open"},
        {form->SpeedButton9, "SpeedButton9", 50, "Save"},
        {form->SpeedButton3, "SpeedButton3", 88, "Add"},
        {form->Update, "Update", 111, "Update"},
        {form->SpeedButton11, "SpeedButton11", 134, "Delete"},
        {form->SpeedButton4, "SpeedButton4", 168, "First"},
        {form->SpeedButton1, "SpeedButton1", 191, "Previous"},
        {form->SpeedButton2, "SpeedButton2", 214, "Next"},
        {form->SpeedButton7, "SpeedButton7", 237, "Last"},
        {form->SpeedButton5, "SpeedButton5", 272, "Play"},
        {form->SpeedButton6, "SpeedButton6", 295, "Stop"},
    };
    // With the panel at the origin of the client area, the buttons' positions within the panel are
    // also their positions in the client area.
    EXPECT_EQ(InClientArea(*form, form->Panel2), QRect(0, 0, 523, 33));
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(b.button->objectName(), b.name);
        EXPECT_EQ(b.button->parentWidget(), form->Panel2);
        EXPECT_EQ(b.button->geometry(), QRect(b.x, 3, 23, 23));
        EXPECT_EQ(b.button->toolTip(), b.hint);
        EXPECT_FALSE(b.button->icon().isNull());
    }
}

TEST_F(EditorTest, gridAndStatusBarFillTheClientArea)
{
    struct Placed {
        QWidget* widget;
        const char* name;
        QRect inClientArea;
    };
    // The parts stack without gaps: the toolbar ends at 33, the grid at 33 + 274 = 307 and the
    // status bar at 307 + 23 = 330, the full height. The strip lies inside its panel with 3 pixels
    // free on the left and right, 11 to 166 within 8 to 169.
    const Placed placed[] = {
        {form->Image2, "Image2", QRect(0, 33, 523, 274)},  {form->Panel1, "Panel1", QRect(0, 307, 523, 23)},
        {form->Panel3, "Panel3", QRect(8, 310, 161, 17)},  {form->Image1, "Image1", QRect(11, 312, 155, 13)},
        {form->Panel4, "Panel4", QRect(173, 310, 20, 17)}, {form->Image3, "Image3", QRect(175, 312, 15, 12)},
        {form->Panel5, "Panel5", QRect(197, 310, 88, 17)}, {form->Label1, "Label1", QRect(234, 312, 38, 13)},
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.widget->objectName(), p.name);
        EXPECT_EQ(InClientArea(*form, p.widget), p.inClientArea);
    }
    const auto* caption = form->Panel5->findChild<QLabel*>(QStringLiteral("Panel5Caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), " Frame");
    // Tested as a bit, since the alignment value also carries the vertical flags.
    EXPECT_TRUE(caption->alignment() & Qt::AlignLeft);
}

TEST_F(EditorTest, resizingKeepsThePicturesAndShowsBlackBeyondThem)
{
    Paint(15, 15);
    const auto before = Pixels();
    form->resize(form->width() + 100, form->height() + 60);
    // Lets pending events, such as those of the new layout, be handled before sizes are read.
    QTest::qWait(0);
    // The widget grows by the added 100 pixels, while the canvas it shows keeps its 523 columns.
    ASSERT_EQ(form->Image2->width(), 623);
    EXPECT_EQ(form->Image2->canvas().Width(), 523);
    EXPECT_EQ(form->Image2->canvas().Height(), 274);
    EXPECT_EQ(Pixels(), before);

    // The canvas alone cannot show what surrounds it, so the widget is rendered: column 600 lies
    // past the picture's 523.
    const QImage shown = form->Image2->grab().toImage();
    EXPECT_EQ(shown.pixelColor(600, 100), QColor(Qt::black)) << "window background beyond the picture";
    EXPECT_EQ(shown.pixelColor(15, 15), QColor(Qt::yellow)) << "the picture, unscaled at the top-left corner";
}

TEST_F(EditorTest, laterActivationsKeepTheDocument)
{
    Paint(15, 15);
    Click(form->SpeedButton3);
    // Painting after Add makes the picture differ from the stored frame, so an activation that
    // redrew either frame 1 or the blank grid would be noticed.
    Paint(27, 15);
    const auto painted = Pixels();

    QWidget other;
    other.show();
    other.activateWindow();
    // Activation arrives asynchronously; without both waits the form might not have lost and
    // regained it before the checks.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    EXPECT_EQ(form->Frames().Count(), 1);
    EXPECT_EQ(Label(), "1");
    EXPECT_EQ(Pixels(), painted);
}

// --- The Space key -----------------------------------------------------------------------------

struct SpaceCase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    // Sends the key to the Add button, which by Qt's own handling is clicked by Space.
    bool focusOnButton;
    friend void PrintTo(const SpaceCase& c, std::ostream* os) { *os << c.name; }
};

class SpaceKey : public EditorTest, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(SpaceKey, addsExactlyOneFrameOnRelease)
{
    Paint(15, 15);
    QWidget* target = form.get();
    if (GetParam().focusOnButton) {
        // Were the button clicked as well, Add would run twice.
        form->SpeedButton3->setFocus();
        target = form->SpeedButton3;
    }
    // Press and release are sent apart to show that the release is what adds the frame. The
    // modifiers have no influence in the cases below.
    QTest::keyPress(target, Qt::Key_Space, GetParam().modifiers);
    EXPECT_EQ(form->Frames().Count(), 0) << "nothing before the release";
    QTest::keyRelease(target, Qt::Key_Space, GetParam().modifiers);
    ASSERT_EQ(form->Frames().Count(), 1);
    EXPECT_EQ(form->Frames().Get(0), Picture());
    EXPECT_EQ(Label(), "1");
}

INSTANTIATE_TEST_SUITE_P(Editor, SpaceKey,
                         ::testing::Values(SpaceCase{"plain", Qt::NoModifier, false},
                                           SpaceCase{"shift", Qt::ShiftModifier, false},
                                           SpaceCase{"ctrl", Qt::ControlModifier, false},
                                           SpaceCase{"alt", Qt::AltModifier, false},
                                           SpaceCase{"focusedButton", Qt::NoModifier, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, spaceHeldDownAddsOneFrameAndOtherKeysNone)
{
    // The key goes to a child label, so the form must also react to keys not addressed to itself.
    QWidget* target = form->Label1;
    QTest::keyPress(target, Qt::Key_Space);
    for (int i = 0; i < 5; ++i) {
        // The final true marks the event as auto-repeat. A held key produces such release and
        // press pairs, and a handler that ignored the mark would add five frames here.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(target, &release);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(target, &press);
    }
    EXPECT_EQ(form->Frames().Count(), 0) << "auto-repeat adds nothing";
    // The one genuine release, which adds the single frame.
    QTest::keyRelease(target, Qt::Key_Space);
    EXPECT_EQ(form->Frames().Count(), 1);

    for (Qt::Key key : {Qt::Key_A, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Plus})
        QTest::keyClick(form.get(), key);
    EXPECT_EQ(form->Frames().Count(), 1);
}

TEST_F(EditorTest, spaceTypedIntoADialogBelongsToTheDialog)
{
    // A child of the form, so its keys could reach the form's Space handling. Being local, it is
    // destroyed before the fixture's form and leaves the parent's list of children by itself.
    QDialog dialog(form.get());
    auto* edit = new QLineEdit(&dialog);
    dialog.show();
    // A full press and release, which would add a frame if the form took it.
    QTest::keyClick(edit, Qt::Key_Space);
    EXPECT_EQ(edit->text(), " ");
    EXPECT_EQ(form->Frames().Count(), 0);
}

} // namespace
} // namespace nightglow::editor::testing
