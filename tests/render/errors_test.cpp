// What the program says and the status it ends with when it cannot do what it is asked: a few
// rows through the real program (status, standard error, nothing written); the parser's own
// messages are checked in-process in options_test.cpp.
#include "render_fixture.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nightglow::render::test {
namespace {

// The table is built before any test has its folder, so paths are written as placeholders that
// Expand fills in while the test runs.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args; // {scene}, {empty} and {dir} stand for paths in the test's folder
    int status;
    std::string message; // the first line of standard error; {dir} stands for the folder
};

// GoogleTest finds this overload by the argument's type and uses it to print a failing row by its
// name.
void PrintTo(const ErrorCase& row, std::ostream* out)
{
    *out << row.name;
}

std::string Expand(std::string text, const std::string& dir)
{
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{scene}", dir + "/three.ngq"},
                                     {"{empty}", dir + "/empty.ngq"},
                                     {"{dir}", dir}}) {
        // The search goes on behind the inserted text, so a value that contains its own key is not
        // expanded again and the loop ends.
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    }
    return text;
}

// Combines the render fixture, which has the folder and the runner, with a table row from
// GetParam().
class Errors : public RenderTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(Errors, shouldSayWhatIsWrongAndEndWithItsStatus)
{
    // Every row gets the same three things: a scene of three frames, an empty scene, and a folder
    // whose name looks like an output file.
    WriteScene("three.ngq", {RandomLine(1), RandomLine(2), RandomLine(3)});
    WriteScene("empty.ngq", {});
    ::mkdir(Path("folder.gif").c_str(), 0700);
    // Listed after the inputs are made, so that any difference at the end comes from the run.
    const auto before = Files();

    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args)
        args.push_back(Expand(arg, dir_));
    const RunResult run = RunRender(args);
    EXPECT_EQ(run.status, GetParam().status);
    // Without a line break, find gives npos and the whole text counts as the first line.
    const std::string firstLine = run.err.substr(0, run.err.find('\n'));
    EXPECT_EQ(firstLine, Expand(GetParam().message, dir_));
    // Status 2 means that the command line was at fault, and the usage follows the message. With
    // any other status the message must be all there is.
    if (GetParam().status == 2)
        EXPECT_NE(run.err.find("\nUsage: nightglow-render SCENE.ngq -o "), std::string::npos) << run.err;
    else
        EXPECT_EQ(run.err, firstLine + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Files(), before); // nothing written, no temporary file left
}

// Status 1 goes with scenes and outputs that cannot be opened, created or rendered, status 2 with
// bad arguments. A frame past the end is a bad argument although the scene must be read to know
// it: 2-4 fails at frame 4 of 3. For f%d.png the message names the first file, f1.png.
const ErrorCase kCases[] = {
    {"missingScene", {"{dir}/none.ngq", "-o", "{dir}/a.gif"}, 1, "nightglow-render: Cannot open file {dir}/none.ngq."},
    {"sceneIsAFolder", {"{dir}", "-o", "{dir}/a.gif"}, 1, "nightglow-render: Cannot open file {dir}."},
    {"emptyScene", {"{empty}", "-o", "{dir}/a.gif"}, 1, "nightglow-render: There is nothing to render."},
    {"outputFolderMissing",
     {"{scene}", "-o", "{dir}/none/a.gif"},
     1,
     "nightglow-render: Cannot create file {dir}/none/a.gif."},
    {"outputIsAFolder",
     {"{scene}", "-o", "{dir}/folder.gif"},
     1,
     "nightglow-render: Cannot create file {dir}/folder.gif."},
    {"pngFolderMissing",
     {"{scene}", "-o", "{dir}/none/f%d.png"},
     1,
     "nightglow-render: Cannot create file {dir}/none/f1.png."},
    {"unknownOption",
     {"{scene}", "-o", "{dir}/a.gif", "--speed", "3"},
     2,
     "nightglow-render: unknown option '--speed'"},
    {"fpsZero",
     {"{scene}", "-o", "{dir}/a.gif", "--fps", "0"},
     2,
     "nightglow-render: invalid frame rate '0' (1 to 100)"},
    {"rangePastTheEnd",
     {"{scene}", "-o", "{dir}/a.gif", "--frames", "2-4"},
     2,
     "nightglow-render: frame 4 is past the end of the scene, which has 3 frames"},
    {"framePastTheEnd",
     {"{scene}", "-o", "{dir}/a.png", "--frame", "9"},
     2,
     "nightglow-render: frame 9 is past the end of the scene, which has 3 frames"},
    {"lastFramePastTheEnd",
     {"{scene}", "-o", "{dir}/a.png", "--frame", "1000000000"},
     2,
     "nightglow-render: frame 1000000000 is past the end of the scene, which has 3 frames"},
};

// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, Errors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST_F(RenderTest, shouldPrintHelpAndVersionOnStandardOutput)
{
    const RunResult help = RunRender({"--help"});
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the help begins with these words.
    EXPECT_EQ(help.out.rfind("Usage: nightglow-render SCENE.ngq -o OUTPUT", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    const RunResult version = RunRender({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "nightglow-render " NIGHTGLOW_PROJECT_VERSION "\n");
}

TEST_F(RenderTest, shouldLeaveAnUnwritableOutputAlone)
{
    // Root may write anywhere: as root the render runs as nobody, in a folder of nobody's.
    const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    const std::string scene = WriteScene("s.ngq", {RandomLine(1)});
    WriteScene("old.gif", {"old"});
    ::chmod(Path("old.gif").c_str(), 0444);
    std::vector<std::string> argv{NIGHTGLOW_RENDER_PROGRAM, scene, "-o", Path("old.gif")};
    if (nobody) {
        // The scene belongs to root here, so nobody needs the read permission for others; without
        // it the run would fail on the input instead.
        ASSERT_EQ(::chmod(scene.c_str(), 0644), 0);
        // With the folder its own, nobody could create or replace files in it. The refusal must
        // then come from the read-only mode of old.gif.
        ASSERT_EQ(::chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        ASSERT_EQ(::chown(Path("old.gif").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        // Goes in front of the command, so setpriv gives up root's user and groups and then starts
        // the render.
        argv.insert(argv.begin(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    }
    const RunResult run = RunProgram(argv);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "nightglow-render: Cannot create file " + Path("old.gif") + ".\n");
    // The folder itself is writable, so a temporary file left behind would show up in this list.
    EXPECT_EQ(Files(), (std::vector<std::string>{"old.gif", "s.ngq"}));
}

} // namespace
} // namespace nightglow::render::test
