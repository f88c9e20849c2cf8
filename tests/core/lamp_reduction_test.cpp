#include "core/lamp_reduction.h"

#include "core/colors.h"
#include "core/grid.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace nightglow {
namespace {

struct NearestCase {
    const char* name;
    int r, g, b;
    char letter;
};

class NearestLamp : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestLamp, isTheClosestInOkLab)
{
    const NearestCase& c = GetParam();
    EXPECT_EQ(NearestLampLetter(c.r, c.g, c.b), c.letter);
}

// Every lamp is its own nearest; the rest checked against an independent OKLab computation.
// The palette has no grey: greys go to the lamp nearest in lightness and hue, which for
// middle greys is the half-bright green and for dark ones maroon.
INSTANTIATE_TEST_SUITE_P(
    Colours, NearestLamp,
    ::testing::Values(NearestCase{"black", 0, 0, 0, 'A'}, NearestCase{"white", 255, 255, 255, 'B'},
                      NearestCase{"yellow", 255, 255, 0, 'C'}, NearestCase{"red", 255, 0, 0, 'D'},
                      NearestCase{"blue", 0, 0, 255, 'E'}, NearestCase{"green", 0, 128, 0, 'F'},
                      NearestCase{"maroon", 128, 0, 0, 'G'}, NearestCase{"purple", 128, 0, 128, 'H'},
                      NearestCase{"fuchsia", 255, 0, 255, 'I'}, NearestCase{"silver", 192, 192, 192, 'B'},
                      NearestCase{"lightGrey", 210, 210, 210, 'B'}, NearestCase{"grey160", 160, 160, 160, 'F'},
                      NearestCase{"midGrey", 128, 128, 128, 'F'}, NearestCase{"darkGrey", 40, 40, 40, 'G'},
                      NearestCase{"nearBlack", 20, 20, 20, 'A'}, NearestCase{"darkRed", 60, 0, 0, 'G'},
                      NearestCase{"navyEdge", 0, 0, 60, 'A'}, NearestCase{"navy", 0, 0, 128, 'E'},
                      NearestCase{"orange", 255, 128, 0, 'D'}, NearestCase{"lime", 0, 255, 0, 'C'},
                      NearestCase{"cyan", 0, 255, 255, 'B'}, NearestCase{"pink", 255, 192, 203, 'B'},
                      NearestCase{"violet", 128, 0, 255, 'E'}, NearestCase{"lavender", 128, 128, 255, 'I'},
                      NearestCase{"crimson", 200, 0, 100, 'D'}, NearestCase{"brown", 100, 60, 40, 'G'}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture of `block` × `block` pixels a light, each light in the lamp of `letterAt`.
struct TestPicture {
    int width, height;
    std::vector<std::uint32_t> pixels;
    PictureView View() const { return {width, height, pixels.data(), width}; }
};

std::uint32_t Rgb(TColor color) // 0x00BBGGRR to 0xFFRRGGBB
{
    return 0xFF000000u | (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

TestPicture LampBlocks(int block, char (*letterAt)(int column, int row))
{
    TestPicture p{kGridColumns * block, kGridRows * block, {}};
    p.pixels.resize(static_cast<std::size_t>(p.width * p.height));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.pixels[static_cast<std::size_t>(y * p.width + x)] = Rgb(*ColorOfLetter(letterAt(x / block, y / block)));
    return p;
}

char Mixed(int column, int row)
{
    return static_cast<char>('A' + (column + 2 * row + column / 5) % 9);
}

std::string MixedLine()
{
    std::string line(kGridCells, ' ');
    for (const Cell& cell : kCellOrder)
        line[static_cast<std::size_t>(StepOf(cell.column, cell.row))] = Mixed(cell.column, cell.row);
    return line;
}

TEST(PictureToLine, nineLampsInGridBlocksComeBackExactlyWhateverTheFit)
{
    for (int block : {1, 10}) {
        const TestPicture picture = LampBlocks(block, Mixed);
        for (PictureFit fit : {PictureFit::fit, PictureFit::fill, PictureFit::stretch}) {
            SCOPED_TRACE(testing::Message() << "block " << block << ", fit " << static_cast<int>(fit));
            EXPECT_EQ(PictureToLine(picture.View(), fit, false), MixedLine());
            EXPECT_EQ(PictureToLine(picture.View(), fit, true), MixedLine()); // a lamp stays itself
        }
    }
}

// The grid as rows of letters.
std::vector<std::string> Rows(const std::string& line)
{
    std::vector<std::string> rows(kGridRows, std::string(kGridColumns, ' '));
    for (const Cell& cell : kCellOrder)
        rows[static_cast<std::size_t>(cell.row)][static_cast<std::size_t>(cell.column)] =
            line[static_cast<std::size_t>(StepOf(cell.column, cell.row))];
    return rows;
}

TestPicture Halves(int width, int height, TColor left, TColor right)
{
    TestPicture p{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels[static_cast<std::size_t>(y * width + x)] = Rgb(x < width / 2 ? left : right);
    return p;
}

TEST(PictureToLine, fitFillAndStretchPlaceThePicture)
{
    // A square picture, half red and half blue, 20 lights tall.
    const TestPicture square = Halves(40, 40, clRed, clBlue);
    // Fit: 20 × 20 lights in the middle, 10½ columns of black either side; a half-covered edge
    // light is half dark (maroon), and the middle light, half red and half blue, purple.
    EXPECT_EQ(Rows(PictureToLine(square.View(), PictureFit::fit, false))[5],
              "AAAAAAAAAAGDDDDDDDDDHEEEEEEEEEEAAAAAAAAAA");
    // Fill: 41 × 41 lights, rows cut off above and below; stretch: each half on half the grid.
    EXPECT_EQ(Rows(PictureToLine(square.View(), PictureFit::fill, false))[5],
              "DDDDDDDDDDDDDDDDDDDDHEEEEEEEEEEEEEEEEEEEE");
    const TestPicture wide = Halves(164, 20, clRed, clBlue); // four times the grid's width
    EXPECT_EQ(Rows(PictureToLine(wide.View(), PictureFit::stretch, false))[0],
              "DDDDDDDDDDDDDDDDDDDDHEEEEEEEEEEEEEEEEEEEE");
    // Fill crops the sides of a wide picture: only its middle half shows, red and blue.
    EXPECT_EQ(Rows(PictureToLine(wide.View(), PictureFit::fill, false))[0],
              "DDDDDDDDDDDDDDDDDDDDHEEEEEEEEEEEEEEEEEEEE");
    // Fit keeps the wide picture's shape: a band of 5 rows from row 7½ to 12½, black around it.
    const auto fitted = Rows(PictureToLine(wide.View(), PictureFit::fit, false));
    EXPECT_EQ(fitted[6], std::string(kGridColumns, 'A'));
    EXPECT_EQ(fitted[7], "GGGGGGGGGGGGGGGGGGGGHEEEEEEEEEEEEEEEEEEEE");
    EXPECT_EQ(fitted[10], "DDDDDDDDDDDDDDDDDDDDHEEEEEEEEEEEEEEEEEEEE");
    EXPECT_EQ(fitted[13], std::string(kGridColumns, 'A'));
}

TEST(PictureToLine, ditherMixesNeighbouringLampsWhereOneLampWouldDo)
{
    TestPicture grey{82, 40, std::vector<std::uint32_t>(82 * 40, 0xFF606060u)};
    const std::string flat = PictureToLine(grey.View(), PictureFit::fit, false);
    EXPECT_EQ(std::set<char>(flat.begin(), flat.end()).size(), 1u);
    const std::string dithered = PictureToLine(grey.View(), PictureFit::fit, true);
    EXPECT_GE(std::set<char>(dithered.begin(), dithered.end()).size(), 2u);
    // The pattern repeats every four lights.
    const auto rows = Rows(dithered);
    EXPECT_EQ(rows[0].substr(0, 4), rows[0].substr(4, 4));
    EXPECT_EQ(rows[0], rows[4]);
}

// Each colour lies a fraction `along` of the way from its nearest lamp to the second nearest
// in OKLab (worked out apart from the code under test: pure reds lie on the straight line
// from black through maroon to red, so for them it is the cube root of the ratio of linear
// red). Dithered, a picture of that colour shows only those two lamps, the second in the
// share `along` of every 4 × 4 tile, as near as sixteenths go.
struct MixCase {
    const char* name;
    int r, g, b;
    char nearest, second;
    double along;
};

class DitherMix : public ::testing::TestWithParam<MixCase> {};

TEST_P(DitherMix, showsTheTwoNearestLampsInProportion)
{
    const MixCase& c = GetParam();
    const std::uint32_t pixel = 0xFF000000u | static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
    const TestPicture flat{kGridColumns, kGridRows, std::vector<std::uint32_t>(kGridCells, pixel)};
    const auto rows = Rows(PictureToLine(flat.View(), PictureFit::stretch, true));
    int thresholdsBelow = 0; // of the sixteen, (k + ½) / 16
    for (int k = 0; k < 16; ++k)
        thresholdsBelow += (k + 0.5) / 16 < c.along;
    for (int top = 0; top < kGridRows; top += 4)
        for (int left = 0; left + 4 <= kGridColumns; left += 4) {
            SCOPED_TRACE(testing::Message() << "tile at column " << left << ", row " << top);
            int second = 0;
            for (int r = top; r < top + 4; ++r)
                for (int col = left; col < left + 4; ++col) {
                    const char letter = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)];
                    ASSERT_TRUE(letter == c.nearest || letter == c.second) << letter;
                    second += letter == c.second;
                }
            ASSERT_EQ(second, thresholdsBelow);
        }
}

INSTANTIATE_TEST_SUITE_P(Colours, DitherMix,
                         ::testing::Values(MixCase{"grey", 96, 96, 96, 'F', 'G', 0.478},
                                           MixCase{"orange", 255, 128, 0, 'D', 'C', 0.338},
                                           MixCase{"darkRed", 30, 0, 0, 'A', 'G', 0.392},
                                           MixCase{"nearBlackGrey", 20, 20, 20, 'A', 'G', 0.435},
                                           MixCase{"lightRed", 200, 0, 0, 'D', 'G', 0.418}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PictureToLine, emptyPictureIsAllBlack)
{
    EXPECT_EQ(PictureToLine({}, PictureFit::fit, false), std::string(kGridCells, 'A'));
}

} // namespace
} // namespace nightglow
