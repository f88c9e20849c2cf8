// The renderer's GIFs against Debian's gifsicle -O3 over the same frames stored whole.
#include "render_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace nightglow::render::test {
namespace {

using namespace nightglow::test_support;

// Each scene passes through three files in the test's folder: the render itself, its expansion
// into full frames, and gifsicle's compression of that expansion. The first and last are compared
// by size, but only after the first two have decoded to the same pixels, so a small file cannot
// win by losing part of the picture. Every step reads a file written by an earlier one.
struct SceneKind {
    const char* name;
    std::vector<std::string> lines;
};

void PrintTo(const SceneKind& kind, std::ostream* out)
{
    *out << kind.name;
}

class GifSize : public RenderTest, public ::testing::WithParamInterface<SceneKind> {
protected:
    // Runs gifsicle with these arguments; its output goes to `output`.
    static int Gifsicle(const std::string& arguments, const std::string& output)
    {
        // The shell splits `arguments`, so callers quote the paths they put in it; 0 means that
        // gifsicle ran and succeeded.
        return std::system(("gifsicle " + arguments + " -o '" + output + "'").c_str());
    }
};

TEST_P(GifSize, shouldBeNoLargerThanGifsicleOptimisingTheSameFramesStoredWhole)
{
    const std::string scene = WriteScene("scene.ngq", GetParam().lines);
    const RunResult run = RunRender({scene, "-o", Path("ours.gif"), "--quiet"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(Gifsicle("--unoptimize '" + Path("ours.gif") + "'", Path("whole.gif")), 0)
        << "gifsicle (Debian package gifsicle) must run and read the renderer's GIF";
    ASSERT_EQ(Gifsicle("-O3 '" + Path("whole.gif") + "'", Path("gifsicle.gif")), 0);

    // gifsicle reads the frames as giflib does, and stored them whole.
    const Gif ours = ReadGif(Path("ours.gif"));
    const Gif whole = ReadGif(Path("whole.gif"));
    // This needs scenes whose neighbouring lines differ, since identical ones would merge into one
    // longer frame.
    ASSERT_EQ(ours.shown.size(), GetParam().lines.size());
    ASSERT_EQ(whole.shown.size(), ours.shown.size());
    for (std::size_t k = 0; k < ours.shown.size(); ++k) {
        // Full width shows that the changed rectangles really were expanded.
        ASSERT_EQ(whole.frames[k].width, ours.width);
        ASSERT_EQ(whole.shown[k].pixels, ours.shown[k].pixels) << "frame " << k + 1;
    }
    EXPECT_LE(std::filesystem::file_size(Path("ours.gif")), std::filesystem::file_size(Path("gifsicle.gif")));
}

INSTANTIATE_TEST_SUITE_P(Scenes, GifSize,
                         ::testing::Values(SceneKind{"oneLightChanging", OneLightChangingScene(100, 1)},
                                           SceneKind{"random", RandomScene(100, 1)},
                                           SceneKind{"wholeFrameChange", WholeChangeScene(100)}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace nightglow::render::test
