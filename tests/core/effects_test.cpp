/*
 * Checks the light effects both by exact result and by what can be seen in them. Hashes pin down a
 * run of frames for a known seed, and further tests cover the limits on options, the choice of
 * lamps and the closed loop of plasma. The rest look at the frames themselves, comparing
 * neighbouring frames for motion or searching single ones for rings and blobs. MakeEffect returns
 * a whole run as a list, while StartEffect gives an object whose Next yields one frame at a time.
 */
#include "core/effects.h"
#include "core/frame_limit.h"

#include "core/error.h"
#include "core/grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

namespace nightglow {
namespace {

// FNV-1a over every line, so a table can hold a whole run of frames.
std::uint64_t Hash(const std::vector<std::string>& lines)
{
    // The line end added to each line keeps the boundaries in the hash, so "ab","c" and "a","bc"
    // differ. The cast stops a negative char from spreading its sign over the upper bits, and the
    // product is meant to wrap at 64 bits.
    std::uint64_t h = 0xCBF29CE484222325u;
    for (const std::string& line : lines)
        for (char c : line + '\n')
            h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
    return h;
}

// Options for a test; designated initialisers would have to name every member.
EffectOptions Options(int frames, std::uint64_t seed, std::string lamps = "", bool dither = false, int speed = 100)
{
    EffectOptions options;
    options.frames = frames;
    options.seed = seed;
    options.lamps = std::move(lamps);
    options.dither = dither;
    options.speed = speed;
    return options;
}

// Reads a light by its place on the grid instead of its index in the line. The place must be on
// the grid, as the index is not checked.
char At(const std::string& line, int column, int row)
{
    return line[static_cast<std::size_t>(StepOf(column, row))];
}

struct Repeatable {
    const char* name;
    std::uint64_t hash; // of 40 frames from seed 7, plain and dithered
    std::uint64_t ditheredHash;
};

class EffectFrames : public ::testing::TestWithParam<Repeatable> {};

// The same effect, seed and options give these very frames on every machine; another seed
// gives other frames.
TEST_P(EffectFrames, followFromTheSeedAlone)
{
    const Repeatable& c = GetParam();
    const auto lines = MakeEffect(c.name, Options(40, 7));
    // An assertion and not an expectation, since front() and back() below need frames to be there.
    ASSERT_EQ(lines.size(), 40u);
    for (const std::string& line : lines)
        ASSERT_EQ(line.size(), static_cast<std::size_t>(kGridCells));
    // The message prints the hash in hexadecimal, in the form the table uses, so after an intended
    // change to an effect the new value can be taken from the failure.
    EXPECT_EQ(Hash(lines), c.hash) << std::hex << Hash(lines);
    EXPECT_EQ(Hash(MakeEffect(c.name, Options(40, 7, "", true))), c.ditheredHash)
        << std::hex << Hash(MakeEffect(c.name, Options(40, 7, "", true)));
    EXPECT_NE(MakeEffect(c.name, Options(40, 8)), lines);
    EXPECT_NE(lines.front(), lines.back()); // it moves
}

// Any change to a single light within the 40 frames alters the hash, even one that looks the same
// to the eye.
INSTANTIATE_TEST_SUITE_P(Effects, EffectFrames,
                         ::testing::Values(Repeatable{"plasma", 0xe1b3d97271f60f96, 0x07c4f8a47636f613},
                                           Repeatable{"fire", 0x3a8142b0f20a0add, 0x080069dc70f4bb74},
                                           Repeatable{"rain", 0xba53a97a62b3f6de, 0xcc07419aa2389b14},
                                           Repeatable{"starfield", 0xbf5db8950290139f, 0x74aa33883d2cabe4},
                                           Repeatable{"matrix", 0x0ed0e658c8e9ac98, 0x5cfb3c06ee2bfb0f},
                                           Repeatable{"ripples", 0x53080b68435810fc, 0xc979b895afe28606},
                                           Repeatable{"metaballs", 0x2cf164de4c56a123, 0xd7151110747be612},
                                           Repeatable{"twinkle", 0x23f19a48592b2c4c, 0x895075d33ab9cd2a}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Effects, everyEffectIsInTheTableAndKeepsTheFrameCap)
{
    ASSERT_EQ(Effects().size(), 8u);
    for (const EffectInfo& info : Effects()) {
        SCOPED_TRACE(info.name);
        // Compares addresses: the lookup has to return the table's own entry, not a copy.
        EXPECT_EQ(FindEffect(info.name), &info);
        EXPECT_THROW(StartEffect(info.name, Options(kMostFrames + 1, 1)), Error);
        EXPECT_THROW(StartEffect(info.name, Options(0, 1)), Error);
        // The cap itself is allowed. One frame is enough to show that, which spares the test from
        // making a whole run of the longest length.
        EXPECT_EQ(StartEffect(info.name, Options(kMostFrames, 1))->Next().size(), static_cast<std::size_t>(kGridCells));
    }
    EXPECT_EQ(FindEffect("lava"), nullptr);
    EXPECT_THROW(MakeEffect("lava", {}), Error);
}

TEST(Effects, refuseSpeedsAndLampsOutOfBounds)
{
    EXPECT_THROW(MakeEffect("fire", Options(2, 1, "", false, kMinEffectSpeed - 1)), Error);
    EXPECT_THROW(MakeEffect("fire", Options(2, 1, "", false, kMaxEffectSpeed + 1)), Error);
    EXPECT_NO_THROW(MakeEffect("fire", Options(2, 1, "", false, kMaxEffectSpeed)));
    EXPECT_THROW(MakeEffect("fire", Options(2, 1, "DJ")), Error);
    // Too long by one, even though its last letter repeats the first.
    EXPECT_THROW(MakeEffect("fire", Options(2, 1, "ABCDEFGHIA")), Error); // ten
    EXPECT_THROW(MakeEffect("plasma", Options(2, 1, "D")), Error);        // a flow needs two
}

// Only the chosen lamps light, and black where the effect has a dark ground; plasma, which
// has none, not even black.
TEST(Effects, useOnlyTheChosenLamps)
{
    for (const EffectInfo& info : Effects())
        for (bool dither : {false, true}) {
            SCOPED_TRACE(testing::Message() << info.name << (dither ? " dithered" : ""));
            const auto lines = MakeEffect(info.name, Options(60, 3, "DCG", dither));
            std::set<char> used;
            for (const std::string& line : lines)
                used.insert(line.begin(), line.end());
            // Sets are sorted, which std::includes requires of both ranges. G is allowed but its
            // use is not demanded below, unlike C and D.
            const std::set<char> allowed = std::string_view(info.name) == "plasma" ? std::set<char>{'C', 'D', 'G'}
                                                                                  : std::set<char>{'A', 'C', 'D', 'G'};
            EXPECT_TRUE(std::includes(allowed.begin(), allowed.end(), used.begin(), used.end()));
            EXPECT_TRUE(used.count('D') && used.count('C')); // and they are used
        }
}

TEST(Plasma, theFrameAfterTheLastIsTheFirst)
{
    for (int frames : {1, 37, 240})
        for (int speed : {10, 100, 350}) {
            SCOPED_TRACE(testing::Message() << frames << " frames, speed " << speed);
            const auto plasma = StartEffect("plasma", Options(frames, 5, "", false, speed));
            std::vector<std::string> lines;
            // Asks for one frame more than the run has, which is why this uses StartEffect and not
            // the finished list. With 37 frames, the frame at index 37 has to equal the one at
            // index 0.
            for (int i = 0; i <= frames; ++i)
                lines.push_back(plasma->Next());
            EXPECT_EQ(lines.back(), lines.front());
            // The last frame must differ from the first, or the loop would stand still for a
            // moment where it closes. In a run of one frame both are the same frame.
            if (frames > 1) {
                EXPECT_NE(lines[static_cast<std::size_t>(frames - 1)], lines.front());
            }
        }
}

// How many lights lit in one frame (in `lamp`, or any) are lit so `dx` columns and `dy` rows
// on in the next, over a run and within columns `from` … `to`: motion shows as overlap in its
// direction.
int Overlap(const std::vector<std::string>& lines, int dx, int dy, int from = 0, int to = kGridColumns - 1,
            char lamp = 0)
{
    // With `lamp` at 0 any letter but black counts as lit.
    const auto lit = [lamp](char letter) { return lamp ? letter == lamp : letter != 'A'; };
    int count = 0;
    // Written as f + 1 < size because size() - 1 would wrap round to a huge number for an empty
    // list.
    for (std::size_t f = 0; f + 1 < lines.size(); ++f)
        for (int c = from; c <= to; ++c)
            for (int r = 0; r < kGridRows; ++r) {
                // `from` and `to` limit the column a light starts from, while its target may lie
                // outside them but not off the grid. With dx 0 and dy 1, a light at (5,3) counts
                // if (5,4) is lit a frame later.
                const int c2 = c + dx, r2 = r + dy;
                if (c2 >= 0 && c2 < kGridColumns && r2 >= 0 && r2 < kGridRows && lit(At(lines[f], c, r))
                    && lit(At(lines[f + 1], c2, r2)))
                    ++count;
            }
    return count;
}

TEST(Fire, isBrighterAtTheBottomAndRises)
{
    const auto lines = MakeEffect("fire", Options(50, 2, "GDC"));
    int yellowBelow = 0, yellowAbove = 0, litBelow = 0, litAbove = 0;
    for (const std::string& line : lines)
        for (int c = 0; c < kGridColumns; ++c)
            for (int r = 0; r < kGridRows; ++r) {
                (r < kGridRows / 2 ? litAbove : litBelow) += At(line, c, r) != 'A';
                (r < kGridRows / 2 ? yellowAbove : yellowBelow) += At(line, c, r) == 'C';
            }
    EXPECT_GT(litBelow, 2 * litAbove);
    // The added 1 keeps the check meaningful when no yellow shows in the upper half: more than ten
    // yellow lights are then still needed below.
    EXPECT_GT(yellowBelow, 10 * (yellowAbove + 1));
    // Row 0 is at the top, so -1 is upwards. Still patches overlap about equally both ways, and
    // the difference between the two counts is what shows the motion.
    EXPECT_GT(Overlap(lines, 0, -1), Overlap(lines, 0, 1));
}

TEST(Rain, andMatrixFallDown)
{
    // Followed by their white heads.
    for (const char* name : {"rain", "matrix"}) {
        SCOPED_TRACE(name);
        const auto lines = MakeEffect(name, Options(80, 4));
        const int last = kGridColumns - 1;
        // A vertical streak overlaps itself when shifted up or down, which would blur the result,
        // so the white heads alone are followed.
        EXPECT_GT(Overlap(lines, 0, 1, 0, last, 'B'), 2 * Overlap(lines, 0, -1, 0, last, 'B'));
    }
}

TEST(Rain, splashesSidewaysOnTheBottomRow)
{
    // A drop on the bottom row with lights either side of it a frame later.
    const auto lines = MakeEffect("rain", Options(80, 4, "E"));
    int splashes = 0;
    // The columns stop two short of either edge so that c - 2 and c + 2 stay on the grid.
    for (std::size_t f = 0; f + 1 < lines.size(); ++f)
        for (int c = 2; c < kGridColumns - 2; ++c)
            splashes += At(lines[f], c, kGridRows - 1) == 'E' && At(lines[f + 1], c - 2, kGridRows - 2) == 'E'
                && At(lines[f + 1], c + 2, kGridRows - 2) == 'E';
    // Lights can fall into this pattern by chance, so a few matches are asked for instead of one.
    EXPECT_GT(splashes, 3);
}

TEST(Starfield, movesOutOfTheCentre)
{
    const auto lines = MakeEffect("starfield", Options(80, 6));
    // With 41 columns these are 16 and 24. The columns between them are left out, since close to
    // the centre the lights have no clear sideways direction.
    const int left = kGridColumns / 2 - 4, right = kGridColumns / 2 + 4;
    EXPECT_GT(Overlap(lines, 1, 0, right), 2 * Overlap(lines, -1, 0, right));
    EXPECT_GT(Overlap(lines, -1, 0, 0, left), 2 * Overlap(lines, 1, 0, 0, left));
}

TEST(Ripples, areRingsRoundADarkMiddle)
{
    // The first ring alone, a few frames after it started: its lights lie at one distance
    // from their middle, and the middle is dark.
    const auto lines = MakeEffect("ripples", Options(8, 1, "E"));
    const std::string& ring = lines.back();
    std::vector<std::pair<int, int>> lit;
    for (int c = 0; c < kGridColumns; ++c)
        for (int r = 0; r < kGridRows; ++r)
            if (At(ring, c, r) != 'A')
                lit.emplace_back(c, r);
    // Stops here if too few lights are lit, which also keeps the means below from dividing by
    // zero.
    ASSERT_GE(lit.size(), 12u);
    double cx = 0, cy = 0;
    for (auto [c, r] : lit) {
        cx += c;
        cy += r;
    }
    // The mean place of the lights serves as the middle of the ring. This holds for a ring wholly
    // on the grid; one cut off by an edge would pull the mean to one side, so another seed may not
    // do here.
    cx /= static_cast<double>(lit.size());
    cy /= static_cast<double>(lit.size());
    EXPECT_EQ(At(ring, static_cast<int>(cx + 0.5), static_cast<int>(cy + 0.5)), 'A');
    double nearest = 1e9, farthest = 0;
    for (auto [c, r] : lit) {
        const double d = std::hypot(c - cx, r - cy);
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
    }
    EXPECT_GT(nearest, 1.5);
    // Lights sit on whole cells, so their distances vary even on an exact circle; the ring may be
    // up to 2.5 cells deep.
    EXPECT_LE(farthest - nearest, 2.5);
}

TEST(Metaballs, areAFewSolidBlobs)
{
    // Four balls: never more than four lit regions, each a solid blob with a bright heart.
    for (const std::string& line : MakeEffect("metaballs", Options(30, 2))) {
        // Holds the number of the region a light belongs to, or -1 while it has none, so each blob
        // is counted once however many of its lights the scan meets.
        std::vector<int> region(kGridCells, -1);
        int regions = 0;
        for (int start = 0; start < kGridCells; ++start) {
            if (line[static_cast<std::size_t>(start)] == 'A' || region[static_cast<std::size_t>(start)] >= 0)
                continue;
            std::vector<int> todo{start};
            // Marked when queued, not when taken out, so no light is queued and counted twice.
            region[static_cast<std::size_t>(start)] = regions;
            int size = 0;
            bool heart = false;
            while (!todo.empty()) {
                const Cell cell = CellAt(todo.back());
                todo.pop_back();
                ++size;
                heart = heart || line[static_cast<std::size_t>(StepOf(cell.column, cell.row))] == 'B';
                // Neighbours are worked out as column and row, because the lights before and after
                // in the line may belong to another column.
                for (auto [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int c = cell.column + dc, r = cell.row + dr;
                    if (c < 0 || c >= kGridColumns || r < 0 || r >= kGridRows)
                        continue;
                    const auto at = static_cast<std::size_t>(StepOf(c, r));
                    if (line[at] != 'A' && region[at] < 0) {
                        region[at] = regions;
                        todo.push_back(StepOf(c, r));
                    }
                }
            }
            ++regions;
            EXPECT_GE(size, 12);
            EXPECT_TRUE(heart);
        }
        EXPECT_GE(regions, 1);
        EXPECT_LE(regions, 4);
    }
}

TEST(Twinkle, fadesThroughTheDarkerChosenLamps)
{
    // A red twinkle passes maroon on its way up and down: some light goes G → D → G.
    const auto lines = MakeEffect("twinkle", Options(120, 9, "DG"));
    int fades = 0;
    for (int p = 0; p < kGridCells; ++p) {
        // A light that shows A, A, G, G, D, G, A over seven frames has the story AGDGA, so how
        // long it stays in a lamp makes no difference.
        std::string story; // the light's letters, repeats dropped
        for (const std::string& line : lines)
            if (story.empty() || story.back() != line[static_cast<std::size_t>(p)])
                story += line[static_cast<std::size_t>(p)];
        // Adds at most 1 for a light, however often it twinkles, so the total counts places on the
        // grid.
        fades += story.find("AGDGA") != std::string::npos;
    }
    EXPECT_GT(fades, 10);
}

} // namespace
} // namespace nightglow
