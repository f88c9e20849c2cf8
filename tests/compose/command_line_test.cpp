// The real nightglow-compose, run with no display: every option, every error exit.
#include "core/colors.h"
#include "core/frame_limit.h"
#include "core/frame_list.h"
#include "core/grid.h"
#include "tests/support/make_gif.h"
#include "tests/support/run_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <sys/stat.h>

namespace nightglow::compose {
namespace {

namespace fs = std::filesystem;
using test_support::ProgramResult;

// Runs the built program as a child process; the tests judge it by its exit status, its two output
// streams and the files it leaves.
ProgramResult Compose(const std::vector<std::string>& args)
{
    // No display to be had: the program must not look for one.
    return test_support::RunProgram(NIGHTGLOW_COMPOSE_PROGRAM, args, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
}

// Reads a scene back through FrameList, so the tests compare frames without their line ends. The
// lines are copied into strings of their own because the list goes away on return.
std::vector<std::string> SceneLines(const std::string& bytes)
{
    FrameList scene;
    scene.LoadFromText(bytes);
    std::vector<std::string> lines;
    for (int i = 0; i < scene.Count(); ++i)
        lines.emplace_back(scene.Get(i));
    return lines;
}

// Returns the bytes as they are, CR LF included. A file that cannot be opened gives an empty
// string and no error, so it shows up only in the comparison that follows.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The input files are made once for a whole suite and shared by its tests, so a test that writes a
// scene should use a name of its own. CommandLineError derives from this class and is a suite of
// its own: it makes the folder again and removes it at its end.
class CommandLine : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process number keeps test programs that run at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("nightglow-compose-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // The drawing functions below return places in this palette: 2 is red, 3 blue and 4 grey.
        std::vector<std::uint32_t> palette{0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF, 0x606060};
        // 164 × 40: the left quarter red, the rest blue; two pictures, 0.2 s each.
        const auto halves = [](int x, int) { return x < 41 ? 2 : 3; };
        ASSERT_TRUE(test_support::WriteGif(Path("wide.gif"), 164, 40, palette, {{halves, 20}, {halves, 20}}));
        // 82 × 40 is twice the grid's 41 × 20, so fitting this picture leaves no black bars that
        // would add a second letter to the frame.
        ASSERT_TRUE(test_support::WriteGif(Path("grey.gif"), 82, 40, palette, {{[](int, int) { return 4; }, 10}}));
        std::ofstream(Path("note.png")) << "not a picture\n";
        std::ofstream(Path("empty.ngq")) << "";
        // At the limit and one frame past it, in short lines (old files' frames) to keep them small.
        for (const auto& [name, frames] : {std::pair{"limit.ngq", kMostFrames}, std::pair{"long.ngq", kMostFrames + 1}})
            std::ofstream(Path(name), std::ios::binary) << [frames] {
                std::string lines;
                // Even frames are "C" and odd ones "B", so a frame's letter can be told from its
                // number: frame 2 is "C", which the test of the longest scene relies on.
                for (int i = 0; i < frames; ++i)
                    lines += i % 2 ? "B\r\n" : "C\r\n";
                return lines;
            }();
        // A plain open of a FIFO for reading waits until somebody writes to it, and nobody does
        // here. The program has to refuse it by its file type, or the test would hang.
        ASSERT_EQ(::mkfifo(Path("fifo.png").c_str(), 0600), 0);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }
    static std::string Path(const std::string& name) { return (dir_ / name).string(); }

    // Static because googletest makes a new fixture object for each test, while the folder is set
    // up once, in a static function, before the first of them.
    static fs::path dir_;
};
fs::path CommandLine::dir_;

// One failing command line. Status 2 stands for a mistake in the command line itself, such as an
// unknown option or a value out of range; status 1 for a well-formed command that could not be
// carried out, such as a missing file or too many frames.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    // Only a part of what is printed, so a case need not repeat the prefix or the usage text.
    const char* message;
};

// WithParamInterface adds GetParam() to a fixture that is already a Test; TestWithParam would
// bring in a second Test base.
class CommandLineError : public CommandLine, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(CommandLineError, exitsWithItsStatusAndSaysWhy)
{
    std::vector<std::string> args;
    // The cases are built before SetUpTestSuite has chosen the folder, so they cannot hold full
    // paths; "@wide.gif" becomes one here. Only an argument that begins with "@" is replaced, so a
    // file name must be an argument by itself and not follow "=".
    for (const std::string& arg : GetParam().args)
        args.push_back(arg.starts_with("@") ? Path(arg.substr(1)) : arg);
    const ProgramResult result = Compose(args);
    EXPECT_EQ(result.status, GetParam().status) << result.err;
    EXPECT_THAT(result.err, ::testing::StartsWith("nightglow-compose: "));
    EXPECT_THAT(result.err, ::testing::HasSubstr(GetParam().message));
    // The usage text is required only for mistakes in the command line; for status 1 its presence
    // is not checked.
    if (GetParam().status == 2) {
        EXPECT_THAT(result.err, ::testing::HasSubstr("Usage: nightglow-compose text"));
    }
    // Nothing may reach standard output, or a program reading from a pipe would take the message
    // for a scene.
    EXPECT_EQ(result.out, "");
    // The cases share this name, so no failing command may leave the file behind, not even empty;
    // within one run a leftover would fail the cases after it as well.
    EXPECT_FALSE(fs::exists(Path("out.ngq")));
}

// "@name" is a file of the test's folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineError,
    ::testing::Values(
        ErrorCase{"noCommand", {}, 2, "no command given"},
        ErrorCase{"unknownCommand", {"paint", "x", "-o", "@out.ngq"}, 2, "unknown command 'paint'"},
        ErrorCase{"noText", {"text", "-o", "@out.ngq"}, 2, "no text given"},
        ErrorCase{"noPicture", {"import", "-o", "@out.ngq"}, 2, "no picture given"},
        ErrorCase{"noOutput", {"text", "HI"}, 2, "no output given"},
        ErrorCase{"twoTexts", {"text", "HI", "HO", "-o", "@out.ngq"}, 2, "one text at a time"},
        ErrorCase{"unknownOption", {"text", "HI", "-o", "@out.ngq", "--bold"}, 2, "unknown option '--bold'"},
        ErrorCase{"optionWithoutValue", {"text", "HI", "-o", "@out.ngq", "--font"}, 2, "'--font' needs a value"},
        ErrorCase{"badColour", {"text", "HI", "-o", "@out.ngq", "--colour", "J"}, 2, "invalid colour 'J'"},
        ErrorCase{"badBackground", {"text", "HI", "-o", "@out.ngq", "--background=grey"}, 2, "invalid background"},
        ErrorCase{"badMotion", {"text", "HI", "-o", "@out.ngq", "--motion", "down"}, 2, "invalid motion 'down'"},
        ErrorCase{"holdZero", {"text", "HI", "-o", "@out.ngq", "--hold", "0"}, 2, "invalid hold '0' (1 to 10)"},
        ErrorCase{"holdEleven", {"text", "HI", "-o", "@out.ngq", "--hold", "11"}, 2, "invalid hold '11'"},
        ErrorCase{"importOptionForText", {"text", "HI", "-o", "@out.ngq", "--dither"}, 2, "'--dither' is for import"},
        ErrorCase{
            "textOptionForImport", {"import", "@wide.gif", "-o", "@out.ngq", "--hold", "2"}, 2, "'--hold' is for text"},
        ErrorCase{"twoFits", {"import", "@wide.gif", "-o", "@out.ngq", "--fit", "--fill"}, 2, "choose one of --fit"},
        ErrorCase{"fpsZero", {"import", "@wide.gif", "-o", "@out.ngq", "--fps", "0"}, 2, "invalid frame rate '0'"},
        ErrorCase{"fpsTooHigh", {"import", "@wide.gif", "-o", "@out.ngq", "--fps=101"}, 2, "invalid frame rate"},
        ErrorCase{
            "unknownFont", {"text", "HI", "-o", "@out.ngq", "--font", "gothic"}, 1, "There is no font called gothic."},
        ErrorCase{"fontTooTall",
                  {"text", "HI", "-o", "@out.ngq", "--font", "/usr/share/consolefonts/spleen-12x24.psfu.gz"},
                  1,
                  "24 rows tall, more than the grid's 20."},
        ErrorCase{"bannerOfTooManyFrames",
                  {"text", std::string(2600, 'W'), "-o", "@out.ngq", "--hold", "10"},
                  1,
                  "frames, more than the 200000 allowed."},
        ErrorCase{"missingPicture", {"import", "@none.gif", "-o", "@out.ngq"}, 1, "File not found."},
        ErrorCase{"fifoPicture", {"import", "@fifo.png", "-o", "@out.ngq"}, 1, "it is not a regular file."},
        ErrorCase{"notAPicture", {"import", "@note.png", "-o", "@out.ngq"}, 1, "Unsupported image format."},
        ErrorCase{"noEffect", {"effect", "--frames", "5", "-o", "@out.ngq"}, 2, "no effect given (plasma, fire,"},
        ErrorCase{"unknownEffect", {"effect", "lava", "--frames", "5", "-o", "@out.ngq"}, 2, "unknown effect 'lava'"},
        ErrorCase{"noFrameCount", {"effect", "fire", "-o", "@out.ngq"}, 2, "no frame count given"},
        ErrorCase{"framesZero", {"effect", "fire", "--frames", "0", "-o", "@out.ngq"}, 2,
                  "invalid frame count '0' (1 to 200000)"},
        ErrorCase{"framesPastTheCap", {"effect", "fire", "--frames=200001", "-o", "@out.ngq"}, 2,
                  "invalid frame count '200001'"},
        ErrorCase{"seedTooLarge", {"effect", "fire", "--frames", "5", "--seed", "2147483648", "-o", "@out.ngq"}, 2,
                  "invalid seed '2147483648'"},
        ErrorCase{"speedTooLow", {"effect", "fire", "--frames", "5", "--speed", "0.09", "-o", "@out.ngq"}, 2,
                  "invalid speed '0.09' (0.1 to 10)"},
        ErrorCase{"speedTooHigh", {"effect", "fire", "--frames", "5", "--speed=10.01", "-o", "@out.ngq"}, 2,
                  "invalid speed '10.01'"},
        ErrorCase{"speedNotANumber", {"effect", "fire", "--frames", "5", "--speed", "1.", "-o", "@out.ngq"}, 2,
                  "invalid speed '1.'"},
        ErrorCase{"badLamp", {"effect", "fire", "--frames", "5", "--lamps", "red,,yellow", "-o", "@out.ngq"}, 2,
                  "invalid lamp ''"},
        ErrorCase{"tooFewLamps", {"effect", "plasma", "--frames", "5", "--lamps", "red", "-o", "@out.ngq"}, 2,
                  "the effect plasma takes 2 to 9 lamps"},
        ErrorCase{"effectOptionForText", {"text", "HI", "--seed", "3", "-o", "@out.ngq"}, 2,
                  "'--seed' is for effect, not for text"},
        ErrorCase{"overForEffect", {"effect", "fire", "--frames", "5", "--over", "@x.ngq", "-o", "@out.ngq"}, 2,
                  "'--over' is for text and import, not for effect"},
        ErrorCase{"repeatForEffect", {"effect", "fire", "--frames", "5", "--repeat", "-o", "@out.ngq"}, 2,
                  "'--repeat' is for text and import, not for effect"},
        ErrorCase{"repeatWithoutOver", {"text", "HI", "--repeat", "-o", "@out.ngq"}, 2,
                  "'--repeat' loops the frames over a scene: give it with --over SCENE"},
        ErrorCase{"textRepeatedOverASceneTooLong",
                  {"text", "HI", "--over", "@long.ngq", "--repeat", "-o", "@out.ngq"},
                  1,
                  "The banner would make 200001 frames, more than the 200000 allowed."},
        ErrorCase{"effectsTakesNoName", {"effects", "fire"}, 2, "'effects' takes nothing more"},
        ErrorCase{"missingScene", {"text", "HI", "--over", "@none.ngq", "-o", "@out.ngq"}, 1, "Cannot open file"},
        ErrorCase{"emptyScene", {"text", "HI", "--over", "@empty.ngq", "-o", "@out.ngq"}, 1, "has no frames."},
        ErrorCase{"textOverASceneTooLong", {"text", "HI", "--over", "@long.ngq", "-o", "@out.ngq"}, 1,
                  "The banner would make 200001 frames, more than the 200000 allowed."},
        ErrorCase{"pictureOverASceneTooLong", {"import", "@wide.gif", "--over", "@long.ngq", "-o", "@out.ngq"}, 1,
                  "The import would make 200001 frames, more than the 200000 allowed."},
        ErrorCase{"emptySceneOnInput",
                  {"text", "HI", "--over", "-", "-o", "@out.ngq"},
                  1,
                  "The scene on standard input has no frames."},
        ErrorCase{"outputFolderMissing",
                  {"text", "HI", "-o", "/nonexistent/out.ngq"},
                  1,
                  "Cannot create file /nonexistent/out.ngq."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLine, helpAndVersion)
{
    const ProgramResult help = Compose({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, ::testing::HasSubstr("nightglow-compose text TEXT -o SCENE"));
    // Each face is looked for with its colon, as an entry of the font list, because a bare "small"
    // or "large" could match ordinary words of the help.
    for (const char* face : {"small", "medium", "large", "unifont"})
        EXPECT_THAT(help.out, ::testing::HasSubstr(std::string(face) + ": "));
    EXPECT_THAT(help.out, ::testing::HasSubstr("nightglow-compose effect NAME --frames N -o SCENE"));
    EXPECT_THAT(help.out, ::testing::HasSubstr("The frames play once; a shorter\n"));
    EXPECT_THAT(help.out, ::testing::HasSubstr("\n      --repeat            with --over: loop the frames over the"));
    // The line break and indent before the name and the blank after it pin the effect to the start
    // of an entry in the list; "fire" elsewhere in the help does not count.
    for (const char* effect : {"plasma", "fire", "rain", "starfield", "matrix", "ripples", "metaballs", "twinkle"})
        EXPECT_THAT(help.out, ::testing::HasSubstr(std::string("\n  ") + effect + " "));
    const ProgramResult version = Compose({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version is a string literal from the build, joined to its neighbours by the compiler, so
    // a new version needs no change here.
    EXPECT_EQ(version.out, "nightglow-compose " NIGHTGLOW_PROJECT_VERSION "\n");
}

TEST_F(CommandLine, textGoesToAFileOrToStandardOutputAlike)
{
    const ProgramResult toFile = Compose({"text", "HI", "--font", "small", "-o", Path("hi.ngq")});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    // 820 lights and two line-end characters make 822 bytes a frame, and 50 positions held three
    // times make 150 frames.
    const std::string bytes = ReadFile(Path("hi.ngq"));
    // Nine lit columns and the grid's 41, each held 3 frames, CR LF after each line.
    EXPECT_EQ(bytes.size(), 150u * 822);
    // The font is given with "=" here and as a separate argument above, so equal bytes also show
    // that both spellings mean the same.
    const ProgramResult toOut = Compose({"text", "HI", "--font=small", "-o", "-"});
    ASSERT_EQ(toOut.status, 0) << toOut.err;
    EXPECT_EQ(toOut.out, bytes);
    EXPECT_EQ(toOut.err, "");
}

TEST_F(CommandLine, standardOutputPipesIntoTheRenderer)
{
    const std::string gif = Path("piped.gif");
    // With sh -c the arguments after the script become $0, $1 and $2, which spares quoting the
    // paths inside it. The status of a pipeline is that of its last command, here the renderer.
    const ProgramResult piped = test_support::RunProgram("/bin/sh",
                                                         {"-c", "\"$0\" text 'Ωμέγα' -o - | \"$1\" - -o \"$2\" --quiet",
                                                          NIGHTGLOW_COMPOSE_PROGRAM, NIGHTGLOW_RENDER_PROGRAM, gif});
    ASSERT_EQ(piped.status, 0) << piped.err;
    int error = 0;
    GifFileType* file = DGifOpenFileName(gif.c_str(), &error);
    ASSERT_NE(file, nullptr);
    // Opening reads only the header; DGifSlurp reads the images, so ImageCount means nothing
    // before it.
    ASSERT_EQ(DGifSlurp(file), GIF_OK);
    EXPECT_EQ(file->SWidth, kGridMinWidth);
    EXPECT_GT(file->ImageCount, kGridColumns); // the text crossing the grid, a light a frame
    DGifCloseFile(file, &error);
}

TEST_F(CommandLine, textOptionsShapeTheBanner)
{
    // Runs the same text with further options added and returns the frames. The status is checked
    // with EXPECT because ASSERT cannot be used in a lambda that returns a value.
    const auto lines = [](const std::vector<std::string>& extra) {
        std::vector<std::string> args{"text", "Hi", "-o", "-"};
        args.insert(args.end(), extra.begin(), extra.end());
        const ProgramResult result = Compose(args);
        EXPECT_EQ(result.status, 0) << result.err;
        return SceneLines(result.out);
    };
    // The set of lamp letters used anywhere in the scene. With a plain banner these are just the
    // text's lamp and the background's.
    const auto letters = [](const std::vector<std::string>& scene) {
        std::set<char> used;
        for (const std::string& line : scene)
            used.insert(line.begin(), line.end());
        return used;
    };
    const auto plain = lines({});
    EXPECT_EQ(letters(plain), (std::set<char>{'A', 'C'})); // yellow on black
    // A lamp may be given by name or by letter, in either case: "red" is D, "b" is B and "Purple"
    // is H.
    EXPECT_EQ(letters(lines({"--colour", "red", "--background", "E"})), (std::set<char>{'D', 'E'}));
    EXPECT_EQ(letters(lines({"--colour=b", "--background=Purple"})), (std::set<char>{'B', 'H'}));
    const auto once = lines({"--hold", "1"});
    EXPECT_EQ(plain.size(), once.size() * 3); // each position held for 3 frames unless told
    EXPECT_EQ(lines({"--hold", "5"}).size(), once.size() * 5);
    // Standing text has a single position, so the number of frames is the hold alone: 3 by
    // default, 10 when asked.
    EXPECT_EQ(lines({"--motion", "still"}).size(), 3u);
    EXPECT_EQ(lines({"--motion", "still", "--hold", "10"}).size(), 10u);
    EXPECT_EQ(lines({"--motion=left"}), plain);
    const auto up = lines({"--motion", "up"});
    EXPECT_NE(up.size(), plain.size());
    // Moving up, the text has the grid's 20 rows to cross besides its own lit rows, so there are
    // more than 20 frames even before the hold multiplies them.
    EXPECT_GT(up.size(), static_cast<std::size_t>(kGridRows));
    // Faces of other heights give other banners.
    EXPECT_NE(lines({"--font", "small"}), lines({"--font", "large"}));
    // A font given by its path is loaded like a built-in face; this file holds the same glyphs as
    // "large" does for this text.
    EXPECT_EQ(lines({"--font", "/usr/share/consolefonts/spleen-8x16.psfu.gz"}), lines({"--font", "large"}));
}

TEST_F(CommandLine, importOptionsFitAndTime)
{
    const auto lines = [](const std::vector<std::string>& extra) {
        std::vector<std::string> args{"import", Path("wide.gif"), "-o", "-"};
        args.insert(args.end(), extra.begin(), extra.end());
        const ProgramResult result = Compose(args);
        EXPECT_EQ(result.status, 0) << result.err;
        return SceneLines(result.out);
    };
    const auto fit = lines({});
    ASSERT_EQ(fit.size(), 20u); // two pictures of 0.2 s at 50 frames a second
    EXPECT_EQ(fit, lines({"--fit"}));
    // The pictures last 0.4 s together: 0.4 × 5 is 2 frames here, and 0.4 × 20 is 8 on the next
    // line.
    EXPECT_EQ(lines({"--fps", "5"}).size(), 2u);
    EXPECT_EQ(lines({"--fps=20"}).size(), 8u);
    const auto fill = lines({"--fill"});
    const auto stretch = lines({"--stretch"});
    // The wide picture fitted leaves black rows above and below; filling cuts its sides off,
    // the red quarter with them; stretching squeezes it all in.
    EXPECT_EQ(fit[0][static_cast<std::size_t>(StepOf(0, 0))], 'A');
    // StepOf gives a light's place in the line from its column and row. Fitted, 4 pixels make a
    // light, so the 40 pixels of height take 10 of the 20 rows, 5 to 14 when centred; row 10 is
    // inside the picture, and column 0 lies in its red quarter.
    EXPECT_EQ(fit[0][static_cast<std::size_t>(StepOf(0, 10))], 'D');
    // Filled, 2 pixels make a light and only the middle 82 of the 164 pixels stay. They begin at x
    // = 41, just where the red ends, so the corner is blue.
    EXPECT_EQ(fill[0][static_cast<std::size_t>(StepOf(0, 0))], 'E');
    // Stretched, the whole width is kept, so column 0 still comes from the red quarter, and there
    // is no black row above it.
    EXPECT_EQ(stretch[0][static_cast<std::size_t>(StepOf(0, 0))], 'D');

    const auto greyLetters = [&](bool dither) {
        std::vector<std::string> args{"import", Path("grey.gif"), "-o", "-"};
        if (dither)
            args.push_back("--dither");
        const ProgramResult result = Compose(args);
        // at() below throws when a run gave no frames, so a failed run fails the test there
        // instead of reading past an empty list.
        const auto scene = SceneLines(result.out);
        return std::set<char>(scene.at(0).begin(), scene.at(0).end()).size();
    };
    // Without dithering every light takes the one lamp nearest the grey; with it the grey is mixed
    // from several lamps, hence more than one letter.
    EXPECT_EQ(greyLetters(false), 1u);
    EXPECT_GT(greyLetters(true), 1u);
}

TEST_F(CommandLine, effectsAreListedOneALine)
{
    const ProgramResult list = Compose({"effects"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_THAT(list.out, ::testing::StartsWith("plasma     soft waves"));
    EXPECT_THAT(list.out, ::testing::HasSubstr("\nfire       flames rising from the bottom\n"));
    // One line break for each of the eight effects, so the last line has to be ended too. A new
    // effect changes this number and the list of names in the test of the help.
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 8);
}

TEST_F(CommandLine, effectOptionsReachTheEffect)
{
    const auto lines = [](const std::vector<std::string>& extra) {
        std::vector<std::string> args{"effect", "fire", "--frames", "30", "-o", "-"};
        args.insert(args.end(), extra.begin(), extra.end());
        const ProgramResult result = Compose(args);
        EXPECT_EQ(result.status, 0) << result.err;
        return SceneLines(result.out);
    };
    const auto plain = lines({});
    ASSERT_EQ(plain.size(), 30u);
    EXPECT_EQ(lines({"--seed", "1"}), plain); // the default seed
    EXPECT_NE(lines({"--seed", "2"}), plain);
    EXPECT_NE(lines({"--speed", "2.5"}), plain);
    // The default speed is 1, and the value is compared as a number, so "1.00" changes nothing.
    EXPECT_EQ(lines({"--speed", "1.00"}), plain);
    EXPECT_NE(lines({"--dither"}), plain);
    std::set<char> used;
    for (const std::string& line : lines({"--lamps", "red,Yellow,G"}))
        used.insert(line.begin(), line.end());
    // C, D and G are the lamps asked for, given as names and as a letter. A is black, which the
    // effect uses for dark lights without being told.
    EXPECT_EQ(used, (std::set<char>{'A', 'C', 'D', 'G'}));
}

TEST_F(CommandLine, effectPipesIntoTheRenderer)
{
    const std::string gif = Path("fire.gif");
    const ProgramResult piped = test_support::RunProgram(
        "/bin/sh", {"-c", "\"$0\" effect fire --frames 12 -o - | \"$1\" - -o \"$2\" --quiet", NIGHTGLOW_COMPOSE_PROGRAM,
                    NIGHTGLOW_RENDER_PROGRAM, gif});
    ASSERT_EQ(piped.status, 0) << piped.err;
    int error = 0;
    GifFileType* file = DGifOpenFileName(gif.c_str(), &error);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(DGifSlurp(file), GIF_OK);
    // One image for each frame asked for; an effect has no hold that would multiply them.
    EXPECT_EQ(file->ImageCount, 12);
    DGifCloseFile(file, &error);
}

// Text and pictures over a scene: the scene shows where they are clear, the shorter repeats.
TEST_F(CommandLine, textAndPicturesLieOverAScene)
{
    // Three frames, the first two short (the lights past their end are black).
    std::ofstream(Path("under.ngq"), std::ios::binary) << std::string(100, 'E') << "\r\n"
                                                       << std::string(5, 'F') << "\r\n"
                                                       << std::string(kGridCells, 'I') << "\r\n";
    // White is B, a letter the scene beneath does not use, so each B in the result comes from the
    // text.
    const ProgramResult text =
        Compose({"text", "HI", "--font", "small", "--colour", "white", "--over", Path("under.ngq"), "-o", "-"});
    ASSERT_EQ(text.status, 0) << text.err;
    const auto over = SceneLines(text.out);
    // The banner's 50 positions held three times make 150 frames, so the scene of three frames
    // runs through 50 times.
    ASSERT_EQ(over.size(), 150u); // the banner is the longer
    for (std::size_t f = 0; f < over.size(); ++f) {
        // The scene's short lines come out at full length, with A for the lights past their end.
        ASSERT_EQ(over[f].size(), static_cast<std::size_t>(kGridCells));
        const std::set<char> used(over[f].begin(), over[f].end());
        // Frame f lies over frame f % 3 of the scene. The third is full, so A is not allowed
        // there: black would mean that the banner's own background had hidden the scene.
        const std::set<char> scene = f % 3 == 0 ? std::set<char>{'A', 'B', 'E'}
            : f % 3 == 1                        ? std::set<char>{'A', 'B', 'F'}
                                                : std::set<char>{'B', 'I'};
        // A subset and not equality, because a frame may lack B: in the banner's last position the
        // text has left the grid. std::includes needs sorted ranges, which the sets provide.
        EXPECT_TRUE(std::includes(scene.begin(), scene.end(), used.begin(), used.end())) << "frame " << f;
    }
    // 58 % 3 is 1, the frame with five F. 58 / 3 is position 19, where the nine columns of "HI"
    // are wholly inside the grid, so both text and scene must show.
    EXPECT_EQ(over[58].substr(0, 5), "FFFFF"); // the text is in the middle rows
    EXPECT_NE(over[58].find('B'), std::string::npos);

    // An asked-for background covers the scene.
    const ProgramResult covered = Compose(
        {"text", "HI", "--font", "small", "--background", "red", "--over", Path("under.ngq"), "-o", "-"});
    ASSERT_EQ(covered.status, 0) << covered.err;
    EXPECT_EQ(SceneLines(covered.out)[2].find('I'), std::string::npos);

    // The picture (twenty frames) is longer than the scene: the scene repeats under its black.
    const ProgramResult picture = Compose({"import", Path("wide.gif"), "--over", Path("under.ngq"), "-o", "-"});
    ASSERT_EQ(picture.status, 0) << picture.err;
    const auto framed = SceneLines(picture.out);
    ASSERT_EQ(framed.size(), 20u);
    EXPECT_EQ(framed[0][static_cast<std::size_t>(StepOf(0, 0))], 'E'); // above the fitted picture
    EXPECT_EQ(framed[0][static_cast<std::size_t>(StepOf(0, 10))], 'D'); // the picture's red
    EXPECT_EQ(framed[2][static_cast<std::size_t>(StepOf(0, 0))], 'I');
    EXPECT_EQ(framed[3][static_cast<std::size_t>(StepOf(0, 0))], 'E'); // the scene again
}

// Over a longer scene the frames play once and the scene goes on after them; with --repeat they
// loop to its end. A scene at the limit is long enough.
TEST_F(CommandLine, framesPlayOnceOverALongerSceneOrLoopToItsEnd)
{
    std::ofstream(Path("five.ngq"), std::ios::binary) << [] {
        std::string lines;
        // Each frame is one letter throughout, so any light outside the text tells which frame is
        // beneath. None of them is B, the text's lamp.
        for (char letter : std::string("EFGHI"))
            lines += std::string(kGridCells, letter) + "\r\n";
        return lines;
    }();
    const auto over = [](const std::string& scene, bool repeat) {
        // Two frames of white text, standing still.
        std::vector<std::string> args{"text", "HI", "--font", "small", "--colour", "white", "--motion", "still",
                                      "--hold", "2", "--over", Path(scene), "-o", "-"};
        if (repeat)
            args.push_back("--repeat");
        const ProgramResult result = Compose(args);
        EXPECT_EQ(result.status, 0) << result.err;
        return SceneLines(result.out);
    };
    const std::vector<std::string> scene = SceneLines(ReadFile(Path("five.ngq")));
    const auto hasText = [](const std::string& line) { return line.find('B') != std::string::npos; };
    const auto once = over("five.ngq", false);
    ASSERT_EQ(once.size(), 5u);
    EXPECT_TRUE(hasText(once[0]) && hasText(once[1]));
    // From the third frame on the scene has to be exactly as it was, not merely without text.
    EXPECT_EQ(std::vector<std::string>(once.begin() + 2, once.end()),
              std::vector<std::string>(scene.begin() + 2, scene.end()));
    const auto looped = over("five.ngq", true);
    ASSERT_EQ(looped.size(), 5u);
    for (std::size_t f = 0; f < looped.size(); ++f) {
        EXPECT_TRUE(hasText(looped[f])) << "frame " << f;
        // Light 0 lies outside the text, which stands in the middle of the grid, so it shows the
        // scene's own letter.
        EXPECT_EQ(looped[f][0], scene[f][0]) << "the scene's frame " << f << " beneath";
    }
    // The text has two frames, so frame 2 of the result shows its frame 0 again, now over G where
    // it was over E. Changing E to G in the first result must give the third; the text's B stays
    // untouched.
    std::string third = looped[0];
    std::replace(third.begin(), third.end(), 'E', 'G');
    EXPECT_EQ(looped[2], third) << "the text's first frame again, over the scene's third";

    // A scene of exactly 200000 frames is accepted, while the error cases refuse one of 200001.
    const auto limit = over("limit.ngq", false);
    ASSERT_EQ(limit.size(), static_cast<std::size_t>(kMostFrames));
    // The line is still one letter long: frames after the text are passed on unchanged, not filled
    // up to 820 lights.
    EXPECT_EQ(limit[2], "C") << "the scene as it was after the text";
}

// Both manuals say that --over plays the frames once and that --repeat, or Repeat, loops them.
TEST_F(CommandLine, manualsSayHowFramesLieOver)
{
    // The expected text includes the manual's line breaks and roff markup, so rewrapping these
    // sentences fails the test even when the wording stays.
    EXPECT_THAT(ReadFile(NIGHTGLOW_SOURCE_DIR "/man/nightglow-compose.1"),
                ::testing::AllOf(::testing::HasSubstr("The text or picture plays once.\n"),
                                 ::testing::HasSubstr(".TP\n.B \\-\\-repeat\nWith\n")));
    EXPECT_THAT(ReadFile(NIGHTGLOW_SOURCE_DIR "/man/nightglow-editor.1"),
                ::testing::HasSubstr("play once, the frames beneath repeating when there are fewer and later frames\n"
                                     "staying as they were; with\n.B Repeat\nticked they loop over every frame"));
}

// The scene beneath piped in is the same as the scene beneath read from its file.
TEST_F(CommandLine, sceneToLayOverComesFromAPipe)
{
    // Both runs use the default seed, which gives the same fire each time; otherwise the file and
    // the pipe could not be compared byte for byte.
    ASSERT_EQ(Compose({"effect", "fire", "--frames", "7", "-o", Path("fire.ngq")}).status, 0);
    const ProgramResult fromFile =
        Compose({"text", "HI", "--font", "small", "--colour", "white", "--over", Path("fire.ngq"), "-o", "-"});
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    // $0 is the program on both sides of the pipe. "--over -" reads the scene from standard input
    // while "-o -" writes the result to standard output.
    const ProgramResult piped = test_support::RunProgram(
        "/bin/sh", {"-c", "\"$0\" effect fire --frames 7 -o - | \"$0\" text HI --font small --colour white --over - -o -",
                    NIGHTGLOW_COMPOSE_PROGRAM});
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(SceneLines(piped.out).size(), 150u); // the banner's length (50 steps held 3 frames), the fire repeated beneath
    EXPECT_EQ(piped.out, fromFile.out);
}

TEST_F(CommandLine, failureLeavesAnExistingSceneAsItWas)
{
    std::ofstream(Path("kept.ngq"), std::ios::binary) << "ABC\r\n";
    // The picture turns out to be unreadable only when it is loaded, so the existing scene must
    // not have been emptied or replaced by then.
    const ProgramResult result = Compose({"import", Path("note.png"), "-o", Path("kept.ngq")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(ReadFile(Path("kept.ngq")), "ABC\r\n");
    const ProgramResult replaced = Compose({"text", "HI", "-o", Path("kept.ngq")});
    EXPECT_EQ(replaced.status, 0);
    // The old line had three letters, so a full line of 820 shows that a successful run does
    // replace the file.
    EXPECT_EQ(SceneLines(ReadFile(Path("kept.ngq"))).front().size(), static_cast<std::size_t>(kGridCells));
}

} // namespace
} // namespace nightglow::compose
