// Sequence files for show players, read back by a reader written from the format's public
// description and compared, frame by frame, with what nightglow-send --dry-run sends for the
// same wiring.
#include "core/scene_input.h"
#include "render/export.h"
#include "tests/render/fseq_reader.h"
#include "tests/render/render_fixture.h"
#include "tests/support/dry_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace nightglow::render::test {
namespace {

using test_support::DryRunFrames;

// Every test starts with the eight-line scene from Show. Render runs the program on it and hands
// the file to ReadFseq, so a malformed file fails a test by exception before its own checks begin.
class FseqOutput : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        scene_ = Show();
    }

    // Random frames with a hold of three in the middle.
    std::string Show()
    {
        std::vector<std::string> lines;
        for (unsigned seed = 1; seed <= 6; ++seed)
            lines.push_back(RandomLine(seed));
        lines.insert(lines.begin() + 3, 2, lines[2]);
        lines[7].resize(300); // a short line takes its last letter's colour to the end
        return WriteScene("show.ngq", lines);
    }

    // Each call writes to the same show.fseq, so a later look at the path finds the last render.
    // The status check is EXPECT because ASSERT returns without a value and cannot stand in a
    // function that returns one.
    Fseq Render(const std::vector<std::string>& args)
    {
        std::vector<std::string> all{scene_, "-o", Path("show.fseq")};
        all.insert(all.end(), args.begin(), args.end());
        const RunResult result = RunRender(all);
        EXPECT_EQ(result.status, 0) << result.err;
        return ReadFseq(Path("show.fseq"));
    }

    // The scene given to the program as its first argument; the long block test replaces it with
    // its own.
    std::string scene_;
};

TEST_F(FseqOutput, everyFrameIsWhatNightglowSendSendsForTheSameWiring)
{
    // The empty list compares both programs with their default wiring.
    const std::vector<std::vector<std::string>> wirings = {
        {},
        {"--size", "16x16", "--first", "bottom-right", "--serpentine", "--brightness", "80", "--gamma", "1.8"},
        {"--size", "8x8", "--panels", "2x2", "--panel-serpentine", "--columns", "--rotate", "90", "--offset", "3,-2"},
    };
    for (const auto& wiring : wirings) {
        const auto expected = DryRunFrames(NIGHTGLOW_SEND_PROGRAM, scene_, wiring);
        // ASSERT, since expected[0] and expected[n] are read below and a short list must stop the
        // test here.
        ASSERT_EQ(expected.size(), 8u);
        for (const char* compression : {"none", "zstd"}) {
            std::vector<std::string> args = wiring;
            args.insert(args.end(), {"--compress", compression});
            const Fseq f = Render(args);
            SCOPED_TRACE(testing::PrintToString(args));
            EXPECT_EQ(f.majorVersion, 2);
            EXPECT_EQ(f.minorVersion, 0);
            EXPECT_EQ(f.channels, expected[0].size());
            EXPECT_EQ(f.frames, 8u);
            // None of the wirings sets --fps, so this is the default pace: 50 frames a second,
            // 1000 / 50 = 20 ms.
            EXPECT_EQ(f.stepMs, 20);
            EXPECT_EQ(f.sparseRanges, 0);
            // Made a std::string so that == compares the text and not two pointers.
            EXPECT_EQ(f.compression, compression == std::string("zstd") ? 1 : 0);
            EXPECT_EQ(f.blocks.size(), compression == std::string("zstd") ? 1u : 0u);
            for (std::uint32_t n = 0; n < f.frames; ++n)
                ASSERT_EQ(f.Frame(n), expected[n]) << "frame " << n + 1;
        }
    }
}

TEST_F(FseqOutput, headersNameTheMediaAndTheStepMakesTheShowsLength)
{
    const Fseq f = Render({"--fps", "25", "--frames", "2-7", "--media", "Jingle Bells.mp3"});
    EXPECT_EQ(f.stepMs, 40);
    // Frames 2 to 7 are six, at 40 ms each: 240 ms, the same as 6 × 1000 / 25.
    EXPECT_EQ(f.frames * static_cast<std::uint32_t>(f.stepMs), 6u * 1000 / 25); // holds are repeated frames
    EXPECT_EQ(f.variables.at("mf"), "Jingle Bells.mp3");
    // Searching backwards from position 0 can match only at the start, so this asks for a prefix.
    EXPECT_EQ(f.variables.at("sp").rfind("Nightglow ", 0), 0u);
    // The reader accepts up to three odd bytes before the data but does not ask for alignment, so
    // it is checked here.
    EXPECT_EQ(f.dataOffset % 4, 0);
    EXPECT_NE(f.uniqueId, 0u);
    // The id follows the content: the same show gives the same file, another show another id.
    EXPECT_EQ(Render({"--fps", "25", "--frames", "2-7", "--media", "Jingle Bells.mp3"}).uniqueId, f.uniqueId);
    // Also six frames with the same options, so only the pictures' content can tell the two ids
    // apart.
    EXPECT_NE(Render({"--fps", "25", "--frames", "1-6", "--media", "Jingle Bells.mp3"}).uniqueId, f.uniqueId);
}

TEST_F(FseqOutput, zstdBlocksAreAtMost255AndEachUnpacksAlone)
{
    // 41 × 20 lights: 2,460 bytes a frame, so 7,000 frames would make 260 blocks of 64 KB.
    // Pictures held for 20 frames, as shows hold them, pack well.
    std::vector<std::string> lines;
    for (int n = 0; n < 7000; ++n)
        lines.push_back(RandomLine(static_cast<unsigned>(n / 20 % 97)));
    scene_ = WriteScene("long.ngq", lines);
    // The order matters: both renders write show.fseq, and the size check at the end must find the
    // packed one there.
    const Fseq plain = Render({"--compress", "none", "--quiet"});
    const Fseq packed = Render({"--compress", "zstd", "--quiet"});
    // With equal blocks the two bounds leave 28 or 29 frames a block, which make 250 or 242
    // entries; 27 would make 260 and 30 only 234.
    EXPECT_LE(packed.blocks.size(), 255u);
    EXPECT_GT(packed.blocks.size(), 240u);
    // The second entry's first frame is the number of frames in the first block; every other entry
    // must start at a multiple of it.
    const std::uint32_t perBlock = packed.blocks[1].firstFrame;
    for (std::size_t b = 0; b < packed.blocks.size(); ++b)
        ASSERT_EQ(packed.blocks[b].firstFrame, b * perBlock) << "block " << b;
    EXPECT_EQ(packed.data, plain.data);
    // 7,000 frames of 2,460 bytes are 17,220,000, so the packed file must stay under 1,722,000.
    EXPECT_LT(Content(Path("show.fseq")).size(), plain.data.size() / 10);
}

TEST_F(FseqOutput, aPaceThatIsNoWholeStepIsRefusedNamingTheNearest)
{
    struct Case {
        const char* fps;
        const char* nearest;
    };
    // 30 a second would need 33.3 ms, while 25 and 40 give 40 and 25 ms. One a second is a whole
    // 1,000 ms, but the header keeps the step in one byte, so 4 a second, at 250 ms, is the
    // slowest pace offered.
    for (const Case c :
         {Case{"30", "the nearest paces that work are 25 and 40"}, Case{"3", "the nearest pace that works is 4"},
          Case{"60", "are 50 and 100"}, Case{"1", "works is 4"}}) {
        const RunResult result = RunRender({scene_, "-o", Path("show.fseq"), "--fps", c.fps});
        EXPECT_EQ(result.status, 2) << c.fps;
        EXPECT_NE(result.err.find(c.nearest), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("whole number of milliseconds"), std::string::npos) << result.err;
    }
    // The scene is alone in the folder: a refused run leaves no output behind.
    EXPECT_TRUE(Files() == std::vector<std::string>{"show.ngq"});
}

TEST_F(FseqOutput, optionsForOtherOutputsAreRefused)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each case breaks one rule and names part of the message it must cause. In the last, 300 ×
    // 300 makes 90,000 lights, past the limit of 65,536.
    for (const Case& c : std::vector<Case>{
             {{"-o", "a.gif", "--compress", "zstd"}, "--compress and --media are for sequence files"},
             {{"-o", "a.gif", "--size", "16x16"}, "the wiring options are for --look pixels, sequence files"},
             {{"-o", "a.gif", "--look", "pixels", "--brightness", "20"},
              "--brightness and --gamma are for sequence files"},
             {{"-o", "a.fseq", "--look", "editor"}, "--look is for GIF and PNG pictures"},
             {{"-o", "a-%d.fseq"}, "a sequence file or a header holds every frame"},
             {{"-o", "a.fseq", "--compress", "lz4"}, "invalid compression 'lz4' (none or zstd)"},
             {{"-o", "a.txt"}, "must end in .gif, .png, .fseq or .h"},
             {{"-o", "a.fseq", "--board", "uno"}, "--colour-order, --board and --player are for code"},
             {{"-o", "a.h", "--colour-order", "rgbw"}, "invalid colour order 'rgbw'"},
             {{"-o", "a.h", "--board", "teensy"}, "invalid board 'teensy' (uno, nano or mega)"},
             {{"-o", "a.fseq", "--size", "300x300"}, "more than 65536 lights"},
         }) {
        std::vector<std::string> args{scene_};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult result = RunRender(args);
        // Every refusal here exits with 2, so only the message shows that the intended rule
        // refused it.
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST_F(FseqOutput, theLibraryWritesTheProgramsBytesAndStopsWhenCancelled)
{
    const RunResult result = RunRender({scene_, "-o", Path("show.fseq"), "--size", "16x16", "--compress", "zstd"});
    ASSERT_EQ(result.status, 0) << result.err;
    const FrameList frames = ReadScene(scene_);
    // These options must match the command line above, size and compression alike, or the bytes
    // compared below would differ.
    ExportOptions options;
    options.lights.layout.width = options.lights.layout.height = 16;
    options.compression = FseqCompression::zstd;
    StringSink sink;
    std::vector<int> progress;
    ExportHooks watch;
    // Packs both numbers into one: 308 is frame 3 of 8. The expected list thus also proves one
    // call a frame, in order.
    watch.progress = [&](int done, int total) { progress.push_back(done * 100 + total); };
    ASSERT_TRUE(Export(options, frames, 1, frames.Count(), sink, watch));
    EXPECT_EQ(sink.Bytes(), Content(Path("show.fseq")));
    EXPECT_EQ(progress, (std::vector<int>{108, 208, 308, 408, 508, 608, 708, 808}));

    // Stopped after three frames: nothing at the path, nothing beside it.
    int asked = 0;
    ExportHooks stop;
    // Says no three times and yes on the fourth call. A count of exactly 4 afterwards shows that
    // the export did not ask again once told to stop.
    stop.cancelled = [&] { return ++asked > 3; };
    EXPECT_FALSE(ExportToFile(options, frames, 1, frames.Count(), Path("stopped.fseq"), stop));
    EXPECT_EQ(asked, 4);
    struct stat info {};
    EXPECT_NE(::stat(Path("stopped.fseq").c_str(), &info), 0);
    // Counting the files also finds a leftover under another name, which the stat of the final
    // path would miss.
    EXPECT_EQ(Files().size(), 2u); // the scene and show.fseq
}

TEST_F(FseqOutput, theEstimateIsTheSizeWrittenAndTellsWhetherCodeFits)
{
    const FrameList frames = ReadScene(scene_);
    ExportOptions options;
    // The media name goes into a variable header, so an exact estimate has to count the headers as
    // well as the channel data.
    options.media = "song.mp3";
    StringSink sink;
    ASSERT_TRUE(Export(options, frames, 2, 7, sink));
    const ExportEstimate fseq = Estimate(options, frames, 2, 7);
    EXPECT_TRUE(fseq.exact);
    EXPECT_EQ(fseq.bytes, sink.Bytes().size());

    // Eight frames, six of them stored, of 412 bytes: an Uno holds them, a Nano too.
    options.format = ExportFormat::cHeader;
    options.avrPlayer = true;
    const ExportEstimate code = Estimate(options, frames, 1, 8);
    // ASSERT, as the lines below look inside the optional part.
    ASSERT_TRUE(code.code);
    // The hold of three is stored once, so eight frames need six pictures.
    EXPECT_EQ(code.code->storedFrames, 6u);
    EXPECT_TRUE(code.code->Fits());
    // A lower bound only: six pictures of 412 bytes are 2,472, and the estimate may count more
    // than the pictures.
    EXPECT_GE(code.bytes, 6u * 412);
}

} // namespace
} // namespace nightglow::render::test
