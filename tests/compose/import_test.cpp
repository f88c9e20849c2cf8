/*
 * Writes picture files of its own into a scratch folder, runs them through ImportPicture and
 * compares the frames, each a string with one lamp letter for each grid cell, placed by StepOf. A
 * good file gives a list of frames, a bad one throws an Error naming the path and the reason, and
 * a progress callback that asks to stop gives an empty result without an error. The GIFs are drawn
 * from palette indices that stand for lamp letters, so the expected strings follow straight from
 * the drawing functions. The bad files go through one parameterised test that also watches
 * standard error.
 */
#include "compose/picture_import.h"
#include "core/colors.h"
#include "core/error.h"
#include "core/grid.h"
#include "tests/support/make_gif.h"

#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

namespace nightglow::compose {
namespace {

namespace fs = std::filesystem;
using test_support::GifPicture;
using test_support::WriteGif;

// The lamps as 0xRRGGBB, in letter order: index i is lamp 'A' + i.
std::vector<std::uint32_t> LampPalette()
{
    std::vector<std::uint32_t> palette;
    // Lamp colours keep red in the lowest byte, so red and blue change places here while green
    // stays: 0x0000FF becomes 0xFF0000.
    for (const Lamp& lamp : kLamps)
        palette.push_back((lamp.color & 0xFF) << 16 | (lamp.color & 0xFF00) | (lamp.color >> 16 & 0xFF));
    return palette;
}

// A GIF picture of one lamp's colour all over: the drawing function ignores its position and gives
// the palette index, 3 for 'D'. It fits only palettes in the order of LampPalette. The delay is in
// hundredths of a second.
GifPicture Flat(char letter, int delayCs)
{
    return {[letter](int, int) { return letter - 'A'; }, delayCs};
}

class Import : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's files,
        // since TearDown removes the whole folder.
        dir_ = fs::temp_directory_path() / ("nightglow-import-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// The frame expected from a picture of one colour: the same letter in every cell. The overload
// with a delay makes the picture, this one the result.
std::string Flat(char letter)
{
    return std::string(kGridCells, letter);
}

TEST_F(Import, pngOfTheNineLampsInGridBlocksImportsExactly)
{
    // Ten by ten pixels of one colour for each cell, so bringing the picture down to the grid has
    // no colours to mix and the match can be exact.
    QImage picture(kGridColumns * 10, kGridRows * 10, QImage::Format_RGB32);
    std::string expected(kGridCells, ' ');
    for (const Cell& cell : kCellOrder) {
        // Neighbours in a row differ by 1 and neighbours in a column by 3, modulo 9, so a shift by
        // one cell either way changes the letters. Column 2 of row 3 gets lamp (2 + 9) % 9 = 2.
        const Lamp& lamp = kLamps[static_cast<std::size_t>((cell.column + 3 * cell.row) % 9)];
        expected[static_cast<std::size_t>(StepOf(cell.column, cell.row))] = lamp.letter;
        const QRgb rgb = qRgb(lamp.color & 0xFF, lamp.color >> 8 & 0xFF, lamp.color >> 16 & 0xFF);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                picture.setPixel(cell.column * 10 + x, cell.row * 10 + y, rgb);
    }
    ASSERT_TRUE(picture.save(QString::fromStdString(Path("lamps.png"))));
    const auto frames = ImportPicture(Path("lamps.png"), {});
    ASSERT_TRUE(frames);
    EXPECT_EQ(*frames, std::vector<std::string>{expected});
}

TEST_F(Import, animatedGifGivesEachPictureForItsDelay)
{
    // At 10 frames a second the four delays make 1, 3, 1 and 1 frames; at 20 they make 2, 6, 2 and
    // 2.
    ASSERT_TRUE(WriteGif(Path("four.gif"), 82, 40, LampPalette(),
                         {Flat('D', 10), Flat('E', 30), Flat('C', 0), Flat('F', 1)}));
    // 0.1 s, 0.3 s, and delays of 0 and of 0.01 s, which both show as 0.1 s.
    const auto at10 = ImportPicture(Path("four.gif"), {.fps = 10});
    ASSERT_TRUE(at10);
    EXPECT_EQ(*at10, (std::vector<std::string>{Flat('D'), Flat('E'), Flat('E'), Flat('E'), Flat('C'), Flat('F')}));
    const auto at20 = ImportPicture(Path("four.gif"), {.fps = 20});
    ASSERT_TRUE(at20);
    EXPECT_EQ(*at20,
              (std::vector<std::string>{Flat('D'), Flat('D'), Flat('E'), Flat('E'), Flat('E'), Flat('E'), Flat('E'),
                                        Flat('E'), Flat('C'), Flat('C'), Flat('F'), Flat('F')}));
    // Short delays at a low rate still show every picture once; the running time catches up.
    const auto at1 = ImportPicture(Path("four.gif"), {.fps = 1});
    ASSERT_TRUE(at1);
    EXPECT_EQ(*at1, (std::vector<std::string>{Flat('D'), Flat('E'), Flat('C'), Flat('F')}));
}

TEST_F(Import, transparentAreasAreBlack)
{
    // Index 9 is transparent: the left half of a white picture.
    std::vector<std::uint32_t> palette = LampPalette();
    // The tenth colour, hence index 9. It is green so that an import that ignored the transparency
    // would not come out black by chance.
    palette.push_back(0x00FF00);
    ASSERT_TRUE(WriteGif(Path("half.gif"), 82, 40, palette, {{[](int x, int) { return x < 41 ? 9 : 1; }, 10, 9}}));
    const auto frames = ImportPicture(Path("half.gif"), {});
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 1u);
    const std::string& line = frames->front();
    // With 82 pixels over 41 columns a cell is two pixels wide. Column 20 covers x = 40 and 41,
    // one transparent and one white, so the checks stay at columns 19 and 21 on either side of it.
    EXPECT_EQ(line[static_cast<std::size_t>(StepOf(0, 0))], 'A');
    EXPECT_EQ(line[static_cast<std::size_t>(StepOf(19, 10))], 'A');
    EXPECT_EQ(line[static_cast<std::size_t>(StepOf(21, 10))], 'B');
    EXPECT_EQ(line[static_cast<std::size_t>(StepOf(40, 19))], 'B');
}

// A PNG that claims 30,000 × 30,000 pixels: 3.6 GB once decoded.
void WriteHugePngHeader(const std::string& path)
{
    // A PNG chunk is length, type, data and checksum. The length counts the data alone, while the
    // checksum covers the type as well, so the two are taken from different strings.
    const auto chunk = [](std::string type, std::string data) {
        const auto be32 = [](std::uint32_t v) {
            return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                               static_cast<char>(v)};
        };
        const std::string body = type + data;
        return be32(static_cast<std::uint32_t>(data.size())) + body
            + be32(static_cast<std::uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    };
    // 0x7530 is 30,000, high byte first. The brace list keeps the zero bytes, at which a plain
    // string literal would end.
    const std::string size{0, 0, 0x75, 0x30};
    std::ofstream(path, std::ios::binary)
        << std::string("\x89PNG\r\n\x1a\n", 8) << chunk("IHDR", size + size + std::string{8, 2, 0, 0, 0})
        << chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) << chunk("IEND", "");
}

// A GIF of `count` pictures of one pixel on a logical screen of width × height.
void WriteDotsGif(const std::string& path, int width, int height, int count)
{
    // The file stays small because each picture is a single pixel; only the logical screen is
    // large. A failed ASSERT_TRUE leaves just this function, which must return void for it to
    // compile.
    ASSERT_TRUE(WriteGif(path, 1, 1, {0x000000, 0xFFFFFF}, std::vector<GifPicture>(count, Flat('B', 10)), width, height));
}

// A BMP of 24-bit pixels whose header claims width × height but that holds only a few rows.
void WriteCutBmp(const std::string& path, int width, int height)
{
    // Appends the low byte first, as BMP headers want it: le(54, 4) gives 54, 0, 0, 0.
    const auto le = [](std::uint32_t v, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>(v >> (8 * i));
        return out;
    };
    // BMP rows are padded to a multiple of four bytes: a width of 2 takes 6 bytes and is stored in
    // 8.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    const std::uint32_t pixels = rowBytes * static_cast<std::uint32_t>(height);
    // The pixels start after 14 bytes of file header and 40 of picture header, hence 54. For 8192
    // x 8192 the header promises 201,326,592 bytes of pixels, and four rows of 24,576 follow.
    std::ofstream(path, std::ios::binary) << "BM" << le(54 + pixels, 4) << le(0, 4) << le(54, 4) << le(40, 4)
                                          << le(static_cast<std::uint32_t>(width), 4)
                                          << le(static_cast<std::uint32_t>(height), 4) << le(1, 2) << le(24, 2)
                                          << le(0, 4) << le(pixels, 4) << le(2835, 4) << le(2835, 4) << le(0, 4)
                                          << le(0, 4) << std::string(4 * rowBytes, '\x40');
}

void WriteCutXbm(const std::string& path)
{
    // Sixteen rows of 16 bits need 32 bytes; the text stops after 11, with no closing brace.
    std::ofstream(path) << "#define cut_width 16\n#define cut_height 16\nstatic char cut_bits[] = {\n"
                           "0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00,\n0xff, 0x00, 0xff";
}

// A picture cut off at half its bytes, as Qt writes it.
std::function<void(const std::string&)> CutPicture(const char* format)
{
    // The closure keeps only the pointer to the format name, so the name must outlive it, as a
    // string literal does.
    return [format](const std::string& path) {
        QImage picture(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                picture.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) & 0xFF));
        ASSERT_TRUE(picture.save(QString::fromStdString(path), format));
        fs::resize_file(path, fs::file_size(path) / 2);
    };
}

// One refused file. The name is both the file's name and, up to its first dot, the test's; an
// empty make leaves the file absent; the message need only be part of the error's text.
struct BadInput {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* message;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test beside the one from Import.
class BadPicture : public Import, public ::testing::WithParamInterface<BadInput> {};

// The message is the import's alone: nothing of the readers' reaches standard error.
TEST_P(BadPicture, givesTheReadersMessageAndNoFrames)
{
    const std::string path = Path(GetParam().name);
    if (GetParam().make)
        GetParam().make(path);
    ::testing::internal::CaptureStderr();
    // The file is made before the capture starts, so only what the import prints is counted.
    // ADD_FAILURE does not return, so the capture is ended below even when the import wrongly
    // succeeds.
    try {
        ImportPicture(path, {});
        ADD_FAILURE() << "imported";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("Cannot import " + path + ": "));
        EXPECT_THAT(e.what(), ::testing::HasSubstr(GetParam().message));
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The sizes sit close to the limits. At four bytes a pixel 8192 x 8192 is exactly 256 MB of
// 1,048,576 bytes, and one more column is over. Sixteen such screens make 1,073,741,824 pixels, so
// 17 are too many. The cut BMP claims 8192 x 8192 so that its missing rows, not its size, are what
// is refused.
INSTANTIATE_TEST_SUITE_P(
    Inputs, BadPicture,
    ::testing::Values(BadInput{"missing.gif", nullptr, "File not found"},
                      BadInput{"notAnImage",
                               [](const std::string& path) { std::ofstream(path) << "no picture here\n"; },
                               "Unsupported image format"},
                      BadInput{"truncated.gif",
                               [](const std::string& path) {
                                   // The cut at half falls among several pictures, so some before
                                   // it may be whole; the file is still refused altogether.
                                   std::vector<GifPicture> pictures;
                                   for (int i = 0; i < 8; ++i)
                                       pictures.push_back({[i](int x, int y) { return (x * y + i) % 9; }, 10});
                                   ASSERT_TRUE(WriteGif(path, 64, 64, LampPalette(), pictures));
                                   fs::resize_file(path, fs::file_size(path) / 2);
                               },
                               "the GIF is cut short"},
                      BadInput{"huge.png", WriteHugePngHeader, "30000 x 30000 pixels"},
                      // Each picture of a GIF is decoded on its whole screen.
                      BadInput{"wideScreen.gif", [](const std::string& path) { WriteDotsGif(path, 8193, 8192, 1); },
                               "the picture of 8193 x 8192 pixels is larger than the 256 MB"},
                      BadInput{"hugeScreen.gif", [](const std::string& path) { WriteDotsGif(path, 65535, 65535, 1); },
                               "the picture of 65535 x 65535 pixels is larger than the 256 MB"},
                      BadInput{"manyScreens.gif", [](const std::string& path) { WriteDotsGif(path, 8192, 8192, 17); },
                               "its 17 pictures of 8192 x 8192 pixels would be more than the 1074 million pixels"},
                      BadInput{"cutBmp.bmp", [](const std::string& path) { WriteCutBmp(path, 8192, 8192); },
                               "the BMP is cut short"},
                      BadInput{"cutXbm.xbm", WriteCutXbm, "the XBM is cut short"},
                      BadInput{"cutPng.png", CutPicture("PNG"), "the PNG is cut short"},
                      BadInput{"cutXpm.xpm", CutPicture("XPM"), "Unable to read image data"},
                      BadInput{"folder.png", [](const std::string& path) { fs::create_directory(path); },
                               "it is not a regular file"}),
    [](const auto& info) {
        // Test names may not contain dots, so the extension goes. A name without one stays whole,
        // as find then gives npos. What is left must be unique in the list.
        std::string name = info.param.name;
        return name.substr(0, name.find('.'));
    });

// A FIFO is refused at once, not waited on: whoever waits to write to it is let go as soon as
// a reader opens it, so a reader that blocked would end the wait with an empty file.
TEST_F(Import, fifoIsRefusedWithoutWaitingForAWriter)
{
    const std::string path = Path("fifo.png");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::atomic<bool> done = false;
    std::thread writer([&] {
        while (!done) {
            // Without a reader a non-blocking open for writing fails at once, so this thread keeps
            // trying and never hangs itself.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    try {
        ImportPicture(path, {});
        ADD_FAILURE() << "imported";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot import " + path + ": it is not a regular file");
    }
    // Reached whether the import threw an Error or returned. The thread uses done and path by
    // reference and must be joined before they go; destroying it unjoined would end the program.
    done = true;
    writer.join();
}

// Names are bytes: one that is no UTF-8 is opened as it is spelt.
TEST_F(Import, nameThatIsNotUtf8IsOpened)
{
    QImage picture(41, 20, QImage::Format_RGB32);
    picture.fill(qRgb(255, 255, 255));
    ASSERT_TRUE(picture.save(QString::fromStdString(Path("white.png"))));
    // Saved under a plain name and renamed after, because QString::fromStdString reads UTF-8 and
    // could not carry the lone byte 0xE9.
    const std::string latin1 = Path("caf\xe9.png");
    fs::rename(Path("white.png"), latin1);
    const auto frames = ImportPicture(latin1, {});
    ASSERT_TRUE(frames);
    EXPECT_EQ(*frames, std::vector<std::string>{Flat('B')});
}

TEST_F(Import, gifOfTenThousandPicturesImportsAndCanBeStopped)
{
    constexpr int kPictures = 10'000;
    std::vector<GifPicture> pictures;
    // Each picture is black with one white column that moves a step per picture and starts again
    // after 41, so a frame out of its place can be told from its neighbours.
    for (int i = 0; i < kPictures; ++i)
        pictures.push_back({[i](int x, int) { return x == i % 41 ? 1 : 0; }, 10});
    ASSERT_TRUE(WriteGif(Path("long.gif"), 41, 20, LampPalette(), pictures));

    int lastDone = 0;
    int total = 0;
    // Returning true lets the import go on. The last call must report all the pictures as done.
    const auto frames = ImportPicture(Path("long.gif"), {}, [&](int done, int all) {
        lastDone = done;
        total = all;
        return true;
    });
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->size(), static_cast<std::size_t>(kPictures));
    EXPECT_EQ(lastDone, kPictures);
    EXPECT_EQ(total, kPictures);
    // 1234 % 41 is 4, so this frame has its white column at 4. Picture and frame numbers agree
    // because each picture makes one frame here.
    EXPECT_EQ((*frames)[1234][static_cast<std::size_t>(StepOf(1234 % 41, 5))], 'B');

    int calls = 0;
    // The callback returns false on its hundredth call. The result is then empty, and a count
    // still at 100 shows that it was not called again.
    EXPECT_FALSE(ImportPicture(Path("long.gif"), {}, [&](int, int) { return ++calls < 100; }));
    EXPECT_EQ(calls, 100);
}

} // namespace
} // namespace nightglow::compose
