#include "compose/banner.h"
#include "core/error.h"
#include "core/frame_limit.h"
#include "core/grid.h"
#include "tests/support/psf_font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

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

// One pixel wide, so a text's width is its number of characters: "I" is lit in rows 1 … 3
// of 5, a blank is dark.
const BitmapFont& Thin()
{
    static const BitmapFont font = [] {
        char path[] = "/tmp/nightglow-thin-XXXXXX";
        const int fd = ::mkstemp(path);
        EXPECT_GE(fd, 0);
        ::close(fd);
        test_support::WritePsf2Font(path, 1, 5, {{"I", {"", "#", "#", "#"}}, {" ", {}}});
        BitmapFont loaded = BitmapFont::Load(path);
        std::filesystem::remove(path);
        return loaded;
    }();
    return font;
}

// A dark grid with columns from … to lit in each of `rows`.
std::vector<std::string> Lit(std::vector<std::string> picture, std::initializer_list<int> rows, int from, int to)
{
    for (int r : rows)
        for (int c = from; c <= to; ++c)
            picture[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = '#';
    return picture;
}

const std::vector<std::string> kDark(kGridRows, std::string(kGridColumns, '.'));

TEST(Banner, textAsWideAsTheGridStaysOneLine)
{
    const std::string text = "IIIIIIIIII IIIIIIIIII IIIIIIIIII IIIIIIII"; // 41 pixels
    const auto withText = [&text](std::vector<std::string> picture, std::initializer_list<int> rows) {
        for (int r : rows)
            for (std::size_t c = 0; c < text.size(); ++c)
                picture[static_cast<std::size_t>(r)][c] = text[c] == 'I' ? '#' : '.';
        return picture;
    };
    const auto frames = MakeBanner(Thin(), {.text = text, .motion = Motion::still});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Picture(frames.front()), withText(kDark, {8, 9, 10}));
    // A blank that comes when the line is full is dropped; the words before it stay on it.
    const auto two = MakeBanner(Thin(), {.text = text + " III", .motion = Motion::still});
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(Picture(two.front()), withText(Lit(kDark, {11, 12, 13}, 19, 21), {6, 7, 8}));
}

TEST(Banner, brokenLinesAreCentredWithoutTheBlankAtTheBreak)
{
    // 29 and 13 pixels: margins of 6 and 14 columns; rows 6 … 8 and 11 … 13.
    const auto frames =
        MakeBanner(Thin(), {.text = std::string(29, 'I') + " " + std::string(13, 'I'), .motion = Motion::still});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Picture(frames.front()), Lit(Lit(kDark, {6, 7, 8}, 6, 34), {11, 12, 13}, 14, 26));
}

TEST(Banner, upwardScrollRunsFromTheFirstLitRowEnteringToTheLastLeaving)
{
    struct Case {
        const char* text;
        std::size_t frames; // lit rows, then the grid's 20 rows to cross
    };
    for (const Case& c : {Case{"III", 3 + 20}, Case{"I\nI", 8 + 20}}) {
        SCOPED_TRACE(c.text);
        const auto frames = MakeBanner(Thin(), {.text = c.text, .motion = Motion::up});
        ASSERT_EQ(frames.size(), c.frames);
        const int width = c.text == std::string("III") ? 3 : 1;
        EXPECT_EQ(Picture(frames.front()), Lit(kDark, {19}, 20 - width / 2, 20 + width / 2));
        EXPECT_EQ(Picture(frames[frames.size() - 2]), Lit(kDark, {0}, 20 - width / 2, 20 + width / 2));
        EXPECT_EQ(Picture(frames.back()), kDark);
    }
}

// A font whose glyphs say which character they are: a bar on top, the character's number in
// binary below it, and a column to part it from the next; a combining mark lights a pixel of
// the bottom row. Four pixels wide, five tall.
const std::u32string kTagged = U"abcאבג12١٢()اب";
const std::u32string kTagMarks = U"\u0301\u05B8";

const BitmapFont& Tags()
{
    static const BitmapFont font = [] {
        std::vector<test_support::PsfGlyph> glyphs{{" ", {}}};
        const auto utf8 = [](char32_t c) {
            std::string out;
            if (c < 0x80)
                out += static_cast<char>(c);
            else if (c < 0x800)
                out += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
            else
                out += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                        static_cast<char>(0x80 | (c & 0x3F))};
            return out;
        };
        const auto bits = [](unsigned value) {
            return std::string{value & 4 ? '#' : '.', value & 2 ? '#' : '.', value & 1 ? '#' : '.'};
        };
        for (std::size_t i = 0; i < kTagged.size(); ++i) {
            const auto number = static_cast<unsigned>(i + 1);
            glyphs.push_back({utf8(kTagged[i]), {"###", bits(number >> 6), bits(number >> 3), bits(number)}});
        }
        for (std::size_t i = 0; i < kTagMarks.size(); ++i)
            glyphs.push_back({utf8(kTagMarks[i]), {"", "", "", "", std::string(i, '.') + "#"}});
        char path[] = "/tmp/nightglow-tags-XXXXXX";
        const int fd = ::mkstemp(path);
        EXPECT_GE(fd, 0);
        ::close(fd);
        test_support::WritePsf2Font(path, 4, 5, glyphs);
        BitmapFont loaded = BitmapFont::Load(path);
        std::filesystem::remove(path);
        return loaded;
    }();
    return font;
}

// The characters a picture drawn with Tags() shows, line by line from left to right, each
// followed by the marks drawn over it.
std::vector<std::u32string> ReadTags(const std::vector<std::string>& picture)
{
    std::vector<std::u32string> lines;
    const auto lit = [&](int r, int c) {
        return r < kGridRows && c < kGridColumns && picture[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == '#';
    };
    for (int top = 0; top < kGridRows; ++top) {
        if (picture[static_cast<std::size_t>(top)].find('#') == std::string::npos)
            continue;
        int left = kGridColumns; // the line's first lit column, a bar or a mark
        for (int r = top; r < top + 5 && r < kGridRows; ++r)
            if (const auto at = picture[static_cast<std::size_t>(r)].find('#'); at != std::string::npos)
                left = std::min(left, static_cast<int>(at));
        std::u32string line;
        for (int x = left; x + 2 < kGridColumns; x += 4) {
            if (lit(top, x) && lit(top, x + 1) && lit(top, x + 2)) {
                unsigned number = 0;
                for (int r = top + 1; r <= top + 3; ++r)
                    for (int c = x; c < x + 3; ++c)
                        number = number << 1 | (lit(r, c) ? 1u : 0u);
                line += number >= 1 && number <= kTagged.size() ? kTagged[number - 1] : U'?';
            } else {
                line += U' ';
            }
            for (std::size_t m = 0; m < kTagMarks.size(); ++m)
                if (lit(top + 4, x + static_cast<int>(m)))
                    line += kTagMarks[m];
        }
        lines.push_back(line.substr(0, line.find_last_not_of(U' ') + 1));
        top += 4;
    }
    return lines;
}

struct BidiCase {
    const char* name;
    const char* text; // in the order it is typed
    std::vector<std::u32string> shown;
};

class RightToLeft : public ::testing::TestWithParam<BidiCase> {};

// Right-to-left runs are drawn in the order they are read, by the Unicode bidirectional
// algorithm; a combining mark goes on the glyph before it in the text.
TEST_P(RightToLeft, textIsDrawnInTheOrderItIsRead)
{
    const auto frames = MakeBanner(Tags(), {.text = GetParam().text, .motion = Motion::still});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(ReadTags(Picture(frames.front())), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RightToLeft,
    ::testing::Values(BidiCase{"latin", "abc", {U"abc"}}, BidiCase{"hebrew", "אבג", {U"גבא"}},
                      BidiCase{"hebrewThenDigits", "אב 12", {U"12 בא"}},
                      BidiCase{"hebrewThenLatin", "אב ab", {U"ab בא"}},
                      BidiCase{"latinThenHebrewAndDigits", "ab אבג 12", {U"ab 12 גבא"}},
                      BidiCase{"arabicWithArabicIndicDigits", "اب ١٢", {U"١٢ با"}},
                      BidiCase{"bracketsMirrored", "א(ב)", {U"(ב)א"}},
                      BidiCase{"overrideTakesNoPlace", "\u202Eabc", {U"cba"}},
                      BidiCase{"combiningAcute", "a\u0301b", {U"a\u0301b"}},
                      BidiCase{"hebrewPoint", "א\u05B8ב", {U"בא\u05B8"}},
                      BidiCase{"markWithNothingBefore", "\u0301a", {U" \u0301a"}},
                      BidiCase{"linesBrokenThenTurned", "אבגאבגאב גבא", {U"באגבאגבא", U"אבג"}},
                      BidiCase{"paragraphsEachTheirOwnWay", "אב\nab", {U"בא", U"ab"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Banner, rightToLeftTextScrollsInTheOrderItIsRead)
{
    const auto frames = MakeBanner(Tags(), {.text = "אבג 12"});
    EXPECT_EQ(ReadTags(Picture(frames[30])), std::vector<std::u32string>{U"12 גבא"});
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
    const int most = (kMostFrames - one) / 5 + 1;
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
