/*
 * Checks how the editor's command line is read and how a scene named on it reaches the window. Two
 * table tests feed word lists to ReadCommandLine and SplitArguments without opening a window. The
 * others hand a path to OpenAfterStartUp before the form is shown, then run the event loop until
 * the frames or an error message appear, because the scene is opened in the course of the
 * start-up. Errors are read from the fixture's record of dialogs.
 */
#include "editor_fixture.h"

#include "editor/command_line.h"

#include <QDir>
#include <QTest>
#include <QToolButton>

#include <fstream>

namespace nightglow::editor::testing {
namespace {

using Action = CommandLine::Action;

TEST(EditorCommandLine, helpVersionAndUnknownOptionsAreFoundAmongQtsOwn)
{
    struct Case {
        QStringList arguments;
        Action action;
        QString unknown;
    };
    // The first deciding option wins: "--version --help" gives Version, and "--verbose --help"
    // stops at the unknown word. After "--" every word is a name.
    const std::vector<Case> cases{
        {{}, Action::Run, {}},
        {{"scene.ngq", "other.ngq"}, Action::Run, {}},
        {{"--help"}, Action::Help, {}},
        {{"scene.ngq", "--version"}, Action::Version, {}},
        {{"--version", "--help"}, Action::Version, {}},
        {{"--verbose", "--help"}, Action::Unknown, "--verbose"},
        {{"--"}, Action::Run, {}},
        {{"--", "--help"}, Action::Run, {}}, // a file named --help
        {{"-platform", "offscreen", "x.ngq"}, Action::Run, {}},
        {{"--platform", "offscreen", "-style=fusion", "--reverse"}, Action::Run, {}},
        {{"--style", "--odd-style-name"}, Action::Run, {}}, // the value of a Qt option
        {{"-frobnicate", "x.ngq"}, Action::Run, {}},        // single dash: left to be a name
        {{"x.ngq", "--frobnicate"}, Action::Unknown, "--frobnicate"},
        {{"-style=fusion", "--help"}, Action::Help, {}}, // a value after "=" takes no next word
        {{"--style=fusion", "x.ngq"}, Action::Run, {}},  // Qt's options with two dashes and "="
    };
    for (const Case& c : cases) {
        const CommandLine line = ReadCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action) << c.arguments.join(' ').toStdString();
        // Checked for all rows, so the word must stay empty unless the action is Unknown.
        EXPECT_EQ(line.unknown, c.unknown) << c.arguments.join(' ').toStdString();
    }
}

TEST(EditorCommandLine, theSceneIsKeptFromQtWhichGetsItsOwnOptions)
{
    struct Case {
        std::vector<std::string> words; // after the program's name
        std::string scene;
        std::vector<std::string> forQt;
    };
    // The scene is the first word that is neither a Qt option nor the value of one: in "-style
    // fusion a.ngq", "fusion" belongs to "-style" and "a.ngq" is the scene. Later plain words
    // still go to Qt, as "b.ngq" does, but "--" and a "-sync" after the scene behind it are held
    // back.
    const std::vector<Case> cases{
        {{}, "", {}},
        {{"a.ngq", "b.ngq"}, "a.ngq", {"b.ngq"}}, // only the first counts
        {{"-style", "fusion", "a.ngq"}, "a.ngq", {"-style", "fusion"}},
        {{"--style=fusion", "-reverse", "a.ngq"}, "a.ngq", {"--style=fusion", "-reverse"}},
        {{"--", "-reverse"}, "-reverse", {}}, // Qt would mirror the layout and open nothing
        {{"-reverse", "--", "--help", "-sync"}, "--help", {"-reverse"}},
        {{"--"}, "", {}},
        {{"-frobnicate", "a.ngq"}, "-frobnicate", {"a.ngq"}},
        {{"bad\xe9name.ngq"}, "bad\xe9name.ngq", {}}, // bytes, not text in the locale's encoding
    };
    for (const Case& c : cases) {
        // The strings own the bytes that argv points into. All words are added before the first
        // pointer is taken, since growing the vector would leave earlier pointers dangling.
        std::vector<std::string> storage{"nightglow-editor"};
        storage.insert(storage.end(), c.words.begin(), c.words.end());
        std::vector<char*> argv;
        for (std::string& word : storage)
            argv.push_back(word.data());
        const ProgramArguments split = SplitArguments(static_cast<int>(argv.size()), argv.data());
        SCOPED_TRACE(::testing::PrintToString(c.words));
        EXPECT_EQ(split.scene, c.scene);
        // Qt gets a list shaped like main()'s: qtArgc words, then a null pointer. For "--" alone
        // that is one word and two entries. The last comparison drops the program's name and the
        // null.
        ASSERT_EQ(split.qtArgc + 1, static_cast<int>(split.qtArgv.size()));
        EXPECT_EQ(split.qtArgv.back(), nullptr);
        EXPECT_EQ(std::string(split.qtArgv.front()), "nightglow-editor");
        EXPECT_EQ(std::vector<std::string>(split.qtArgv.begin() + 1, split.qtArgv.end() - 1), c.forQt);
    }
}

// The window is shown only after the file is handed over, as main() does.
class OpenAtStart : public EditorTest {
public:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Returns once the window is active, which may be before the scene is in, so tests wait for
    // their own result. A failed ASSERT here leaves this helper but not the test that called it.
    void Start(const std::string& path)
    {
        form = std::make_unique<TForm1>();
        OpenAfterStartUp(*form, path);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
};

TEST_F(OpenAtStart, aReadableSceneShowsItsFirstFrameAfterTheStartUp)
{
    const std::vector<std::string> scene{Filled('D'), Filled('C'), Filled('E')};
    const QString path = WriteScene(QStringLiteral("three.ngq"), scene);
    // Relative, as a shell passes it: resolved against the current folder.
    const QString previous = QDir::currentPath();
    // The folder is put back before the wait for the frames, so the relative name has to be
    // resolved by the time Start() returns.
    QDir::setCurrent(dir.path());
    Start("three.ngq");
    QDir::setCurrent(previous);

    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Frames().Count() == 3; }, 5000));
    EXPECT_EQ(Lines(), scene) << "New ran after the open and emptied it";
    EXPECT_EQ(Label(), "1");
    EXPECT_EQ(Picture(), scene[0]);
    // Start() was given the bare "three.ngq", yet the dialog must hold the full path.
    EXPECT_EQ(form->OpenDialog1.FileName, path) << "the next Open offers the file";
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(form->CurrentColour(), clYellow);
}

// Some compositors never activate a new window: the start-up and the open come all the same.
TEST_F(OpenAtStart, aWindowNeverActivatedStillStartsUpAndOpensTheScene)
{
    // Returning true stops the event. Installed on the application, the filter sees it before the
    // window does.
    struct NoActivation : QObject {
        bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::WindowActivate; }
    } noActivation;
    qApp->installEventFilter(&noActivation);
    const std::vector<std::string> scene{Filled('D'), Filled('C')};
    form = std::make_unique<TForm1>();
    OpenAfterStartUp(*form, WriteScene(QStringLiteral("two.ngq"), scene).toStdString());
    form->show();
    const bool opened = QTest::qWaitFor([&] { return form->Frames().Count() == 2; }, 5000);
    // Removed before the ASSERT, so a failed wait does not skip it.
    qApp->removeEventFilter(&noActivation);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(form->FirstActivationDone());
    EXPECT_EQ(form->CurrentColour(), clYellow);
    EXPECT_EQ(form->Image2->canvas().Width(), 523) << "the grid made at the shown size";
    EXPECT_EQ(Picture(), scene[0]);
}

TEST_F(OpenAtStart, aMissingSceneShowsTheErrorBoxOverTheNewEmptyDocument)
{
    const QString missing = dir.filePath(QStringLiteral("gone.ngq"));
    Start(missing.toStdString());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.errors.isEmpty(); }, 5000));
    EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("Cannot open file ") + missing + QLatin1Char('.')});
    EXPECT_EQ(form->Frames().Count(), 0);
    EXPECT_EQ(Label(), "1");
    EXPECT_EQ(Picture(), Filled('A'));

    // Later activations open nothing again, and the dialog is the user's once more.
    form->Activated();
    // Runs whatever a second activation may have queued, so that another error would be counted
    // below.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.errors.size(), 1);
    // The dialog is answered with no file; what counts is that it offered the name that could not
    // be opened.
    dialogs.openAnswers.push_back(std::nullopt);
    Click(form->SpeedButton8);
    EXPECT_EQ(dialogs.offeredToOpen, QStringList{missing});
}

TEST_F(OpenAtStart, aNameThatIsNoTextInTheLocaleIsOpenedByItsBytes)
{
    // In UTF-8 the byte E9 must be followed by continuation bytes, and "n" is none, so a round
    // trip through QString would lose it. That is why the file is written through a std::string
    // path and not with WriteScene.
    const std::string path = dir.path().toStdString() + "/bad\xe9name.ngq";
    const std::vector<std::string> scene{Filled('E'), Filled('B')};
    {
        // The block closes the stream, so both lines are in the file before the window reads it.
        std::ofstream file(path, std::ios::binary);
        file << scene[0] << "\r\n" << scene[1] << "\r\n";
    }
    Start(path);

    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Frames().Count() == 2; }, 5000))
        << dialogs.errors.join(' ').toStdString();
    EXPECT_EQ(Picture(), scene[0]);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

} // namespace
} // namespace nightglow::editor::testing
