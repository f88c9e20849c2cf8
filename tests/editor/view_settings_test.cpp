/*
 * Checks that the view settings outlive the window: one window changes them, the stored values are
 * read back, and a second window must start with them. Another test stores unusable values before
 * the start and expects the defaults. A window reads its settings when it starts, so the store has
 * to be ready before Start is called.
 */
#include "editor/frame_strip.h"
#include "editor/main_window.h"
#include "store/registry.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/store_fixture.h"

#include <QAction>
#include <QSpinBox>
#include <QTest>

namespace nightglow::editor {
namespace {

class ViewSettings : public StoreFixture {
protected:
    std::unique_ptr<TForm1> Start()
    {
        // Replaced before the window is built, so the tests do not depend on the size of the real
        // screen.
        TForm1::availableScreen = [] { return QRect(0, 0, 3840, 2160); };
        auto form = std::make_unique<TForm1>();
        form->show();
        form->activateWindow();
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    // Declared before installed, which refers to it, and so destroyed after it.
    test_support::ScriptedDialogs dialogs;
    test_support::DialogsInstalled installed{dialogs};
};

TEST_F(ViewSettings, theFirstStartShowsTheLayoutAndTheNextOneWhatWasChosen)
{
    auto form = Start();
    EXPECT_FALSE(form->Strip->isVisible());
    EXPECT_EQ(form->Zoom(), 1);
    EXPECT_FALSE(form->OnionSkin());
    EXPECT_EQ(form->PlayPaceBox->value(), 50);
    EXPECT_EQ(form->Image2->size(), QSize(523, 274));
    EXPECT_TRUE(form->DrawToolBar->isHidden());
    EXPECT_TRUE(form->Strip->Model()->Grouped());

    form->PlayPaceBox->setValue(25);
    form->DrawToolBar1->trigger();
    form->GroupHeldFrames1->trigger();
    form->FrameStrip1->trigger();
    form->ZoomIn1->trigger();
    form->OnionSkin1->trigger();
    // The window is destroyed before the store is read, so values written as late as its
    // destructor count too.
    form.reset();
    {
        // The block closes the registry before the second window opens it.
        store::TRegistry registry;
        ASSERT_TRUE(registry.OpenKey("Software\\Quorvane\\Nightglow\\Editor", false));
        EXPECT_EQ(registry.ReadInteger("PlayPace"), 25);
        EXPECT_EQ(registry.ReadInteger("FrameStrip"), 1);
        EXPECT_EQ(registry.ReadInteger("Zoom"), 2);
        EXPECT_EQ(registry.ReadInteger("OnionSkin"), 1);
        EXPECT_EQ(registry.ReadInteger("DrawToolBar"), 1);
        EXPECT_EQ(registry.ReadInteger("GroupHeldFrames"), 0);
    }

    form = Start();
    EXPECT_EQ(form->Pace().FramesPerSecond(), 25);
    EXPECT_TRUE(form->Strip->isVisible());
    EXPECT_TRUE(form->FrameStrip1->isChecked());
    EXPECT_EQ(form->Zoom(), 2);
    EXPECT_TRUE(form->OnionSkin());
    EXPECT_TRUE(form->DrawToolBar->isVisible());
    EXPECT_TRUE(form->DrawToolBar1->isChecked());
    EXPECT_FALSE(form->GroupHeldFrames1->isChecked());
    EXPECT_FALSE(form->Strip->Model()->Grouped());
    const Canvas& grid = form->Image2->canvas();
    EXPECT_EQ(QSize(grid.Width(), grid.Height()), form->Image2->size() / 2) << "the bitmap in canvas pixels";
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(ViewSettings, valuesOutOfRangeOrOfAnotherTypeGiveTheDefaults)
{
    // 0x65 is 101, too high a pace; Zoom is text instead of a number; and the two switches hold 2,
    // neither 0 nor 1. The switches have opposite defaults, so reading 2 simply as on or as off
    // would fail for one of them.
    WriteStore(std::string(kHeader) + "[HKEY_LOCAL_MACHINE\\Software\\Quorvane\\Nightglow\\Editor]\n"
               + "\"PlayPace\"=dword:00000065\n\"Zoom\"=\"3\"\n\"FrameStrip\"=dword:00000002\n"
               + "\"GroupHeldFrames\"=dword:00000002\n");
    auto form = Start();
    EXPECT_EQ(form->Pace().FramesPerSecond(), 50);
    EXPECT_EQ(form->Zoom(), 1);
    EXPECT_FALSE(form->Strip->isVisible());
    EXPECT_TRUE(form->Strip->Model()->Grouped());
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

} // namespace
} // namespace nightglow::editor
