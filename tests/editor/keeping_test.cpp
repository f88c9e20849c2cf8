// What is not kept yet shows: a picture that differs from its frame (status bar and strip) and
// frames that differ from the file; "no frames" for an empty list.
#include "editor/frame_strip.h"
#include "editor/history.h"
#include "editor_fixture.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

#include <functional>

namespace nightglow::editor::testing {
namespace {

class Keeping : public EditorTest {
protected:
    bool MarkedUnstored() const
    {
        const bool words = form->KeepLabel->text().contains(QStringLiteral("Not stored"));
        if (form->Frames().Count() > 0) {
            EXPECT_EQ(words, form->Strip->UnstoredNumber() != 0) << "the strip marks what the status bar says";
        }
        return words;
    }
};

struct Storing {
    const char* name;
    std::function<void(Keeping&)> act; // after frame 2 of five was painted on
    int markedAfter;                   // the frame the strip marks, 0 for none
};

class MarkGoes : public Keeping, public ::testing::WithParamInterface<Storing> {};

TEST_P(MarkGoes, whenThePictureIsStoredOrAnotherFrameShown)
{
    OpenFiveFrames();
    form->ShowFrameStrip(true);
    Click(form->SpeedButton2);
    EXPECT_FALSE(MarkedUnstored());
    Pick(37, 6); // red on the yellow frame
    Paint(15, 15);
    EXPECT_TRUE(MarkedUnstored());
    EXPECT_EQ(form->Strip->UnstoredNumber(), 2);
    GetParam().act(*this);
    EXPECT_EQ(form->Strip->UnstoredNumber(), GetParam().markedAfter);
    EXPECT_EQ(MarkedUnstored(), GetParam().markedAfter != 0);
}

INSTANTIATE_TEST_SUITE_P(Editor, MarkGoes,
                         ::testing::Values(Storing{"add", [](Keeping& t) { t.Click(t.form->SpeedButton3); }, 0},
                                           Storing{"update", [](Keeping& t) { t.Click(t.form->Update); }, 0},
                                           Storing{"next", [](Keeping& t) { t.Click(t.form->SpeedButton2); }, 0},
                                           Storing{"stripClick", [](Keeping& t) { t.form->document().GoToFrame(4); },
                                                   0},
                                           Storing{"paintedBackToYellow",
                                                   [](Keeping& t) {
                                                       t.Pick(28, 6);
                                                       t.Paint(15, 15);
                                                   },
                                                   0},
                                           // The stroke undone and done again: the mark follows the picture.
                                           Storing{"redoneStroke",
                                                   [](Keeping& t) {
                                                       t.form->Undo1->trigger();
                                                       t.form->Redo1->trigger();
                                                   },
                                                   2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Keeping, anEmptyListMarksAPictureThatIsNotBlank)
{
    EXPECT_EQ(form->FrameCountLabel->text(), QStringLiteral("no frames"));
    EXPECT_FALSE(MarkedUnstored());
    Paint(15, 15);
    EXPECT_TRUE(MarkedUnstored());
    EXPECT_EQ(form->Strip->UnstoredNumber(), 0) << "no frame to mark";
    Click(form->SpeedButton3);
    EXPECT_FALSE(MarkedUnstored());
    EXPECT_EQ(form->FrameCountLabel->text(), QStringLiteral("of 1"));
    Click(form->SpeedButton11);
    EXPECT_EQ(form->FrameCountLabel->text(), QStringLiteral("no frames"));
    // Navigation still shows the frame without asking; undo and redo bring the stroke back.
    Paint(15, 15);
    Click(form->SpeedButton3);
    Paint(27, 15);
    Click(form->SpeedButton4);
    EXPECT_FALSE(MarkedUnstored());
    EXPECT_EQ(Picture()[static_cast<std::size_t>(CellIndex(1, 0))], 'A');
    form->Undo1->trigger();
    form->Redo1->trigger();
    EXPECT_EQ(Picture()[static_cast<std::size_t>(CellIndex(1, 0))], 'C');
    EXPECT_TRUE(MarkedUnstored());
}

// Frames read from a file with lines shorter than the grid show as they were stored.
TEST_F(Keeping, shortLinesFromAFileCountAsStored)
{
    OpenScene(WriteScene(QStringLiteral("short.ngq"), {std::string(819, 'D'), "BC"}));
    EXPECT_FALSE(MarkedUnstored());
    Click(form->SpeedButton2);
    EXPECT_FALSE(MarkedUnstored());
}

TEST_F(Keeping, theStatusBarSaysWhenTheFramesDifferFromTheFile)
{
    EXPECT_EQ(form->KeepLabel->text(), QString());
    OpenFiveFrames();
    EXPECT_EQ(form->KeepLabel->text(), QString());
    Click(form->SpeedButton3);
    EXPECT_EQ(form->KeepLabel->text(), QStringLiteral("Not saved"));
    Paint(15, 15);
    EXPECT_EQ(form->KeepLabel->text(), QStringLiteral("Not stored, not saved"));
    Click(form->Update);
    form->Save1->trigger();
    EXPECT_EQ(form->KeepLabel->text(), QString());
    form->Undo1->trigger();
    EXPECT_EQ(form->KeepLabel->text(), QStringLiteral("Not stored, not saved"));
}

} // namespace
} // namespace nightglow::editor::testing
