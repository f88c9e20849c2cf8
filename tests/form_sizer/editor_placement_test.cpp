/*
 * Runs the whole main window against a test store to check that its placement survives from one
 * run to the next. Start() builds and shows the form, destroying it writes the bounds, and
 * Stored() reads them back through the registry. Bounds are outer ones, frame included, on both
 * sides of the comparison.
 */
#include "editor/main_window.h"

#include "store/registry.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/store_fixture.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace nightglow::editor {
namespace {

// The key's heading in the store's text; the value lines follow directly after it.
const std::string kPlacement = "[HKEY_LOCAL_MACHINE\\Software\\Quorvane\\Nightglow\\FormSizer\\Form1]\n";

const auto Dword = test_support::DwordValue;

// Declaration order matters: installed refers to dialogs, and form comes last so that it would go
// first.
class EditorPlacement : public StoreFixture {
protected:
    void TearDown() override
    {
        form.reset(); // it keeps its placement as it goes: in the test's store, not after it
        StoreFixture::TearDown();
    }

    // Starts the editor as its main() does; the outer bounds its window has once shown.
    QRect Start()
    {
        form = std::make_unique<TForm1>();
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form->frameGeometry();
    }

    // A missing key gives nullopt, whereas a key that lacks one of the four values makes
    // ReadInteger raise and the test fail.
    std::optional<QRect> Stored() const
    {
        store::TRegistry registry;
        if (!registry.OpenKey("Software\\Quorvane\\Nightglow\\FormSizer\\Form1", false))
            return std::nullopt;
        const int top = registry.ReadInteger("Top");
        const int left = registry.ReadInteger("Left");
        return QRect(left, top, registry.ReadInteger("Width"), registry.ReadInteger("Height"));
    }

    test_support::ScriptedDialogs dialogs;
    test_support::DialogsInstalled installed{dialogs};
    std::unique_ptr<TForm1> form;
};

TEST_F(EditorPlacement, theMainWindowComesBackWhereAndAsLargeAsItWasClosed)
{
    const QRect first = Start();
    EXPECT_EQ(Stored(), std::nullopt);
    // Moved and resized away from the default, so that a second run which ignored the store could
    // not pass by chance.
    form->move(first.x() + 37, first.y() + 21);
    form->resize(form->width() + 50, form->height() + 40);
    form->close();
    const QRect closed = form->frameGeometry();
    // Destroying the form stores the placement, so it must happen before Stored() is asked.
    form.reset();
    EXPECT_EQ(Stored(), closed);

    EXPECT_EQ(Start(), closed);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(EditorPlacement, aDamagedPlacementIsReportedAndTheEditorOpensWithWhatCameBefore)
{
    // Height is left out. The values before it are still applied, so the window appears at left
    // 90, top 80 and 600 wide.
    WriteStore(std::string(kHeader) + kPlacement + Dword("Top", 80) + Dword("Left", 90) + Dword("Width", 600));
    const QRect shown = Start();
    EXPECT_EQ(dialogs.errors, QStringList{"Failed to get data for 'Height'."});
    EXPECT_EQ(shown.topLeft(), QPoint(90, 80));
    EXPECT_EQ(shown.width(), 600);
    EXPECT_TRUE(form->FirstActivationDone());

    form->close();
    const QRect closed = form->frameGeometry();
    form.reset();
    EXPECT_EQ(Stored(), closed); // the next run finds a whole placement again
}

} // namespace
} // namespace nightglow::editor
