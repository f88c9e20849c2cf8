// From a frame line to the bytes of the lights: colours, brightness and gamma, and the wiring
// layouts a matrix can have.
#include "core/colors.h"
#include "core/frame_ops.h"
#include "core/grid.h"
#include "live/frame_lights.h"
#include "live/light_mapping.h"
#include "live/wiring_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nightglow::live {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Rgb(TColor colour)
{
    return {static_cast<std::uint8_t>(colour & 0xFF), static_cast<std::uint8_t>(colour >> 8 & 0xFF),
            static_cast<std::uint8_t>(colour >> 16 & 0xFF)};
}

TEST(LightMapping, atFullBrightnessWithoutGammaEveryLampKeepsItsExactColour)
{
    const LightMapping mapping(100, 1.0);
    for (const Lamp& lamp : kLamps) {
        Bytes rgb(3);
        mapping.Write(lamp.color, rgb.data());
        EXPECT_EQ(rgb, Rgb(lamp.color)) << lamp.name;
    }
}

TEST(LightMapping, brightnessCapsAndGammaDarkensTheMiddle)
{
    struct Case {
        int brightness;
        double gamma;
        int in, out;
    };
    // round(255 × b × (v/255)^g): 255 × 0.5 = 127.5 rounds up; 127.5 × (128/255)^2.2 = 27.99.
    for (const Case c : {Case{50, 2.2, 0, 0}, Case{50, 2.2, 255, 128}, Case{50, 2.2, 128, 28}, Case{100, 2.2, 128, 56},
                         Case{0, 1.0, 255, 0}, Case{25, 1.0, 128, 32}})
        EXPECT_EQ(LightMapping(c.brightness, c.gamma).Channel(static_cast<std::uint8_t>(c.in)), c.out)
            << c.brightness << "% gamma " << c.gamma << " of " << c.in;
}

// --- Wiring ----------------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    WiringLayout layout;
    std::vector<int> cells; // as StepOf values, -1 for black
    friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

class Wiring : public testing::TestWithParam<LayoutCase> {};

TEST_P(Wiring, visitsTheGridCellsInWiringOrder)
{
    EXPECT_EQ(LightCells(GetParam().layout), GetParam().cells);
}

WiringLayout Small(int width, int height, Corner first = Corner::topLeft, bool columns = false, bool serpentine = false,
                   int rotation = 0)
{
    return {width, height, first, columns, serpentine, rotation, WiringLayout::Offset{0, 0}};
}
WiringLayout Centred(int width, int height)
{
    WiringLayout layout;
    layout.width = width;
    layout.height = height;
    return layout;
}
WiringLayout At(WiringLayout layout, int column, int row)
{
    layout.offset = WiringLayout::Offset{column, row};
    return layout;
}
constexpr int S(int column, int row)
{
    return StepOf(column, row);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Wiring,
    testing::Values(
        LayoutCase{"rowsFromTopLeft", Small(3, 2), {S(0, 0), S(1, 0), S(2, 0), S(0, 1), S(1, 1), S(2, 1)}},
        LayoutCase{"serpentineRowsRunBack",
                   Small(3, 2, Corner::topLeft, false, true),
                   {S(0, 0), S(1, 0), S(2, 0), S(2, 1), S(1, 1), S(0, 1)}},
        LayoutCase{"columnsFromTopLeft",
                   Small(3, 2, Corner::topLeft, true),
                   {S(0, 0), S(0, 1), S(1, 0), S(1, 1), S(2, 0), S(2, 1)}},
        LayoutCase{"serpentineColumnsFromBottomRight",
                   Small(3, 2, Corner::bottomRight, true, true),
                   {S(2, 1), S(2, 0), S(1, 0), S(1, 1), S(0, 1), S(0, 0)}},
        LayoutCase{"rowsFromTopRight", Small(2, 2, Corner::topRight), {S(1, 0), S(0, 0), S(1, 1), S(0, 1)}},
        LayoutCase{"serpentineRowsFromBottomLeft",
                   Small(2, 2, Corner::bottomLeft, false, true),
                   {S(0, 1), S(1, 1), S(1, 0), S(0, 0)}},
        // Turned clockwise: the turned grid (20 × 41) starts at the grid's bottom-left light.
        LayoutCase{"rotated90",
                   Small(2, 2, Corner::topLeft, false, false, 90),
                   {S(0, 19), S(0, 18), S(1, 19), S(1, 18)}},
        LayoutCase{"rotated180",
                   Small(2, 2, Corner::topLeft, false, false, 180),
                   {S(40, 19), S(39, 19), S(40, 18), S(39, 18)}},
        LayoutCase{"rotated270",
                   Small(2, 2, Corner::topLeft, false, false, 270),
                   {S(40, 0), S(40, 1), S(39, 0), S(39, 1)}},
        LayoutCase{"rotated90OffsetCountsInTheTurnedGrid",
                   At(Small(1, 2, Corner::topLeft, false, false, 90), 19, 39),
                   {S(39, 0), S(40, 0)}},
        LayoutCase{"anOffsetShowsThatPartOfTheGrid", At(Small(2, 1), 39, 19), {S(39, 19), S(40, 19)}},
        LayoutCase{"lightsOffTheGridAreBlack", At(Small(2, 2), 40, -1), {-1, -1, S(40, 0), -1}},
        // Centred, rounding down: (41 − 39) / 2 = 1 and (20 − 17) / 2 = 1.5 → 1.
        LayoutCase{"aSmallerMatrixIsCentred", Centred(39, 17), [] {
                       std::vector<int> cells;
                       for (int y = 0; y < 17; ++y)
                           for (int x = 0; x < 39; ++x)
                               cells.push_back(S(1 + x, 1 + y));
                       return cells;
                   }()},
        // (41 − 44) / 2 = −1.5 → −2: two black columns on the left, one on the right.
        LayoutCase{"aLargerMatrixIsCentredWithBlackAround", Centred(44, 20), [] {
                       std::vector<int> cells;
                       for (int y = 0; y < 20; ++y)
                           for (int x = 0; x < 44; ++x)
                               cells.push_back(x < 2 || x > 42 ? -1 : S(x - 2, y));
                       return cells;
                   }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WiringLayout, theDefaultMatrixShowsTheWholeGridRowByRow)
{
    const std::vector<int> cells = LightCells(WiringLayout{});
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(kGridCells));
    for (int light = 0; light < kGridCells; ++light)
        ASSERT_EQ(cells[static_cast<std::size_t>(light)], S(light % 41, light / 41)) << light;
}

// --- Frames ----------------------------------------------------------------------------------

TEST(FrameLights, eachLightCarriesItsCellsLampThroughTheMapping)
{
    // Lamps in cell order A, B, … I, A, …; a character that is no colour letter repeats the
    // colour before it, as the saver draws it.
    std::string line;
    for (int p = 0; p < kGridCells; ++p)
        line.push_back(kLamps[static_cast<std::size_t>(p % 9)].letter);
    line[S(1, 0)] = '?';
    line.resize(kGridCells - 3); // the last three cells take the last letter's colour
    FrameLights exact(WiringLayout{}, LightMapping(100, 1.0));
    FrameLights dimmed(WiringLayout{}, LightMapping(50, 2.2));
    const Bytes got(exact.Frame(line).begin(), exact.Frame(line).end());
    const Bytes half(dimmed.Frame(line).begin(), dimmed.Frame(line).end());
    const LightMapping halfMapping(50, 2.2);
    for (int light = 0; light < kGridCells; ++light) {
        int cell = S(light % 41, light / 41);
        if (cell == S(1, 0))
            --cell;
        cell = std::min(cell, kGridCells - 4);
        const TColor colour = kLamps[static_cast<std::size_t>(cell % 9)].color;
        ASSERT_EQ(Bytes(got.begin() + 3 * light, got.begin() + 3 * light + 3), Rgb(colour)) << light;
        Bytes mapped(3);
        halfMapping.Write(colour, mapped.data());
        ASSERT_EQ(Bytes(half.begin() + 3 * light, half.begin() + 3 * light + 3), mapped) << light;
    }
}

TEST(FrameLights, aCarriedColourGoesOnFromTheFrameBefore)
{
    FrameLights lights(Small(1, 1), LightMapping(100, 1.0));
    TColor carried = clRed;
    EXPECT_EQ(Bytes(lights.Frame("", carried).begin(), lights.Frame("", carried).end()), Rgb(clRed));
    EXPECT_EQ(Bytes(lights.Frame("").begin(), lights.Frame("").end()), Rgb(clBlack));
    lights.Frame("?E?", carried);
    EXPECT_EQ(carried, clBlue); // the last colour letter is what the next frame starts from
}

TEST(FrameLights, theWalkingLightLightsOneLightAtATimeInWiringOrder)
{
    FrameLights lights(Small(2, 2, Corner::topLeft, false, true), LightMapping(50, 2.2));
    for (int step = 0; step < 5; ++step) {
        const auto rgb = lights.WalkingLight(step);
        for (int light = 0; light < 4; ++light)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(rgb[3 * light + c], light == step % 4 ? 128 : 0) << "step " << step << " light " << light;
    }
    const auto black = lights.Black();
    EXPECT_EQ(Bytes(black.begin(), black.end()), Bytes(12, 0));
}

} // namespace
} // namespace nightglow::live
