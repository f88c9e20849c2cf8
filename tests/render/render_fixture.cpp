/*
 * Writes scenes into a temporary folder made for each test, runs the renderer as a child process
 * and turns the GIF or PNG it leaves into pixels. Both readers build colours with red in the low
 * byte, so they compare directly with those of ColorOfLetter. CellsShow samples one point for each
 * grid cell and holds it against the scene line's letter. A file that cannot be read is recorded
 * as a test failure, and the reader still returns.
 */
#include "render_fixture.h"

#include "core/grid.h"
#include "render/palette.h"

#include <gif_lib.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

namespace nightglow::render::test {

namespace fs = std::filesystem;

void RenderTest::SetUp()
{
    std::string pattern = (fs::temp_directory_path() / "nightglow-render-test-XXXXXX").string();
    // mkdtemp puts the real name into the string in place, so dir_ is taken from it only
    // afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
}

void RenderTest::TearDown()
{
    std::error_code ignored;
    // A test may have taken rights away from the folder, and without them its files could not be
    // removed. Errors here do not fail the test.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
}

std::string RenderTest::WriteScene(const std::string& name, const std::vector<std::string>& lines) const
{
    const std::string path = Path(name);
    // Each line gains two bytes, so three frames of 820 letters make 2466. The stream closes on
    // return, before a run can read the file.
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines)
        out << line << "\r\n";
    return path;
}

std::vector<std::string> RenderTest::Files() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

std::vector<std::string> RenderArgv(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{NIGHTGLOW_RENDER_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

} // namespace

// A file that cannot be opened reads as an empty string, just like an empty one.
std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

RunResult RunRender(const std::vector<std::string>& args, const std::string& input)
{
    return RunProgram(RenderArgv(args), input);
}

RunResult RunProgram(const std::vector<std::string>& argv, const std::string& input)
{
    // The captured output gets a folder of its own, so it does not show up in Files().
    char folder[] = "/tmp/nightglow-render-run-XXXXXX";
    RunResult run;
    if (!::mkdtemp(folder))
        return run;
    const std::string out = std::string(folder) + "/out";
    const std::string err = std::string(folder) + "/err";
    // Wait() comes before the reads, so that both files are complete. With files the child cannot
    // block on a full pipe, however much it prints.
    run.status = test_support::ChildProgram(argv, {input, out, err}).Wait();
    run.out = Content(out);
    run.err = Content(err);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return run;
}

// Unlike RunProgram, returns the child without waiting for it and names no files for its streams.
test_support::ChildProgram StartRender(const std::vector<std::string>& args)
{
    return test_support::ChildProgram(RenderArgv(args));
}

Gif ReadGif(const std::string& path)
{
    std::vector<Picture> shown;
    // The screen passed in is drawn over by the next frame, so each is copied: shown[k] is the
    // whole picture after frames[k].
    Gif result = ReadGifFrames(path, [&shown](const GifFrame&, const Picture& screen) { shown.push_back(screen); });
    result.shown = std::move(shown);
    return result;
}

Gif ReadGifFrames(const std::string& path, const std::function<void(const GifFrame&, const Picture&)>& see)
{
    Gif result;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) {
        ADD_FAILURE() << "cannot open " << path << ": " << GifErrorString(error);
        return result;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "cannot read " << path << ": " << GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return result;
    }
    result.width = gif->SWidth;
    result.height = gif->SHeight;
    result.colorResolution = gif->SColorMap ? gif->SColorMap->BitsPerPixel : 0;
    result.colorTableSize = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
    for (int i = 0; i < result.colorTableSize; ++i) {
        const GifColorType& c = gif->SColorMap->Colors[i];
        // Red 0x12, green 0x34 and blue 0x56 give 0x563412.
        result.palette.push_back(static_cast<TColor>(c.Red | c.Green << 8 | c.Blue << 16));
    }

    // The loop count sits in the block after the name: a 1, then the count with its low byte
    // first, so 1, 44, 1 means 44 + 256 = 300. The search stops one block early because it reads
    // the next one too. Without such a pair, loop keeps its initial value.
    auto findLoop = [&result](int count, const ExtensionBlock* blocks) {
        for (int i = 0; i + 1 < count; ++i)
            if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11
                && std::memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11) == 0 && blocks[i + 1].ByteCount == 3
                && blocks[i + 1].Bytes[0] == 1)
                result.loop = blocks[i + 1].Bytes[1] | (blocks[i + 1].Bytes[2] << 8);
    };
    // giflib keeps the extensions before an image with that image and those after the last image
    // with the file, so both places are searched.
    findLoop(gif->ExtensionBlockCount, gif->ExtensionBlocks);

    Picture screen{gif->SWidth, gif->SHeight,
                   std::vector<TColor>(static_cast<std::size_t>(gif->SWidth) * gif->SHeight)};
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        findLoop(image.ExtensionBlockCount, image.ExtensionBlocks);
        GraphicsControlBlock control{};
        // Without a graphics control block the call below leaves this value alone. A zero would
        // make colour 0 transparent, while NO_TRANSPARENT_COLOR matches no index.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &control);
        const GifImageDesc& desc = image.ImageDesc;
        result.frames.push_back({desc.Left, desc.Top, desc.Width, desc.Height, control.DelayTime,
                                 control.TransparentColor, control.DisposalMode});
        if (desc.ColorMap)
            result.hasLocalTables = true;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        for (int y = 0; y < desc.Height; ++y)
            for (int x = 0; x < desc.Width; ++x) {
                const int index = image.RasterBits[static_cast<std::size_t>(y) * desc.Width + x];
                // A transparent pixel keeps what earlier frames drew, since the screen carries
                // over from one image to the next.
                if (index == control.TransparentColor)
                    continue;
                const GifColorType& c = map->Colors[index];
                screen.pixels[static_cast<std::size_t>(desc.Top + y) * screen.width + desc.Left + x] =
                    TColor(c.Red) | TColor(c.Green) << 8 | TColor(c.Blue) << 16;
            }
        see(result.frames.back(), screen);
    }
    DGifCloseFile(gif, &error);
    return result;
}

Picture ReadPng(const std::string& path)
{
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << "cannot read " << path << ": " << image.message;
        return picture;
    }
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which counts bytes by this one: three a pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << "cannot decode " << path << ": " << image.message;
        return picture;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        picture.pixels.push_back(TColor(rgb[i]) | TColor(rgb[i + 1]) << 8 | TColor(rgb[i + 2]) << 16);
    return picture;
}

Point SaverCentre(int column, int row, int scale)
{
    // The saver draws cell (c, r) at (110 + 12c, 110 + 12r); the picture starts at (105, 105).
    const int x = 110 + kCellPitch * column + kSampleOffset - 105;
    const int y = 110 + kCellPitch * row + kSampleOffset - 105;
    // Takes the middle of the scaled pixel: at scale 8, pixel 17 covers 136 to 143 and is read at
    // 136 + 4 = 140. At scale 1 nothing is added.
    return {x * scale + scale / 2, y * scale + scale / 2};
}

Point EditorCentre(int column, int row, int scale)
{
    const int x = kCellOrigin + kCellPitch * column + kSampleOffset;
    const int y = kCellOrigin + kCellPitch * row + kSampleOffset;
    return {x * scale + scale / 2, y * scale + scale / 2};
}

std::vector<TColor> PaintedColours(FramePainter& painter, const std::string& line)
{
    painter.Paint(line);
    std::vector<TColor> colours;
    colours.reserve(painter.Picture().size());
    for (const std::uint8_t index : painter.Picture())
        colours.push_back(kPalette[index]);
    return colours;
}

::testing::AssertionResult CellsShow(const Picture& picture, const std::string& line, bool editorLook, int scale)
{
    for (int p = 0; p < kGridCells; ++p) {
        const Cell cell = CellAt(p);
        const Point at =
            editorLook ? EditorCentre(cell.column, cell.row, scale) : SaverCentre(cell.column, cell.row, scale);
        if (at.x >= picture.width || at.y >= picture.height)
            return ::testing::AssertionFailure()
                << "cell (" << cell.column << ", " << cell.row << ") is outside the picture";
        // The line must hold kGridCells letters, each with a colour, because the result is
        // dereferenced unchecked.
        const TColor want = *ColorOfLetter(line[static_cast<std::size_t>(p)]);
        const TColor got = picture.At(at.x, at.y);
        if (got != want)
            return ::testing::AssertionFailure() << "cell (" << cell.column << ", " << cell.row << ") shows 0x"
                                                 << std::hex << got << " instead of 0x" << want;
    }
    return ::testing::AssertionSuccess();
}

} // namespace nightglow::render::test
