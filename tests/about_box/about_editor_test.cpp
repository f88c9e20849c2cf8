/*
 * Drives a real TForm1 to check that its About windows leave the document alone and stay
 * independent of one another. Each test starts with one stored frame and a painted change on top;
 * Current() takes a snapshot of both, and OpenAbout() triggers the form's action and finds the new
 * window among the application's top-level widgets. Error dialogs are collected meanwhile, and a
 * test that raised one fails as it is torn down.
 */
#include "editor/about_box.h"
#include "editor/main_window.h"
#include "tests/support/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace nightglow::editor {
namespace {

QList<TForm2*> VisibleAboutWindows()
{
    QList<TForm2*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* about = qobject_cast<TForm2*>(widget); about && about->isVisible())
            windows << about;
    return windows;
}

// The editor with a document of one frame and a picture that differs from it.
class AboutFromTheEditor : public testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->Image1MouseDown(Qt::LeftButton, 35, 5); // red
        form->Image2MouseDown(Qt::LeftButton, 15, 15);
        form->Add1Click();
        form->Image2MouseDown(Qt::LeftButton, 27, 27); // painted, not stored
    }

    void TearDown() override
    {
        // The form goes first, so an error reported while it is being destroyed still counts.
        form.reset();
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    }

    struct Document {
        std::vector<std::string> lines;
        QString frameNumber;
        TColor colour;
        QImage picture;
        bool operator==(const Document&) const = default;
    };

    Document Current() const
    {
        // The picture is compared as grabbed pixels, so the change that was painted but not stored
        // counts as part of the document.
        Document document{{}, form->Label1->text(), form->CurrentColour(), form->Image2->grab().toImage()};
        for (int i = 0; i < form->Frames().Count(); ++i)
            document.lines.emplace_back(form->Frames().Get(i));
        return document;
    }

    TForm2* OpenAbout()
    {
        // Earlier windows may still be open, so the new one is told apart by not being in this
        // list.
        const auto before = VisibleAboutWindows();
        form->About1->trigger();
        const auto after = VisibleAboutWindows();
        // EXPECT, because ASSERT's bare return does not compile in a function with a result; a
        // missing window comes back as null.
        EXPECT_EQ(after.size(), before.size() + 1);
        for (TForm2* about : after)
            if (!before.contains(about)) {
                EXPECT_TRUE(QTest::qWaitForWindowActive(about));
                return about;
            }
        return nullptr;
    }

    void BackToTheMainWindow()
    {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Members are destroyed in reverse, so the form goes before the installed dialogs, and those
    // before the object they refer to.
    test_support::ScriptedDialogs dialogs;
    test_support::DialogsInstalled installed{dialogs};
    std::unique_ptr<TForm1> form;
};

TEST_F(AboutFromTheEditor, leavingOrClosingAnAboutWindowKeepsTheDocument)
{
    const Document before = Current();
    ASSERT_EQ(before.lines.size(), 1u);

    TForm2* about = OpenAbout();
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(form->isActiveWindow());
    BackToTheMainWindow(); // a click into the main window while the About window stays open
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(Current() == before);

    about->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(about));
    QTest::mouseClick(about->BitBtn2, Qt::LeftButton);
    EXPECT_FALSE(about->isVisible());
    BackToTheMainWindow();
    EXPECT_TRUE(Current() == before);
}

TEST_F(AboutFromTheEditor, eachCommandOpensAnotherWindowInFrontAndOkHidesOnlyItsOwn)
{
    TForm2* first = OpenAbout();
    TForm2* second = OpenAbout();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(second->isActiveWindow());
    EXPECT_EQ(first->frameGeometry(), second->frameGeometry()); // both centred
    EXPECT_FALSE(first->isModal());

    QTest::mouseClick(first->BitBtn2, Qt::LeftButton);
    EXPECT_EQ(VisibleAboutWindows(), QList<TForm2*>{second});

    // A hidden one is not brought back: the next command makes a third window.
    TForm2* third = OpenAbout();
    EXPECT_NE(third, first);
    // The second and the third; the first is hidden, so it is not counted.
    EXPECT_EQ(VisibleAboutWindows().size(), 2);
}

} // namespace
} // namespace nightglow::editor
