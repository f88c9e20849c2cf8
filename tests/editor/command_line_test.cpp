#include "editor_fixture.h"

#include "editor/command_line.h"

#include <QDir>
#include <QTest>
#include <QToolButton>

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
    };
    for (const Case& c : cases) {
        const CommandLine line = ReadCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.unknown, c.unknown) << c.arguments.join(' ').toStdString();
    }
    EXPECT_EQ(SceneArgument({"a.ngq", "b.ngq"}), "a.ngq"); // only the first counts
    EXPECT_EQ(SceneArgument({"--", "--help"}), "--help");
    EXPECT_EQ(SceneArgument({}), "");
}

// The window is shown only after the file is handed over, as main() does.
class OpenAtStart : public EditorTest {
public:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void Start(const QString& path)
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
    QDir::setCurrent(dir.path());
    Start(QStringLiteral("three.ngq"));
    QDir::setCurrent(previous);

    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Frames().Count() == 3; }, 5000));
    EXPECT_EQ(Lines(), scene) << "New ran after the open and emptied it";
    EXPECT_EQ(Label(), "1");
    EXPECT_EQ(Picture(), scene[0]);
    EXPECT_EQ(form->OpenDialog1.FileName, path) << "the next Open offers the file";
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(form->CurrentColour(), clYellow);
}

TEST_F(OpenAtStart, aMissingSceneShowsTheErrorBoxOverTheNewEmptyDocument)
{
    const QString missing = dir.filePath(QStringLiteral("gone.ngq"));
    Start(missing);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.errors.isEmpty(); }, 5000));
    EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("Cannot open file ") + missing + QLatin1Char('.')});
    EXPECT_EQ(form->Frames().Count(), 0);
    EXPECT_EQ(Label(), "1");
    EXPECT_EQ(Picture(), Filled('A'));

    // Later activations open nothing again, and the dialog is the user's once more.
    form->Activated();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.errors.size(), 1);
    dialogs.openAnswers.push_back(std::nullopt);
    Click(form->SpeedButton8);
    EXPECT_EQ(dialogs.offeredToOpen, QStringList{missing});
}

} // namespace
} // namespace nightglow::editor::testing
