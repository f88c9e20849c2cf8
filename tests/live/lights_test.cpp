// From a frame line to the bytes of the lights: colours, brightness and gamma, and the wiring
// layouts a matrix can have.
#include "core/colors.h"
#include "core/frame_ops.h"
#include "core/grid.h"
#include "live/frame_lights.h"
#include "live/light_mapping.h"
#include "live/wiring_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace nightglow::live {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the steps from a frame line to light bytes one at a time, then together. LightMapping
// turns a channel value into a dimmed one, LightCells turns a layout into the grid cell behind
// each light, and LightPoints gives each light's place on the matrix. FrameLights joins a layout
// and a mapping to turn a line or a test pattern into three bytes per light. Those bytes, cells
// and points are indexed by the light's place in the wiring, not by its place on the grid.
Bytes Rgb(TColor colour)
{
    // A TColor keeps red in its lowest byte, then green, then blue, so 0xFF0000 gives 0, 0, 255.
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
        // Held as int so that a failure prints numbers; an 8-bit value would be streamed as a
        // character.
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
    // GoogleTest finds this by argument lookup and prints the case's name in place of the raw
    // bytes of the struct.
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
    // A fixed offset of 0, 0 puts the matrix at the grid's top-left corner; left at its default,
    // the matrix would be centred.
    return {width, height, first, columns, serpentine, rotation, WiringLayout::Offset{0, 0}, {}};
}
WiringLayout Centred(int width, int height)
{
    // Sets the size alone; offset keeps its default, which is what asks for centring.
    WiringLayout layout;
    layout.width = width;
    layout.height = height;
    return layout;
}
WiringLayout At(WiringLayout layout, int column, int row)
{
    // Column and row may be negative or past the grid; the lights that fall outside then show -1.
    layout.offset = WiringLayout::Offset{column, row};
    return layout;
}
constexpr int S(int column, int row)
{
    return StepOf(column, row);
}

// At 90 degrees the turned point (x, y) shows grid column y, row 19 − x, so (1, 0) is S(0, 18) and
// the offset (19, 39) lands on S(39, 0). At 180 it is column 40 − x, row 19 − y; at 270, column 40
// − y, row x. Case names become test names, so they must be unique and hold only letters, digits
// and underscores.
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
                       // Light (0, 0) shows cell (1, 1) and the last light shows (39, 17), leaving
                       // out one row above and two below.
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
    // light / 41 is the row, so light 41 starts the second row at S(0, 1).
    for (int light = 0; light < kGridCells; ++light)
        ASSERT_EQ(cells[static_cast<std::size_t>(light)], S(light % 41, light / 41)) << light;
}

// --- Panels ----------------------------------------------------------------------------------

// A matrix of 2 × 2 panels of 16 × 16 lights, each wired in serpentine rows from its top-left
// light, chained as the case says: the panels in chain order (as their top-left points), and
// every light placed once.
struct PanelCase {
    const char* name;
    Chain chain;
    std::array<MatrixPoint, 4> order;
    friend void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }
};

class PanelChains : public testing::TestWithParam<PanelCase> {};

WiringLayout Panels(const Chain& chain)
{
    WiringLayout layout;
    // Width and height are those of one panel, so 2 × 2 panels make a 32 × 32 matrix. The
    // serpentine flag here bends the rows inside a panel; the chain has its own flag for the order
    // of the panels.
    layout.width = layout.height = 16;
    layout.serpentine = true;
    layout.panels = {2, 2, chain};
    return layout;
}

TEST_P(PanelChains, placeEveryPanelInChainOrderAndWireEachAlike)
{
    const std::vector<MatrixPoint> points = LightPoints(Panels(GetParam().chain));
    ASSERT_EQ(points.size(), 1024u);
    for (std::size_t panel = 0; panel < 4; ++panel) {
        // Each panel takes 256 consecutive lights, so panel 2 starts at light 512.
        const MatrixPoint corner = GetParam().order[panel];
        // Inside the panel: along its first row, back along the second, ending at its bottom-left.
        EXPECT_EQ(points[256 * panel], corner) << "panel " << panel;
        // The parentheses keep the commas inside the braces from splitting the macro's arguments.
        EXPECT_EQ(points[256 * panel + 15], (MatrixPoint{corner.x + 15, corner.y})) << "panel " << panel;
        EXPECT_EQ(points[256 * panel + 16], (MatrixPoint{corner.x + 15, corner.y + 1})) << "panel " << panel;
        // Sixteen rows is an even number, so the last one runs back and ends at the left.
        EXPECT_EQ(points[256 * panel + 255], (MatrixPoint{corner.x, corner.y + 15})) << "panel " << panel;
    }
    // Counts each matrix position by its row-major index; 1024 points with all counts at 1 means
    // none is shared and none left out.
    std::vector<int> seen(1024);
    for (const MatrixPoint p : points)
        ++seen[static_cast<std::size_t>(p.y * 32 + p.x)];
    EXPECT_EQ(seen, std::vector<int>(1024, 1));
}

constexpr MatrixPoint TL{0, 0}, TR{16, 0}, BL{0, 16}, BR{16, 16};

// In a serpentine chain the second row or column of panels runs back: from the top left, TL, TR,
// then BR before BL. Only the panel order turns; each panel is still wired from its own top-left
// light.
INSTANTIATE_TEST_SUITE_P(
    TwoByTwo, PanelChains,
    testing::Values(PanelCase{"rowsFromTopLeft", {Corner::topLeft, false, false}, {TL, TR, BL, BR}},
                    PanelCase{"rowsFromTopRight", {Corner::topRight, false, false}, {TR, TL, BR, BL}},
                    PanelCase{"rowsFromBottomLeft", {Corner::bottomLeft, false, false}, {BL, BR, TL, TR}},
                    PanelCase{"rowsFromBottomRight", {Corner::bottomRight, false, false}, {BR, BL, TR, TL}},
                    PanelCase{"serpentineFromTopLeft", {Corner::topLeft, false, true}, {TL, TR, BR, BL}},
                    PanelCase{"serpentineFromTopRight", {Corner::topRight, false, true}, {TR, TL, BL, BR}},
                    PanelCase{"serpentineFromBottomLeft", {Corner::bottomLeft, false, true}, {BL, BR, TR, TL}},
                    PanelCase{"serpentineFromBottomRight", {Corner::bottomRight, false, true}, {BR, BL, TL, TR}},
                    PanelCase{"columnsFromTopLeft", {Corner::topLeft, true, false}, {TL, BL, TR, BR}},
                    PanelCase{"serpentineColumnsFromBottomRight", {Corner::bottomRight, true, true}, {BR, TR, TL, BL}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PanelChains, panelsWiredInColumnsFromTheirBottomRightRunUpThenDown)
{
    WiringLayout layout = Panels({Corner::bottomRight, true, true});
    layout.first = Corner::bottomRight;
    layout.columns = true;
    const std::vector<MatrixPoint> points = LightPoints(layout);
    // The first column of a panel runs up from (31, 31) to (31, 16), the next runs down from (30,
    // 16), and the sixteenth ends at the bottom, (16, 31).
    const std::pair<int, MatrixPoint> expected[] = {
        {0, {31, 31}},   {15, {31, 16}},  {16, {30, 16}}, {255, {16, 31}}, // the bottom-right panel
        {256, {31, 15}}, {511, {16, 15}},                                  // then the one above it
        {512, {15, 15}}, {768, {15, 31}}, {1023, {0, 31}}};
    for (const auto& [light, point] : expected)
        EXPECT_EQ(points[static_cast<std::size_t>(light)], point) << "light " << light;
}

TEST(PanelChains, theWholeMatrixIsCentredOnTheGrid)
{
    // 32 × 32 on 41 × 20: columns from (41 − 32) / 2 = 4, rows from (20 − 32) / 2 → −6.
    const std::vector<int> cells = LightCells(Panels({}));
    EXPECT_EQ(cells[0], -1);
    EXPECT_EQ(cells[6 * 16], S(4, 0)); // the first panel's seventh row runs forward
    EXPECT_EQ(cells[256 + 6 * 16], S(20, 0));
    EXPECT_EQ(cells[512 + 16 * 9 + 15], S(4, 19)); // the panel below: its tenth row, run back, is the grid's last
    // Matrix row 16 + 10 = 26 is grid row 26 − 6 = 20, one past the last.
    EXPECT_EQ(cells[512 + 16 * 10], -1);
    EXPECT_EQ(cells[1023], -1);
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
    // begin and end come from separate calls, so they form one range only if Frame returns the
    // same buffer both times.
    const Bytes got(exact.Frame(line).begin(), exact.Frame(line).end());
    const Bytes half(dimmed.Frame(line).begin(), dimmed.Frame(line).end());
    const LightMapping halfMapping(50, 2.2);
    for (int light = 0; light < kGridCells; ++light) {
        int cell = S(light % 41, light / 41);
        // The '?' repeats the character before it in the line, so the lamp is that of the step one
        // lower.
        if (cell == S(1, 0))
            --cell;
        // The line ends at index 816, so cells 817 to 819 repeat its letter, lamp 816 % 9 = 6.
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
    // An empty line leaves carried as it is, so calling Frame twice in one expression gives the
    // same picture.
    EXPECT_EQ(Bytes(lights.Frame("", carried).begin(), lights.Frame("", carried).end()), Rgb(clRed));
    EXPECT_EQ(Bytes(lights.Frame("").begin(), lights.Frame("").end()), Rgb(clBlack));
    // carried is both input and output, and follows the whole line though the matrix has one
    // light: the first '?' keeps red, E sets blue, the last '?' keeps blue.
    lights.Frame("?E?", carried);
    EXPECT_EQ(carried, clBlue); // the last colour letter is what the next frame starts from
}

TEST(FrameLights, theWalkingLightLightsOneLightAtATimeInWiringOrder)
{
    FrameLights lights(Small(2, 2, Corner::topLeft, false, true), LightMapping(50, 2.2));
    for (int step = 0; step < 5; ++step) {
        const auto rgb = lights.WalkingLight(step);
        // White at 50 % is 127.5, rounded to 128 in each channel; step 4 wraps round to light 0.
        for (int light = 0; light < 4; ++light)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(rgb[3 * light + c], light == step % 4 ? 128 : 0) << "step " << step << " light " << light;
    }
    const auto black = lights.Black();
    EXPECT_EQ(Bytes(black.begin(), black.end()), Bytes(12, 0));
}

// The light each step of a pattern lights, or -1 when several or none are lit.
int LitLight(std::span<const std::uint8_t> rgb)
{
    int lit = -1;
    // Looks at the red byte only, which is enough for a white light; a pure green or blue one
    // would count as dark.
    for (std::size_t light = 0; light < rgb.size() / 3; ++light)
        if (rgb[3 * light] != 0) {
            if (lit >= 0)
                return -1;
            lit = static_cast<int>(light);
        }
    return lit;
}

TEST(TestPatterns, theGridPatternRunsRowByRowOnTheMatrixWhateverTheWiring)
{
    // 3 × 2 from the bottom-right, serpentine: lights 0 1 2 are the bottom row right to left,
    // 3 4 5 the top row left to right.
    FrameLights lights(Small(3, 2, Corner::bottomRight, false, true));
    std::vector<int> walk, grid;
    for (int step = 0; step < 7; ++step) {
        walk.push_back(LitLight(lights.Pattern(TestPattern::walk, step)));
        // The grid pattern goes by matrix position: the top row is lights 3 4 5, then the bottom
        // row from left to right is 2 1 0. Step 6 starts both patterns again.
        grid.push_back(LitLight(lights.Pattern(TestPattern::grid, step)));
    }
    EXPECT_EQ(walk, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(grid, (std::vector<int>{3, 4, 5, 2, 1, 0, 3}));
}

// The corners pattern as letters, row by row from the matrix's top-left light.
std::string CornersAsLetters(const WiringLayout& layout)
{
    // Full brightness and no gamma, or the bytes would not match the lamp colours that
    // LetterOfColor looks up.
    FrameLights lights(layout, LightMapping(100, 1.0));
    const auto rgb = lights.Pattern(TestPattern::corners, 0);
    const std::vector<MatrixPoint> points = LightPoints(layout);
    // Starts as '?', so a place no light reaches shows up in the comparison, as does a colour that
    // is no lamp's.
    std::string rows(static_cast<std::size_t>(layout.Lights()), '?');
    for (std::size_t light = 0; light < points.size(); ++light) {
        const TColor colour = rgb[3 * light] | rgb[3 * light + 1] << 8 | rgb[3 * light + 2] << 16;
        rows[static_cast<std::size_t>(points[light].y * layout.MatrixWidth() + points[light].x)]
            = colour == clBlack ? '.' : LetterOfColor(colour).value_or('?');
    }
    return rows;
}

TEST(TestPatterns, cornersShowTheirLampsAndAnArrowPointsUpOnAnyWiring)
{
    // Red D, green F, blue E, white B in the corners; a yellow (C) arrow.
    const std::string expected = "D.......F"
                                 "....C...."
                                 "...CCC..."
                                 "..C.C.C.."
                                 "....C...."
                                 "....C...."
                                 "E.......B";
    EXPECT_EQ(CornersAsLetters(Small(9, 7)), expected);
    // The pattern follows matrix positions, so neither the wiring nor the turn of the grid behind
    // it may change the letters.
    EXPECT_EQ(CornersAsLetters(Small(9, 7, Corner::bottomRight, true, true, 90)), expected);
    // The first light of a strip wired from the bottom-right is white.
    FrameLights mirrored(Small(9, 7, Corner::bottomRight), LightMapping(100, 1.0));
    const auto rgb = mirrored.Pattern(TestPattern::corners, 0);
    EXPECT_EQ(Bytes(rgb.begin(), rgb.begin() + 3), Rgb(clWhite));
    // The rows are not serpentine, and light 8 ends the bottom row at the left corner, which is
    // blue.
    EXPECT_EQ(Bytes(rgb.begin() + 3 * 8, rgb.begin() + 3 * 9), Rgb(clBlue));
}

} // namespace
} // namespace nightglow::live
