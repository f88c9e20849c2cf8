#include "compose/banner.h"
#include "core/error.h"
#include "core/grid.h"

#include <gtest/gtest.h>

namespace nightglow::compose {
namespace {

// A frame line as the grid shows it: 20 rows of 41 characters, '#' where the text's lamp is,
// '.' for the background and '?' for any other letter.
std::vector<std::string> Picture(const std::string& line, char lamp = 'C', char background = 'A')
{
    std::vector<std::string> rows(kGridRows, std::string(kGridColumns, '?'));
    for (int c = 0; c < kGridColumns; ++c)
        for (int r = 0; r < kGridRows; ++r) {
            const char letter = line.at(static_cast<std::size_t>(StepOf(c, r)));
            rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = letter == lamp ? '#'
                : letter == background                                                      ? '.'
                                                                                            : '?';
        }
    return rows;
}

// Rows 7 … 12 as given, every other row dark.
std::vector<std::string> TextRows(std::vector<std::string> middle)
{
    std::vector<std::string> rows(kGridRows, std::string(kGridColumns, '.'));
    for (std::size_t i = 0; i < middle.size(); ++i)
        rows[7 + i] = middle[i];
    return rows;
}

const BitmapFont& Small()
{
    static const BitmapFont font = LoadFont("small");
    return font;
}

TEST(Banner, hiScrollsInAtTheRightAndOutAtTheLeft)
{
    const auto frames = MakeBanner(Small(), {.text = "HI"});
    // The lit columns of "HI" span nine, then the 41 columns of the grid to cross.
    ASSERT_EQ(frames.size(), 9u + kGridColumns);
    for (const std::string& line : frames)
        ASSERT_EQ(line.size(), static_cast<std::size_t>(kGridCells));

    EXPECT_EQ(Picture(frames.front()),
              TextRows({
                  "........................................#",
                  "........................................#",
                  "........................................#",
                  "........................................#",
                  "........................................#",
                  "........................................#",
              }));
    EXPECT_EQ(Picture(frames[25]),
              TextRows({
                  "...............#..#..###.................",
                  "...............#..#...#..................",
                  "...............####...#..................",
                  "...............#..#...#..................",
                  "...............#..#...#..................",
                  "...............#..#..###.................",
              }));
    EXPECT_EQ(Picture(frames[48]),
              TextRows({
                  "#........................................",
                  ".........................................",
                  ".........................................",
                  ".........................................",
                  ".........................................",
                  "#........................................",
              }));
    EXPECT_EQ(Picture(frames.back()), TextRows({}));
}

// Played in a loop, every frame is the one before moved by one light, the last to the first too.
struct LoopCase {
    const char* name;
    Motion motion;
    const char* text;
};

class SeamlessLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(SeamlessLoop, lastFrameToFirstMovesOneStep)
{
    const auto frames = MakeBanner(LoadFont("unifont"), {.text = GetParam().text, .motion = GetParam().motion});
    ASSERT_GT(frames.size(), 2u);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const auto now = Picture(frames[k]);
        const auto next = Picture(frames[(k + 1) % frames.size()]);
        for (int r = 0; r < kGridRows; ++r)
            for (int c = 0; c < kGridColumns; ++c) {
                const int fromR = GetParam().motion == Motion::up ? r + 1 : r;
                const int fromC = GetParam().motion == Motion::left ? c + 1 : c;
                if (fromR < kGridRows && fromC < kGridColumns) {
                    ASSERT_EQ(next[r][c], now[fromR][fromC])
                        << "frame " << k << " to the next, light " << c << ", " << r;
                }
            }
    }
    // The first frame shows the text's first column or row entering; one frame shows nothing.
    EXPECT_NE(Picture(frames.front()), Picture(frames.back()));
    EXPECT_EQ(Picture(frames.back()), std::vector<std::string>(kGridRows, std::string(kGridColumns, '.')));
}

INSTANTIATE_TEST_SUITE_P(Motions, SeamlessLoop,
                         ::testing::Values(LoopCase{"left", Motion::left, "Ωμέγα Жар 中文"},
                                           LoopCase{"up", Motion::up, "Nightglow: light shows for the night"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Banner, missingCharacterIsShownAsABoxNotDropped)
{
    const auto withBox = MakeBanner(Small(), {.text = "中", .motion = Motion::still});
    ASSERT_EQ(withBox.size(), 1u);
    // A 5 × 8 box in the middle of the grid: columns 18 … 21, rows 6 … 13.
    std::vector<std::string> box(kGridRows, std::string(kGridColumns, '.'));
    box[6].replace(18, 4, "####");
    for (int r = 7; r < 13; ++r)
        box[static_cast<std::size_t>(r)].replace(18, 4, "#..#");
    box[13].replace(18, 4, "####");
    EXPECT_EQ(Picture(withBox.front()), box);
    // In a scroll it takes a glyph's width like any other character.
    EXPECT_EQ(MakeBanner(Small(), {.text = "A中B"}).size(), MakeBanner(Small(), {.text = "ABC"}).size());
}

TEST(Banner, stillTextIsCentredAndHeldInItsLamps)
{
    const auto frames =
        MakeBanner(Small(), {.text = "HI", .colour = 'D', .background = 'E', .motion = Motion::still, .hold = 3});
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], frames[2]);
    EXPECT_EQ(Picture(frames[0], 'D', 'E'),
              TextRows({
                  "................#..#..###................",
                  "................#..#...#.................",
                  "................####...#.................",
                  "................#..#...#.................",
                  "................#..#...#.................",
                  "................#..#..###................",
              }));
}

TEST(Banner, textWiderThanTheGridMovingUpBreaksAtBlanks)
{
    // "HELLO" is 25 columns wide in the small face: two words do not fit one line of 41.
    const auto frames = MakeBanner(Small(), {.text = "HELLO WORLD", .motion = Motion::still});
    const auto picture = Picture(frames.front());
    int litRows = 0;
    for (const std::string& row : picture)
        litRows += row.find('#') != std::string::npos;
    EXPECT_GT(litRows, 8); // two lines of text, one above the other
    EXPECT_EQ(picture[0].find('#'), std::string::npos);
}

TEST(Banner, holdRepeatsEveryPosition)
{
    const auto once = MakeBanner(Small(), {.text = "HI"});
    const auto held = MakeBanner(Small(), {.text = "HI", .hold = 4});
    ASSERT_EQ(held.size(), once.size() * 4);
    const Banner banner(Small(), {.text = "HI", .hold = 4});
    ASSERT_EQ(banner.FrameCount(), static_cast<int>(held.size()));
    for (std::size_t k = 0; k < held.size(); ++k) {
        ASSERT_EQ(held[k], once[k / 4]);
        ASSERT_EQ(banner.Frame(static_cast<int>(k)), held[k]); // one frame made alone is the same
    }
}

// The import's cap on frames holds for banners too, and is checked before any frame is made.
TEST(Banner, moreFramesThanAnImportMayMakeAreRefused)
{
    // Each further W of the small face moves the text five lights further.
    const int one = Banner(Small(), {.text = "W"}).FrameCount();
    const int most = (kMaxImportFrames - one) / 5 + 1;
    EXPECT_EQ(Banner(Small(), {.text = std::string(static_cast<std::size_t>(most), 'W')}).FrameCount(),
              one + 5 * (most - 1));
    try {
        MakeBanner(Small(), {.text = std::string(static_cast<std::size_t>(most + 1), 'W')});
        ADD_FAILURE() << "made";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The banner would make " + std::to_string(one + 5 * most) + " frames, more than the 200000 allowed");
    }
    // Held, the same text's frames are counted ten times.
    EXPECT_THROW(Banner(Small(), {.text = std::string(static_cast<std::size_t>(most / 10), 'W'), .hold = 10}),
                 Error);
}

TEST(Banner, refusesWhatIsNoLampAndHoldsOutsideOneToTen)
{
    EXPECT_THROW(MakeBanner(Small(), {.text = "HI", .colour = 'J'}), Error);
    EXPECT_THROW(MakeBanner(Small(), {.text = "HI", .background = 'a'}), Error);
    EXPECT_THROW(MakeBanner(Small(), {.text = "HI", .hold = 0}), Error);
    EXPECT_THROW(MakeBanner(Small(), {.text = "HI", .hold = 11}), Error);
}

} // namespace
} // namespace nightglow::compose
