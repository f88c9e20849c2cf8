// What the program says and the status it ends with when it cannot do what it is asked.
#include "render_fixture.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nightglow::render::test {
namespace {

struct ErrorCase {
    const char* name;
    std::vector<std::string> args; // {scene}, {empty} and {dir} stand for paths in the test's folder
    int status;
    std::string message; // the first line of standard error; {dir} stands for the folder
};

void PrintTo(const ErrorCase& row, std::ostream* out)
{
    *out << row.name;
}

std::string Expand(std::string text, const std::string& dir)
{
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{scene}", dir + "/three.ngq"},
                                     {"{empty}", dir + "/empty.ngq"},
                                     {"{dir}", dir}}) {
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    }
    return text;
}

class Errors : public RenderTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(Errors, shouldSayWhatIsWrongAndEndWithItsStatus)
{
    WriteScene("three.ngq", {RandomLine(1), RandomLine(2), RandomLine(3)});
    WriteScene("empty.ngq", {});
    ::mkdir(Path("folder.gif").c_str(), 0700);
    const auto before = Files();

    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args)
        args.push_back(Expand(arg, dir_));
    const RunResult run = RunRender(args);
    EXPECT_EQ(run.status, GetParam().status);
    const std::string firstLine = run.err.substr(0, run.err.find('\n'));
    EXPECT_EQ(firstLine, Expand(GetParam().message, dir_));
    if (GetParam().status == 2)
        EXPECT_NE(run.err.find("\nUsage: nightglow-render SCENE.ngq -o "), std::string::npos) << run.err;
    else
        EXPECT_EQ(run.err, firstLine + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Files(), before); // nothing written, no temporary file left
}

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
    {"noScene", {"-o", "{dir}/a.gif"}, 2, "nightglow-render: no scene file given"},
    {"twoScenes",
     {"{scene}", "{scene}", "-o", "{dir}/a.gif"},
     2,
     "nightglow-render: only one scene file, please ('{dir}/three.ngq')"},
    {"noOutput", {"{scene}"}, 2, "nightglow-render: no output given (-o NAME.gif or -o NAME.png)"},
    {"outputWithoutValue", {"{scene}", "-o"}, 2, "nightglow-render: option '-o' needs a value"},
    {"otherExtension",
     {"{scene}", "-o", "{dir}/a.jpg"},
     2,
     "nightglow-render: the output name must end in .gif or .png ('{dir}/a.jpg')"},
    {"fpsZero",
     {"{scene}", "-o", "{dir}/a.gif", "--fps", "0"},
     2,
     "nightglow-render: invalid frame rate '0' (1 to 100)"},
    {"fpsTooHigh",
     {"{scene}", "-o", "{dir}/a.gif", "--fps=101"},
     2,
     "nightglow-render: invalid frame rate '101' (1 to 100)"},
    {"fpsNotANumber",
     {"{scene}", "-o", "{dir}/a.gif", "--fps", "ten"},
     2,
     "nightglow-render: invalid frame rate 'ten' (1 to 100)"},
    {"fpsNegative",
     {"{scene}", "-o", "{dir}/a.gif", "--fps", "-5"},
     2,
     "nightglow-render: invalid frame rate '-5' (1 to 100)"},
    {"scaleNine", {"{scene}", "-o", "{dir}/a.gif", "--scale", "9"}, 2, "nightglow-render: invalid scale '9' (1 to 8)"},
    {"loopTooLong",
     {"{scene}", "-o", "{dir}/a.gif", "--loop", "65536"},
     2,
     "nightglow-render: invalid loop count '65536' (0 to 65535)"},
    {"badLook",
     {"{scene}", "-o", "{dir}/a.gif", "--look", "player"},
     2,
     "nightglow-render: invalid look 'player' (saver or editor)"},
    {"rangeBackwards",
     {"{scene}", "-o", "{dir}/a.gif", "--frames", "3-2"},
     2,
     "nightglow-render: invalid frame range '3-2' (the first frame comes after the last)"},
    {"rangeFromZero",
     {"{scene}", "-o", "{dir}/a.gif", "--frames", "0-2"},
     2,
     "nightglow-render: invalid frame range '0' (1 to 1000000000)"},
    {"rangePastTheEnd",
     {"{scene}", "-o", "{dir}/a.gif", "--frames", "2-4"},
     2,
     "nightglow-render: frame 4 is past the end of the scene, which has 3 frames"},
    {"framePastTheEnd",
     {"{scene}", "-o", "{dir}/a.png", "--frame", "9"},
     2,
     "nightglow-render: frame 9 is past the end of the scene, which has 3 frames"},
    {"frameAndFrames",
     {"{scene}", "-o", "{dir}/a.gif", "--frame", "1", "--frames", "1-2"},
     2,
     "nightglow-render: --frame and --frames cannot be used together"},
    {"rangeIntoOnePng",
     {"{scene}", "-o", "{dir}/a.png", "--frames", "1-2"},
     2,
     "nightglow-render: a PNG picture holds one frame: choose it with --frame N, or number the name (frame-%04d.png)"},
    {"numberedGif",
     {"{scene}", "-o", "{dir}/f%d.gif"},
     2,
     "nightglow-render: a numbered output name is for PNG pictures; a GIF holds every frame in one file"},
    {"stringConversion",
     {"{scene}", "-o", "{dir}/%s.png"},
     2,
     "nightglow-render: the output name '{dir}/%s.png' may hold one number conversion such as %d or %04d, and %% for a "
     "per cent sign"},
    {"countConversion",
     {"{scene}", "-o", "{dir}/%n%d.png"},
     2,
     "nightglow-render: the output name '{dir}/%n%d.png' may hold one number conversion such as %d or %04d, and %% for "
     "a "
     "per cent sign"},
    {"twoConversions",
     {"{scene}", "-o", "{dir}/%d-%d.png"},
     2,
     "nightglow-render: the output name '{dir}/%d-%d.png' may hold one number conversion such as %d or %04d, and %% "
     "for "
     "a per cent sign"},
};

INSTANTIATE_TEST_SUITE_P(Table, Errors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST_F(RenderTest, shouldPrintHelpAndVersionOnStandardOutput)
{
    const RunResult help = RunRender({"--help"});
    EXPECT_EQ(help.status, 0);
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
        ASSERT_EQ(::chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        ASSERT_EQ(::chown(Path("old.gif").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        argv.insert(argv.begin(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    }
    const RunResult run = RunProgram(argv);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "nightglow-render: Cannot create file " + Path("old.gif") + ".\n");
    EXPECT_EQ(Files(), (std::vector<std::string>{"old.gif", "s.ngq"}));
}

} // namespace
} // namespace nightglow::render::test
