// The logic behind the options, called directly.
#include "render/gif_animation.h"
#include "render/options.h"
#include "render/progress.h"

#include <gtest/gtest.h>

#include <numeric>

namespace nightglow::render {
namespace {

// Checks name patterns, frame delays, command lines and progress text in memory, without starting
// the program or writing a file. Command lines go through Parse, which lays them out as main would
// receive them and passes them to ParseOptions. Accepted ones are checked field by field in the
// Options returned; refused ones surface as UsageError, whose exact text the table near the end
// pins down.
Options Parse(std::vector<std::string> args)
{
    // The pointers lead into the strings of `args`, which die when Parse returns, so the Options
    // handed back must not refer to them.
    std::vector<char*> argv{const_cast<char*>("nightglow-render")};
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // The closing null is part of the argv convention but not of the count: one argument makes
    // three entries and a count of 2.
    argv.push_back(nullptr);
    return ParseOptions(static_cast<int>(argv.size()) - 1, argv.data());
}

TEST(NamePattern, shouldAcceptOneIntegerConversion)
{
    // Flags, a width and a precision may stand before d, i or u.
    for (const char* name : {"f-%d.png", "f-%04d.png", "f-%5d.png", "%i.png", "%u.png", "f-%-3d.png", "%.3d.png"}) {
        const auto pattern = NamePattern::Parse(name);
        ASSERT_TRUE(pattern.has_value()) << name;
        EXPECT_EQ(pattern->Suffix(), ".png") << name;
    }
    // A width is a minimum: 7 is filled up to four places, while 123456 keeps all six digits. Each
    // %% becomes one per cent sign, both before and after the number.
    EXPECT_EQ(NamePattern::Parse("f-%04d.png")->Format(7), "f-0007.png");
    EXPECT_EQ(NamePattern::Parse("f-%5d.png")->Format(42), "f-   42.png");
    EXPECT_EQ(NamePattern::Parse("%d.png")->Format(123456), "123456.png");
    EXPECT_EQ(NamePattern::Parse("100%%-%03d%%.png")->Format(5), "100%-005%.png");
}

TEST(NamePattern, shouldTreatANameWithoutConversionAsLiteral)
{
    // A name without a number is no error: Parse returns no value, and Literal then gives the file
    // name. It still has to turn %% into %, so that a per cent sign is written the same way in
    // both kinds of name.
    EXPECT_FALSE(NamePattern::Parse("show.gif").has_value());
    EXPECT_FALSE(NamePattern::Parse("100%%.png").has_value());
    EXPECT_EQ(NamePattern::Literal("100%%.png"), "100%.png");
}

TEST(NamePattern, shouldRejectEveryOtherConversion)
{
    // Some of these are less plain than they look: "%.png" reads as the conversion %.p followed by
    // "ng", and the star in "%*d" would take its width from a further argument. A plain width can
    // be refused too, as 999 is.
    for (const char* name : {"%s.png", "%n.png", "%x.png", "%ld.png", "%*d.png", "%d-%d.png", "%p.png", "%.png", "%",
                             "f-%04s.png", "%c.png", "%999d.png", "%lld.png", "%1$d.png", "%e.png", "%#d.png"})
        EXPECT_THROW(NamePattern::Parse(name), UsageError) << name;
}

TEST(FrameClock, shouldCarryTheRoundingFromFrameToFrame)
{
    // Frame ends fall at 33.3, 66.7 and 100 hundredths, rounded to 33, 67 and 100; the delays are
    // the differences, 33, 34 and 33. Rounding each delay by itself would lose a hundredth every
    // second.
    FrameClock three(3);
    std::vector<int> delays;
    for (int i = 0; i < 6; ++i)
        delays.push_back(three.NextDelay());
    EXPECT_EQ(delays, (std::vector<int>{33, 34, 33, 33, 34, 33}));

    // A long show keeps its time: 1000 frames at 7 per second last 142.86 s.
    FrameClock seven(7);
    // 100000 / 7 is 14285.7, rounded once at the end. A fixed delay of 14 would add up to only
    // 14000.
    long total = 0;
    for (int i = 0; i < 1000; ++i)
        total += seven.NextDelay();
    EXPECT_EQ(total, 14286);

    // The clock gives the bare delay of 1; the minimum of 2 hundredths for a GIF frame is not
    // applied here.
    FrameClock hundred(100);
    EXPECT_EQ(hundred.NextDelay(), 1);
}

TEST(ParseOptions, shouldDefaultToTheSaversLookAtFiftyFramesPerSecondLoopingForever)
{
    const Options options = Parse({"scene.ngq", "-o", "show.gif"});
    EXPECT_EQ(options.scene, "scene.ngq");
    EXPECT_EQ(options.output, "show.gif");
    EXPECT_EQ(options.kind, OutputKind::gif);
    EXPECT_EQ(options.look, Look::saver);
    EXPECT_EQ(options.fps, 50);
    EXPECT_EQ(options.scale, 1);
    EXPECT_EQ(options.loop, 0);
    // No first frame means that no range was asked for, which differs from a range starting at 1.
    EXPECT_FALSE(options.first.has_value());
    EXPECT_FALSE(options.quiet);
}

TEST(ParseOptions, shouldTakeValuesAfterAnEqualsSignToo)
{
    // Mixes the ways to give a value: after an equals sign, as the next argument, and joined to
    // the short option. The scene may follow the options, and the extension counts in capitals
    // too.
    const Options options =
        Parse({"--look=editor", "--fps=25", "--scale", "2", "--frames=3-7", "--loop=4", "-q", "-oshow.GIF", "s.ngq"});
    EXPECT_EQ(options.look, Look::editor);
    EXPECT_EQ(options.fps, 25);
    EXPECT_EQ(options.scale, 2);
    EXPECT_EQ(*options.first, 3);
    EXPECT_EQ(*options.last, 7);
    EXPECT_EQ(options.loop, 4);
    EXPECT_TRUE(options.quiet);
    EXPECT_EQ(options.kind, OutputKind::gif);
}

TEST(ParseOptions, shouldMakeFrameARangeOfOne)
{
    const Options options = Parse({"s.ngq", "-o", "one.png", "--frame", "12"});
    EXPECT_EQ(options.kind, OutputKind::png);
    EXPECT_EQ(*options.first, 12);
    EXPECT_EQ(*options.last, 12);
}

TEST(ParseOptions, shouldTakeNumbersInTheirRangeOnly)
{
    const struct {
        std::vector<std::string> args;
        bool accepted;
    } rows[] = {
        {{"--frame", "1000000000"}, true}, // the top of the range the message gives
        {{"--frame", "1000000001"}, false},
        {{"--fps", "0000000005"}, true},            // ten digits: as many as the largest bound
        {{"--fps", "00000000005"}, false},          // more could overflow
        {{"--fps", "18446744073709551621"}, false}, // 2^64 + 5: must not wrap round to 5
        {{"--loop", "4294967296"}, false},          // 2^32
        {{"--scale", "8"}, true},
        {{"--scale", "+8"}, false},
    };
    // The base arguments are valid by themselves, so a refusal can only come from the option the
    // row adds.
    for (const auto& row : rows) {
        std::vector<std::string> args{"s.ngq", "-o", "a.png"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        if (row.accepted)
            EXPECT_NO_THROW(Parse(args)) << row.args[0] << " " << row.args[1];
        else
            EXPECT_THROW(Parse(args), UsageError) << row.args[0] << " " << row.args[1];
    }
    // Being accepted does not prove that the number arrived intact, so the two longest accepted
    // forms are read back.
    EXPECT_EQ(*Parse({"s.ngq", "-o", "a.png", "--frame", "1000000000"}).first, 1'000'000'000);
    EXPECT_EQ(Parse({"s.ngq", "-o", "a.gif", "--fps", "0000000005"}).fps, 5);
}

TEST(Progress, shouldGiveThePercentageDoneAlongTheWay)
{
    EXPECT_EQ(ProgressLine(1200, 5000), "nightglow-render: 1200 of 5000 frames (24%)");
    EXPECT_EQ(ProgressLine(1, 3), "nightglow-render: 1 of 3 frames (33%)");
    // The percentage is rounded down, so 100% appears only when every frame is done. Here done
    // times 100 is far beyond 32 bits.
    EXPECT_EQ(ProgressLine(999'999'999, 1'000'000'000), "nightglow-render: 999999999 of 1000000000 frames (99%)");
    EXPECT_EQ(ProgressLine(7, 7), "nightglow-render: 7 of 7 frames (100%)");
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string message; // what the program prints after its name, before the usage
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in place of its raw
// bytes.
void PrintTo(const UsageCase& row, std::ostream* out)
{
    *out << row.name;
}

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, shouldSayWhatIsWrong)
{
    // EXPECT_THROW would check only the type, and the message matters here. An exception of
    // another type is not caught and fails the test as well.
    try {
        Parse(GetParam().args);
        ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// Must stay above the table, which joins it into its messages: within one source file, such
// objects are initialised in order of definition.
const std::string kOneConversion = " may hold one number conversion such as %d or %04d, and %% for a per cent sign";

// The message quotes only the part at fault: "0-2" is refused as '0', but "3-2" in full because
// its two ends are valid singly.
const UsageCase kUsageCases[] = {
    {"noScene", {"-o", "a.gif"}, "no scene file given"},
    {"twoScenes", {"s.ngq", "s.ngq", "-o", "a.gif"}, "only one scene file, please ('s.ngq')"},
    {"noOutput", {"s.ngq"}, "no output given (-o NAME.gif or -o NAME.png)"},
    {"outputWithoutValue", {"s.ngq", "-o"}, "option '-o' needs a value"},
    {"otherExtension", {"s.ngq", "-o", "a.jpg"}, "the output name must end in .gif, .png, .fseq or .h, or --format name the format ('a.jpg')"},
    {"fpsTooHigh", {"s.ngq", "-o", "a.gif", "--fps=101"}, "invalid frame rate '101' (1 to 100)"},
    {"fpsNotANumber", {"s.ngq", "-o", "a.gif", "--fps", "ten"}, "invalid frame rate 'ten' (1 to 100)"},
    {"fpsNegative", {"s.ngq", "-o", "a.gif", "--fps", "-5"}, "invalid frame rate '-5' (1 to 100)"},
    {"scaleNine", {"s.ngq", "-o", "a.gif", "--scale", "9"}, "invalid scale '9' (1 to 8)"},
    {"loopTooLong", {"s.ngq", "-o", "a.gif", "--loop", "65536"}, "invalid loop count '65536' (0 to 65535)"},
    {"badLook", {"s.ngq", "-o", "a.gif", "--look", "player"}, "invalid look 'player' (saver, editor or pixels)"},
    {"rangeBackwards",
     {"s.ngq", "-o", "a.gif", "--frames", "3-2"},
     "invalid frame range '3-2' (the first frame comes after the last)"},
    {"rangeFromZero", {"s.ngq", "-o", "a.gif", "--frames", "0-2"}, "invalid frame range '0' (1 to 1000000000)"},
    {"frameAndFrames",
     {"s.ngq", "-o", "a.gif", "--frame", "1", "--frames", "1-2"},
     "--frame and --frames cannot be used together"},
    {"rangeIntoOnePng",
     {"s.ngq", "-o", "a.png", "--frames", "1-2"},
     "a PNG picture holds one frame: choose it with --frame N, or number the name (frame-%04d.png)"},
    {"numberedGif",
     {"s.ngq", "-o", "f%d.gif"},
     "a numbered output name is for PNG pictures; a GIF holds every frame in one file"},
    {"stringConversion", {"s.ngq", "-o", "%s.png"}, "the output name '%s.png'" + kOneConversion},
    {"countConversion", {"s.ngq", "-o", "%n%d.png"}, "the output name '%n%d.png'" + kOneConversion},
    {"twoConversions", {"s.ngq", "-o", "%d-%d.png"}, "the output name '%d-%d.png'" + kOneConversion},
};

// The name becomes part of the test's name, so it must be unique in the table and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Table, UsageErrors, ::testing::ValuesIn(kUsageCases),
                         [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

TEST(ParseOptions, shouldTakeAnOperandAfterTwoDashes)
{
    // Without the two dashes this would read as -o with the value "dd.ngq", just as "-oshow.GIF"
    // does above.
    EXPECT_EQ(Parse({"-o", "a.gif", "--", "-odd.ngq"}).scene, "-odd.ngq");
}

} // namespace
} // namespace nightglow::render
