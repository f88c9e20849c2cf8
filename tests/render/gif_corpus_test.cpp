// The shows people make, made with our own programs and ImageMagick, rendered in both looks:
// every GIF reads back exact and is no larger than gifsicle -O3 makes the same frames.
#include "render_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace nightglow::render::test {
namespace {

using namespace nightglow::test_support;

// A shell command run in the test's folder; its status.
int Shell(const std::string& folder, const std::string& command)
{
    return std::system(("cd '" + folder + "' && " + command).c_str());
}

std::vector<std::string> ReadScene(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// How a show is made: a shell command that writes show.ngq, or its lines.
struct Show {
    const char* name;
    std::string command;
    std::vector<std::string> lines;
};

const std::string kCompose = "'" NIGHTGLOW_COMPOSE_PROGRAM "'";

// Three shapes crossing an 82 × 40 picture, twenty pictures of 40 ms.
std::string MovingShapes()
{
    std::ostringstream command;
    command << "convert -delay 4 -loop 0";
    for (int i = 0; i < 20; ++i) {
        const int x = i * 4;
        command << " \\( -size 82x40 xc:black -fill red -draw 'circle " << x << ",20 " << x + 6 << ",20'"
                << " -fill blue -draw 'rectangle " << 80 - x << "," << 5 + i << " " << 90 - x << "," << 13 + i << "'"
                << " -fill yellow -draw 'polygon " << 2 * i << ",0 " << 2 * i + 10 << ",0 " << 2 * i + 5 << ",9' \\)";
    }
    command << " shapes.gif && " << kCompose << " import shapes.gif --fill -o show.ngq";
    return command.str();
}

std::vector<std::string> Holds()
{
    std::vector<std::string> lines;
    for (unsigned k = 0; k < 30; ++k)
        lines.insert(lines.end(), 1 + (k * 7) % 20, RandomLine(k + 1));
    return lines;
}

struct Case {
    Show show;
    const char* look;
};

void PrintTo(const Case& row, std::ostream* out)
{
    *out << row.show.name << " " << row.look;
}

class GifCorpus : public RenderTest, public ::testing::WithParamInterface<Case> {};

TEST_P(GifCorpus, shouldReadBackExactAndBeNoLargerThanGifsicle)
{
    const Case& row = GetParam();
    std::vector<std::string> lines = row.show.lines;
    if (lines.empty()) {
        ASSERT_EQ(Shell(dir_, row.show.command), 0) << "ImageMagick's convert and nightglow-compose must run";
        lines = ReadScene(Path("show.ngq"));
    }
    ASSERT_FALSE(lines.empty());
    const std::string scene = WriteScene("scene.ngq", lines);
    const RunResult run = RunRender({scene, "-o", Path("ours.gif"), "--look", row.look, "--quiet"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(Shell(dir_, "gifsicle --unoptimize ours.gif | gifsicle -O3 > gifsicle.gif"), 0)
        << "gifsicle (Debian package gifsicle) must run";

    // One GIF frame a run of identical lines, held 2 hundredths a line (50 a second).
    FramePainter painter(std::string(row.look) == "editor" ? Look::editor : Look::saver);
    std::size_t next = 0, frame = 0; // the first line of the next run; GIF frames read
    ReadGifFrames(Path("ours.gif"), [&](const GifFrame& shown, const Picture& screen) {
        ASSERT_LT(next, lines.size());
        std::size_t end = next + 1;
        while (end < lines.size() && lines[end] == lines[next])
            ++end;
        EXPECT_EQ(shown.delay, static_cast<int>(2 * (end - next))) << "frame " << frame;
        EXPECT_EQ(screen.pixels, PaintedColours(painter, lines[next])) << "frame " << frame;
        next = end;
        ++frame;
    });
    EXPECT_EQ(next, lines.size()) << "every line shown";
    EXPECT_LE(std::filesystem::file_size(Path("ours.gif")), std::filesystem::file_size(Path("gifsicle.gif")));
}

std::vector<Case> BothLooks(const std::vector<Show>& shows)
{
    std::vector<Case> cases;
    for (const Show& show : shows)
        for (const char* look : {"saver", "editor"})
            cases.push_back({show, look});
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.show.name) + "_" + info.param.look;
}

std::vector<Case> Shows()
{
    return BothLooks({
        Show{"scrollingUnicodeBanner", kCompose + " text 'Καλημέρα κόσμε — Привет, мир ✓ 日本語' -o show.ngq", {}},
        Show{"stillBanner", kCompose + " text 'HELLO' --motion still -o show.ngq", {}},
        Show{"movingShapes", MovingShapes(), {}},
        Show{"ditheredPhoto",
             "convert -size 164x80 -seed 7 plasma: photo.png && " + kCompose + " import photo.png --dither -o show.ngq",
             {}},
        Show{"holds", "", Holds()},
        Show{"randomFrames", "", RandomScene(100, 1)},
        Show{"oneLightAFrame", "", OneLightChangingScene(200, 1)},
    });
}

INSTANTIATE_TEST_SUITE_P(Shows, GifCorpus, ::testing::ValuesIn(Shows()), CaseName);

} // namespace
} // namespace nightglow::render::test
