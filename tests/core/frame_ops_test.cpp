/*
 * Checks edits on a frame stored as a line of letters, column after column, so that light (column,
 * row) is letter column * 20 + row. Shifts, scrolls and flips work in place on a span, so a line
 * keeps its length; the tables cover lines shorter than the grid's 820 letters and longer ones,
 * whose excess stays put. ReplaceLetter can mark what it changed for PutLetter to restore.
 * Overlays take two steps: an Overlay plan fixes how many frames are laid and how many are taken
 * from beneath, then LayOver builds the lines.
 */
#include "core/frame_ops.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace nightglow {
namespace {

struct Light {
    int column, row;
    char letter;
};

// A black picture of `length` letters with a few lights.
std::string Picture(std::initializer_list<Light> lights, std::size_t length = kGridCells)
{
    std::string line(length, 'A');
    // at throws for a light past the end of a shortened line: with 819 letters, light (40, 19)
    // would be letter 819 and does not exist.
    for (const Light& light : lights)
        line.at(static_cast<std::size_t>(light.column * kGridRows + light.row)) = light.letter;
    return line;
}

using Op = std::function<void(std::span<char>)>;
const Op kLeft = [](std::span<char> l) { ShiftLine(l, Shift::Left); };
const Op kRight = [](std::span<char> l) { ShiftLine(l, Shift::Right); };
const Op kUp = [](std::span<char> l) { ShiftLine(l, Shift::Up); };
const Op kDown = [](std::span<char> l) { ShiftLine(l, Shift::Down); };
// A scroll fills with A what a shift would wrap round: left turns 820 B into 800 B and 20 A. A
// line of three letters lies within one column, so a sideways scroll leaves only AAA.
const Op kScrollLeft = [](std::span<char> l) { ScrollLine(l, Shift::Left); };
const Op kScrollRight = [](std::span<char> l) { ScrollLine(l, Shift::Right); };
const Op kScrollUp = [](std::span<char> l) { ScrollLine(l, Shift::Up); };
const Op kScrollDown = [](std::span<char> l) { ScrollLine(l, Shift::Down); };
const Op kFlipH = [](std::span<char> l) { FlipLineHorizontally(l); };
const Op kFlipV = [](std::span<char> l) { FlipLineVertically(l); };

struct OpCase {
    const char* name;
    Op op;
    std::string in, out;
    friend void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }
};

class LineOp : public testing::TestWithParam<OpCase> {};

TEST_P(LineOp, movesTheLightsAsTheTableSays)
{
    std::string line = GetParam().in;
    GetParam().op(line);
    EXPECT_EQ(line, GetParam().out);
}

std::string Tail(std::string line, const std::string& tail)
{
    return line + tail;
}

// Left and right rotate the letters by 20: in 819 letters the D at 0 goes to 819 - 20 = 799. Up
// and down rotate each column alone, so the short column 40 with its 19 letters sends row 0 to row
// 18. A horizontal flip sends column c to 40 - c in a full grid; in the short line just the 40
// whole columns trade places, 0 with 39, and column 40 stays.
INSTANTIATE_TEST_SUITE_P(
    Shifts, LineOp,
    testing::Values(OpCase{"leftMovesOneColumn", kLeft, Picture({{5, 3, 'D'}}), Picture({{4, 3, 'D'}})},
                    OpCase{"leftWrapsColumnZeroToTheRight", kLeft, Picture({{0, 7, 'D'}, {1, 0, 'E'}}),
                           Picture({{40, 7, 'D'}, {0, 0, 'E'}})},
                    OpCase{"rightWrapsTheLastColumnToTheLeft", kRight, Picture({{40, 19, 'C'}, {2, 2, 'B'}}),
                           Picture({{0, 19, 'C'}, {3, 2, 'B'}})},
                    OpCase{"upWrapsTheTopRowToTheBottom", kUp, Picture({{3, 0, 'D'}, {3, 5, 'E'}}),
                           Picture({{3, 19, 'D'}, {3, 4, 'E'}})},
                    OpCase{"downWrapsTheBottomRowToTheTop", kDown, Picture({{40, 19, 'I'}, {0, 0, 'B'}}),
                           Picture({{40, 0, 'I'}, {0, 1, 'B'}})},
                    OpCase{"flipHorizontalMirrorsColumns", kFlipH, Picture({{0, 2, 'D'}, {20, 4, 'E'}, {39, 1, 'F'}}),
                           Picture({{40, 2, 'D'}, {20, 4, 'E'}, {1, 1, 'F'}})},
                    OpCase{"flipVerticalMirrorsRows", kFlipV, Picture({{3, 0, 'D'}, {7, 12, 'E'}}),
                           Picture({{3, 19, 'D'}, {7, 7, 'E'}})},
                    // 819 letters: the rotation takes the letters the line has.
                    OpCase{"shortLineLeftRotatesItsLetters", kLeft, Picture({{0, 0, 'D'}}, 819),
                           std::string(799, 'A') + "D" + std::string(19, 'A')},
                    OpCase{"shortLineUpRotatesTheShortColumnInItself", kUp, Picture({{40, 0, 'D'}, {0, 0, 'E'}}, 819),
                           Picture({{40, 18, 'D'}, {0, 19, 'E'}}, 819)},
                    OpCase{"shortLineFlipKeepsTheShortColumnInPlace", kFlipH, Picture({{40, 0, 'D'}, {0, 0, 'E'}}, 819),
                           Picture({{40, 0, 'D'}, {39, 0, 'E'}}, 819)},
                    OpCase{"emptyLineStaysEmpty", kLeft, "", ""},
                    OpCase{"lettersPastTheGridStay", kRight, Tail(Picture({{40, 0, 'D'}}), "XYZ"),
                           Tail(Picture({{0, 0, 'D'}}), "XYZ")},
                    OpCase{"otherBytesMoveLikeLetters", kDown, Picture({{2, 19, 'x'}}), Picture({{2, 0, 'x'}})}),
    [](const auto& info) { return std::string(info.param.name); });

// Like the shifts, but what leaves the grid is gone and black comes in.
INSTANTIATE_TEST_SUITE_P(
    Scrolls, LineOp,
    testing::Values(OpCase{"leftMovesOneColumnAndDropsColumnZero", kScrollLeft,
                           Picture({{0, 7, 'D'}, {1, 0, 'E'}, {40, 19, 'F'}}), Picture({{0, 0, 'E'}, {39, 19, 'F'}})},
                    OpCase{"rightDropsTheLastColumn", kScrollRight, Picture({{40, 19, 'C'}, {0, 0, 'B'}}),
                           Picture({{1, 0, 'B'}})},
                    OpCase{"upDropsTheTopRow", kScrollUp, Picture({{3, 0, 'D'}, {3, 5, 'E'}, {4, 19, 'F'}}),
                           Picture({{3, 4, 'E'}, {4, 18, 'F'}})},
                    OpCase{"downDropsTheBottomRow", kScrollDown, Picture({{40, 19, 'I'}, {0, 0, 'B'}, {7, 18, 'C'}}),
                           Picture({{0, 1, 'B'}, {7, 19, 'C'}})},
                    OpCase{"lightsComeInBlackOnAnyPicture", kScrollLeft, std::string(kGridCells, 'B'),
                           std::string(kGridCells - kGridRows, 'B') + std::string(kGridRows, 'A')},
                    OpCase{"shortLineScrollsTheLettersItHas", kScrollUp, Picture({{40, 0, 'D'}, {40, 18, 'E'}}, 819),
                           Picture({{40, 17, 'E'}}, 819)},
                    OpCase{"lineShorterThanAColumn", kScrollRight, "DEF", "AAA"},
                    OpCase{"lettersPastTheGridStayWhenScrolled", kScrollDown, Tail(Picture({}), "XYZ"),
                           Tail(Picture({}), "XYZ")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineOps, everyOperationIsUndoneByItsOpposite)
{
    std::mt19937 random(7);
    // uniform_int_distribution may give other letters with another standard library; nothing here
    // depends on which.
    std::uniform_int_distribution<int> letter('A', 'I');
    const std::vector<std::pair<Op, Op>> pairs{{kLeft, kRight}, {kUp, kDown}, {kFlipH, kFlipH}, {kFlipV, kFlipV}};
    // The lengths lie on both sides of one column (20) and of the whole grid (820); 799 and 819
    // end in a short column of 19. Scrolls are left out of the pairs, since the letters they drop
    // can't be brought back.
    for (std::size_t length : {0, 1, 19, 20, 21, 799, 819, 820, 900}) {
        std::string line(length, 'A');
        for (char& c : line)
            c = static_cast<char>(letter(random));
        for (const auto& [op, undo] : pairs) {
            std::string changed = line;
            op(changed);
            EXPECT_EQ(changed.size(), length);
            undo(changed);
            EXPECT_EQ(changed, line) << length;
        }
    }
}

TEST(LineOps, fortyOneShiftsComeBackToTheStart)
{
    const std::string start = Picture({{0, 0, 'D'}, {17, 9, 'E'}});
    std::string line = start;
    for (int i = 0; i < kGridColumns; ++i) {
        ShiftLine(line, Shift::Left);
        // 41 shifts of one column make a full turn, so the start may return only after the last; a
        // shift that moved nothing would already match here.
        if (i + 1 < kGridColumns) {
            EXPECT_NE(line, start);
        }
    }
    EXPECT_EQ(line, start);
}

TEST(LineOps, replaceLetterChangesTheGridPartOnly)
{
    std::string line = Tail(Picture({{1, 1, 'D'}, {9, 9, 'D'}}), "D");
    // The D after letter 820 is neither changed nor counted, and replacing a letter by itself, as
    // below, counts as no change.
    EXPECT_EQ(ReplaceLetter(line, 'D', 'E'), 2u);
    EXPECT_EQ(line, Tail(Picture({{1, 1, 'E'}, {9, 9, 'E'}}), "D"));
    EXPECT_EQ(ReplaceLetter(line, 'E', 'E'), 0u);
    EXPECT_EQ(FilledLine('C'), std::string(820, 'C'));
}

TEST(LineOps, replaceLetterMarksWhatPutLetterTakesBack)
{
    // Every letter, in lines whose grid part ends inside a word and inside eight letters.
    std::mt19937 random(7);
    for (const std::size_t length : {std::size_t{820}, std::size_t{819}, std::size_t{13}, std::size_t{830}}) {
        std::string line(length, 'A');
        for (char& letter : line)
            letter = static_cast<char>('A' + random() % 9);
        const std::string before = line;
        // All bits start set, so ReplaceLetter has to clear those of the letters it leaves alone;
        // PutLetter would otherwise turn them into D as well.
        std::vector<std::uint64_t> marks(MarkWords(length), ~std::uint64_t{0});
        // In the line of 830 the last ten letters lie outside the grid, so a D among them isn't
        // counted.
        const auto froms = std::count(before.begin(), before.begin() + std::min<std::ptrdiff_t>(length, kGridCells), 'D');
        EXPECT_EQ(ReplaceLetter(line, 'D', 'E', marks), static_cast<std::size_t>(froms)) << length;
        std::string expected = before;
        ReplaceLetter(expected, 'D', 'E');
        EXPECT_EQ(line, expected) << length;
        PutLetter(line, marks, 'D'); // the E that were E before stay E
        EXPECT_EQ(line, before) << length;
    }
}

// Scenes of one letter a frame are enough to see which frame went where.
std::vector<std::string> Frames(std::string_view letters, std::size_t length = kGridCells)
{
    std::vector<std::string> lines;
    for (char letter : letters)
        lines.emplace_back(length, letter);
    return lines;
}

struct OverlayCase {
    const char* name;
    const char* top;   // new frame k lights light 0 in letter k; the rest is clear
    const char* scene; // frame k beneath: every light in letter k
    bool repeat;
    std::size_t beneath; // frames beneath taken
    std::vector<std::string> laid; // each frame laid as light 0 and light 1 (all the others as light 1)
};

class Overlays : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(Overlays, layTheNewFramesOnceOrLoopThemOverTheWholeLength)
{
    const OverlayCase& c = GetParam();
    std::vector<std::string> top;
    for (const char* letter = c.top; *letter != '\0'; ++letter)
        top.push_back(Picture({{0, 0, *letter}}));
    const std::vector<std::string> scene = Frames(c.scene);
    // With 2 new frames over 3 and repeat set, 3 are laid and the new ones start again: D, E, D.
    // With 3 over 2 the frames beneath start again, repeat or not. In these cases beneath is the
    // smaller of the frames laid and the frames in the scene.
    const Overlay plan(top.size(), scene.size(), c.repeat);
    EXPECT_EQ(plan.beneath, c.beneath);
    std::vector<std::string> expected;
    for (const std::string& code : c.laid) {
        std::string line(kGridCells, code[1]);
        line[0] = code[0];
        expected.push_back(line);
    }
    EXPECT_EQ(plan.laid, expected.size());
    // The frames beneath are fetched by index through the callback. scene.at throws past the end,
    // so this also shows that the index wraps within the scene and that an empty scene is never
    // asked for a frame. The views point into scene, which outlives the call.
    EXPECT_EQ(LayOver(top, 'A', plan, [&](std::size_t i) { return std::string_view(scene.at(i)); }), expected);
}

// No new frames means nothing is laid, even when looping over a scene of two.
INSTANTIATE_TEST_SUITE_P(
    Cases, Overlays,
    ::testing::Values(OverlayCase{"newShorterPlaysOnce", "DE", "BCF", false, 2, {"DB", "EC"}},
                      OverlayCase{"newShorterLoops", "DE", "BCF", true, 3, {"DB", "EC", "DF"}},
                      OverlayCase{"newLongerRepeatsTheFramesBeneath", "DEG", "BC", false, 2, {"DB", "EC", "GB"}},
                      OverlayCase{"newLongerLoopedIsTheSame", "DEG", "BC", true, 2, {"DB", "EC", "GB"}},
                      OverlayCase{"equal", "DE", "BC", false, 2, {"DB", "EC"}},
                      OverlayCase{"equalLooped", "DE", "BC", true, 2, {"DB", "EC"}},
                      OverlayCase{"nothingBeneathGoesAsItIs", "DE", "", false, 0, {"DA", "EA"}},
                      OverlayCase{"nothingBeneathLooped", "DE", "", true, 0, {"DA", "EA"}},
                      OverlayCase{"nothingNew", "", "BC", false, 0, {}},
                      OverlayCase{"nothingNewLooped", "", "BC", true, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both results have 820 letters, the first made of 10 from the new line, 90 from beneath and 720
// black. The clear letter is a parameter, separate from the black used for filling: with B as the
// clear letter, an A in the new line covers what is beneath.
TEST(LayOverLine, makesWholeLinesFromShortOnes)
{
    // A short line beneath is black where it ends; a short new line is clear where it ends.
    EXPECT_EQ(LayOverLine(std::string(10, 'I'), 'A', std::string(100, 'E')),
              std::string(10, 'I') + std::string(90, 'E') + std::string(kGridCells - 100, 'A'));
    // Only the clear letter lets the frame beneath show.
    EXPECT_EQ(LayOverLine(std::string(kGridCells, 'A'), 'B', std::string(kGridCells, 'E')),
              std::string(kGridCells, 'A'));
}
} // namespace
} // namespace nightglow
