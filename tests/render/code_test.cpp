// Code for microcontrollers, checked by its consumers: the header builds with avr-gcc,
// arm-none-eabi-gcc and the host's gcc and g++, and a host program unpacks every frame; the
// AVR player builds, fits its board, and runs in simavr, where the WS2812 line it drives is
// decoded back to bytes and compared with nightglow-send's for the same wiring.
#include "render_fixture.h"
#include "tests/support/dry_run.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace nightglow::render::test {
namespace {

using test_support::DryRunFrames;
using test_support::LightBytes;

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The lights' bytes in another order: `order` names, for each byte sent, which of r, g, b.
LightBytes InOrder(const LightBytes& rgb, const std::string& order)
{
    LightBytes out(rgb.size());
    // Byte c of a light comes from the place that order[c] has in "rgb": with "grb", the light 1,
    // 2, 3 becomes 2, 1, 3. The order must hold three of these letters, since any other would not
    // be found.
    for (std::size_t light = 0; light < rgb.size() / 3; ++light)
        for (std::size_t c = 0; c < 3; ++c)
            out[3 * light + c] = rgb[3 * light + std::string("rgb").find(order[c])];
    return out;
}

// One frame as read back from the simulated data line.
struct DecodedFrame {
    double startMs; // from the first frame's start
    LightBytes bytes;
};

// The steps the tests share, in the order they are needed: Export renders a scene to a header,
// BuildPlayer compiles the player written beside it, and RunInSimavr runs the result. scene_ and
// exported_ belong to the latest Export, so a second one replaces them. An ASSERT inside a helper
// ends that helper only; the test itself carries on with the failure recorded.
class CodeOutput : public RenderTest {
protected:
    // Writes the scene and the code; the header is NAME.h in the test's folder.
    void Export(const std::vector<std::string>& lines, const std::vector<std::string>& options,
                const std::string& name = "show")
    {
        scene_ = WriteScene(name + ".ngq", lines);
        std::vector<std::string> args{scene_, "-o", Path(name + ".h"), "--quiet"};
        args.insert(args.end(), options.begin(), options.end());
        exported_ = RunRender(args);
        ASSERT_EQ(exported_.status, 0) << exported_.err;
    }

    void Build(const std::vector<std::string>& argv)
    {
        const RunResult built = RunProgram(argv);
        ASSERT_EQ(built.status, 0) << testing::PrintToString(argv) << "\n" << built.err;
    }

    // The player built for `mcu`, and the flash it takes.
    std::size_t BuildPlayer(const std::string& mcu, const std::string& name = "show")
    {
        const std::string elf = Path(name + ".elf");
        // Warnings count as errors, so generated code that merely warns fails the test.
        Build({"avr-gcc", "-mmcu=" + mcu, "-Os", "-Wall", "-Wextra", "-Werror", "-o", elf, Path(name + "-player.c")});
        const RunResult size = RunProgram({"avr-size", "-A", elf});
        std::size_t flash = 0;
        std::istringstream sections(size.out);
        // With -A each section has a line with its name, size and address. Reading word by word
        // passes over headings and other sections. The .data section counts too, because its
        // starting values are kept in flash.
        for (std::string section; sections >> section;) {
            std::size_t bytes = 0, address = 0;
            if ((section == ".text" || section == ".data") && sections >> bytes >> address)
                flash += bytes;
        }
        return flash;
    }

    std::vector<DecodedFrame> RunInSimavr(const std::string& mcu, const std::string& port, const std::string& bit,
                                          double seconds)
    {
        // The program is always show.elf, so BuildPlayer must have run before with its default
        // name.
        const RunResult run =
            RunProgram({NIGHTGLOW_WS2812_PROBE, Path("show.elf"), mcu, port, bit, std::to_string(seconds)});
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<DecodedFrame> frames;
        std::istringstream lines(run.out);
        // A negative value means that no frame has been seen yet; cycle counts are not negative.
        double first = -1;
        for (std::string word; lines >> word;) {
            if (word != "frame")
                continue;
            double cycle = 0;
            std::string hex;
            // After the word "frame" come the cycle at which it started and its bytes as pairs of
            // hex digits.
            lines >> cycle >> hex;
            if (first < 0)
                first = cycle;
            LightBytes bytes;
            for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
                bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(at, 2), nullptr, 16)));
            // At 16 MHz a millisecond is 16,000 cycles.
            frames.push_back({(cycle - first) / 16'000.0, bytes});
        }
        return frames;
    }

    std::string scene_;
    RunResult exported_;
};

// Random pictures, each held a number of frames.
std::vector<std::string> Held(const std::vector<int>& holds, unsigned seed = 1)
{
    std::vector<std::string> lines;
    for (const int hold : holds) {
        // Every hold takes a new seed, so neighbouring pictures come from different seeds: {3, 1}
        // gives one line three times, then another once. The same starting seed gives the same
        // scene again.
        const std::string line = RandomLine(seed++);
        lines.insert(lines.end(), static_cast<std::size_t>(hold), line);
    }
    return lines;
}

TEST_F(CodeOutput, theHeaderBuildsEverywhereAndUnpacksEveryFrame)
{
    // 3, 1, 5, 1 and 2 frames at 25 a second: 120, 40, 200, 40 and 80 ms.
    const std::vector<std::string> wiring{"--size",       "9x7",          "--first", "bottom-left",
                                          "--serpentine", "--brightness", "70"};
    std::vector<std::string> options = wiring;
    options.insert(options.end(), {"--colour-order", "brg", "--fps", "25"});
    Export(Held({3, 1, 5, 1, 2}), options);
    // Has to come before the second Export, which points scene_ at another scene. There is one
    // entry for each line of the scene, twelve here, with repeats included.
    const auto sent = DryRunFrames(NIGHTGLOW_SEND_PROGRAM, scene_, wiring);

    // A second show beside the first: every name has its own prefix.
    Export(Held({1}, 9), {"--size", "2x2"}, "other-show");
    // The program prints the totals on one line, then for each stored frame its duration and all
    // its bytes, which the loop below reads back in that order.
    WriteBytes(Path("unpack.c"), R"(#include <stdio.h>
#include "show.h"
#include "other-show.h"
int main(void)
{
    static uint8_t out[SHOW_LIGHTS * 3];
    printf("%lu %lu %lu\n", (unsigned long)SHOW_FRAMES, (unsigned long)SHOW_LENGTH_MS, (unsigned long)OTHER_SHOW_FRAMES);
    for (uint32_t i = 0; i < SHOW_FRAMES; ++i) {
        show_frame(i, out);
        printf("%u", (unsigned)show_duration(i));
        for (uint32_t b = 0; b < sizeof out; ++b)
            printf(" %u", (unsigned)out[b]);
        printf("\n");
    }
    return other_show_lamp(0, 0) > 15;
}
)");
    for (const char* compiler : {"gcc", "g++"}) {
        SCOPED_TRACE(compiler);
        // The same source is compiled once as C and once as C++; -x sets the language whatever the
        // file's ending.
        const std::string language = compiler == std::string("g++") ? "c++" : "c";
        Build({compiler, "-Wall", "-Wextra", "-Werror", "-x", language, "-o", Path("unpack"), Path("unpack.c")});
        const RunResult run = RunProgram({Path("unpack")});
        ASSERT_EQ(run.status, 0) << run.err;
        std::istringstream out(run.out);
        unsigned long frames = 0, length = 0, other = 0;
        out >> frames >> length >> other;
        // Equal neighbours are stored once, so twelve lines become five frames. The length still
        // covers all twelve: 12 × 40 ms = 480 ms.
        EXPECT_EQ(frames, 5u);
        EXPECT_EQ(length, 480u);
        EXPECT_EQ(other, 1u);
        const int durations[] = {120, 40, 200, 40, 80};
        // Where each held picture begins in the scene, a running sum of the holds: 0, 0 + 3, 3 +
        // 1, 4 + 5, 9 + 1.
        const int firstOfRun[] = {0, 3, 4, 9, 10};
        for (int i = 0; i < 5; ++i) {
            int duration = 0;
            out >> duration;
            EXPECT_EQ(duration, durations[i]) << "frame " << i;
            LightBytes bytes(sent[0].size());
            for (auto& byte : bytes) {
                unsigned value = 0;
                out >> value;
                byte = static_cast<std::uint8_t>(value);
            }
            // The dry run was made without a colour order, so its bytes are put in the header's
            // order before comparing.
            EXPECT_EQ(bytes, InOrder(sent[static_cast<std::size_t>(firstOfRun[i])], "brg")) << "frame " << i;
        }
    }

    // Compiled with -c and never linked, so it needs no main and no startup code for either chip.
    WriteBytes(Path("target.c"),
               "#include \"show.h\"\nuint8_t frame[SHOW_LIGHTS * 3];\n"
               "void play(uint32_t i) { show_frame(i, frame); }\n");
    Build({"avr-gcc", "-mmcu=atmega328p", "-Os", "-Wall", "-Wextra", "-Werror", "-c", "-o", Path("target.o"),
           Path("target.c")});
    Build({"arm-none-eabi-gcc", "-mcpu=cortex-m0plus", "-mthumb", "-Os", "-Wall", "-Wextra", "-Werror", "-c", "-o",
           Path("target.o"), Path("target.c")});
}

TEST_F(CodeOutput, thePlayerShowsEveryFrameForItsDurationInSimavr)
{
    // A 16 × 16 cut at 50 frames a second: the strip shows a frame in about 8 ms, within every
    // frame's 20.
    Export(Held({3, 1, 5, 1, 2}), {"--size", "16x16", "--serpentine", "--player", "avr"});
    EXPECT_EQ(exported_.err, "");
    const std::size_t flash = BuildPlayer("atmega328p");
    // 256 lights at four bits each take 128 bytes. With 2 more for each frame, the five frames
    // come to 650 bytes, so a smaller program could not contain them.
    EXPECT_GT(flash, 5u * (2 + 128));
    EXPECT_LE(flash, 32'256u);
    const auto sent = DryRunFrames(NIGHTGLOW_SEND_PROGRAM, scene_, {"--size", "16x16", "--serpentine"});

    const std::vector<DecodedFrame> shown = RunInSimavr("atmega328p", "D", "6", 0.55); // two passes and more
    const double durations[] = {60, 20, 100, 20, 40};
    const std::size_t firstOfRun[] = {0, 3, 4, 9, 10};
    // A pass is five frames and 240 ms long. Eleven frames are two passes and the start of a
    // third, which shows that the player begins again at the first frame.
    ASSERT_GE(shown.size(), 11u);
    for (std::size_t k = 0; k < shown.size(); ++k) {
        EXPECT_EQ(shown[k].bytes, InOrder(sent[firstOfRun[k % 5]], "grb")) << "frame " << k;
        if (k + 1 < shown.size()) {
            // The time between two starts may be off by one percent, 0.2 ms for a 20 ms frame. The
            // last frame has no successor to measure against.
            EXPECT_NEAR(shown[k + 1].startMs - shown[k].startMs, durations[k % 5], durations[k % 5] / 100)
                << "frame " << k;
        }
    }
}

TEST_F(CodeOutput, aStripSlowerThanTheFramesDropsFramesEvenlyAndKeepsTheShowsLength)
{
    // 820 lights take about 25 ms to show, longer than the show's 20 ms frames.
    Export(Held({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), {"--player", "avr", "--colour-order", "rgb"});
    EXPECT_NE(exported_.err.find("the player drops frames evenly"), std::string::npos) << exported_.err;
    BuildPlayer("atmega328p");
    const auto sent = DryRunFrames(NIGHTGLOW_SEND_PROGRAM, scene_, {});
    const std::vector<DecodedFrame> shown = RunInSimavr("atmega328p", "D", "6", 0.45);
    // At about 25 ms each, 450 ms hold some 18 frames; 14 leaves room for a slower start.
    ASSERT_GE(shown.size(), 14u);
    // Each frame is the one the show has at the time it is sent.
    for (std::size_t k = 0; k < shown.size(); ++k) {
        // The show repeats after ten frames: 230 ms is frame 11 of the count, which is picture 1.
        const auto frameAt = [](double ms) { return static_cast<std::size_t>(std::floor(ms / 20)) % 10; };
        // The player picks a frame slightly before its first bit goes out. A start at 40.05 ms may
        // therefore still carry the picture for 39.95 ms, so that one is accepted as well.
        const bool current = shown[k].bytes == sent[frameAt(shown[k].startMs)]
            || shown[k].bytes == sent[frameAt(shown[k].startMs - 0.1)];
        EXPECT_TRUE(current) << "frame " << k << " at " << shown[k].startMs << " ms";
    }
    // Shown back to back, a frame about every 25 ms.
    const double average = (shown.back().startMs - shown.front().startMs) / static_cast<double>(shown.size() - 1);
    // An average above 20 ms proves that frames were dropped, and one below 30 ms that the player
    // did not wait between them.
    EXPECT_GT(average, 20.0);
    EXPECT_LT(average, 30.0);
}

TEST_F(CodeOutput, theMegaReadsFramesPastTheFirst64KilobytesOfFlash)
{
    // 170 stored frames of 412 bytes: 70 KB.
    std::vector<int> holds(170, 1);
    Export(Held(holds), {"--board", "mega", "--player", "avr", "--fps", "25"});
    const std::size_t flash = BuildPlayer("atmega2560");
    // The frames alone take 170 × 412 = 70,040 bytes, just above this bound of 69,632. The last of
    // them must therefore lie beyond 65,536, out of reach of a 16-bit address.
    EXPECT_GT(flash, 65'536u + 4096);
    const auto sent = DryRunFrames(NIGHTGLOW_SEND_PROGRAM, scene_, {});
    // 170 frames of 40 ms last 6.8 s; the extra 10 ms leave room for the last one to be sent.
    const std::vector<DecodedFrame> shown = RunInSimavr("atmega2560", "A", "0", 170 * 0.040 + 0.01);
    ASSERT_GE(shown.size(), 170u);
    for (std::size_t k = 0; k < 170; ++k)
        ASSERT_EQ(shown[k].bytes, InOrder(sent[k], "grb")) << "frame " << k;
}

TEST_F(CodeOutput, aShowTooLargeForTheBoardIsRefusedBeforeAnythingIsWritten)
{
    // A hundred different pictures of 412 bytes need 41,200 bytes, more than the board's 32,256.
    const std::vector<std::string> lines = Held(std::vector<int>(100, 1));
    const std::string scene = WriteScene("big.ngq", lines);
    const RunResult refused = RunRender({scene, "-o", Path("big.h"), "--player", "avr"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("does not fit the uno's 32256 bytes of flash"), std::string::npos) << refused.err;
    // Only the scene is there: neither the header nor the player was begun.
    EXPECT_EQ(Files(), std::vector<std::string>{"big.ngq"});

    // As many as it says fit do fit.
    const auto at = refused.err.find(" of them fit");
    ASSERT_NE(at, std::string::npos);
    // Cuts out the word before " of them fit". The position found is the space after the number,
    // so searching backwards from the character before it finds the space in front.
    const std::string fit =
        refused.err.substr(refused.err.rfind(' ', at - 1) + 1, at - refused.err.rfind(' ', at - 1) - 1);
    Export(std::vector<std::string>(lines.begin(), lines.begin() + std::stoi(fit)), {"--player", "avr"});
    EXPECT_LE(BuildPlayer("atmega328p"), 32'256u);
    // One frame more must be refused, which makes the number in the message the exact limit and
    // not just a low estimate.
    EXPECT_EQ(RunRender({scene, "-o", Path("big.h"), "--player", "avr", "--frames",
                         "1-" + std::to_string(std::stoi(fit) + 1)})
                  .status,
              1);
}

} // namespace
} // namespace nightglow::render::test
