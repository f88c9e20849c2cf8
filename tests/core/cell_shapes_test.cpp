/*
 * Checks the cell tools of the grid: shapes turned into cells, flood fill, painting, the floating
 * selection and its text form. Shapes are first compared with small drawings, then held to
 * properties over many sizes and positions, such as no gaps, mirror symmetry and clipping.
 * Pictures are strings or vectors with one entry per cell, column after column, so the bottom of
 * one column stands next to the top of the following one. ShapeCells has to return its cells
 * sorted, since the tests compare whole lists and run binary searches on them.
 */
#include "core/cell_shapes.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>

namespace nightglow {

// GoogleTest finds this by argument-dependent lookup, which does not look into the unnamed
// namespace below, so it has to stand outside it. Failed comparisons then show cells as
// (column,row).
void PrintTo(const CellPos& p, std::ostream* os)
{
    *os << '(' << p.column << ',' << p.row << ')';
}

namespace {

using Cells = std::vector<CellPos>;

// The cells marked '#' in a drawing whose top-left character stands at `origin`.
Cells Drawn(CellPos origin, std::initializer_list<std::string_view> rows)
{
    Cells cells;
    int r = 0;
    for (std::string_view row : rows) {
        // Rows may differ in length, and whatever lies past the end of a short one counts as
        // blank. Drawn({38, 17}, {"###", "#", "#"}) gives columns 38 to 40 of row 17, then column
        // 38 of rows 18 and 19.
        for (std::size_t c = 0; c < row.size(); ++c)
            if (row[c] == '#')
                cells.push_back({origin.column + static_cast<int>(c), origin.row + r});
        ++r;
    }
    // The drawing is read row by row, which need not be the order of CellPos, and the tests
    // compare lists element by element.
    std::sort(cells.begin(), cells.end());
    return cells;
}

// One shift for all cells leaves their order as it was, so a sorted list can be compared after the
// move without sorting it again.
Cells Moved(const Cells& cells, int dc, int dr)
{
    Cells moved;
    for (const CellPos p : cells)
        moved.push_back({p.column + dc, p.row + dr});
    return moved;
}

// Filters without reordering, so a sorted list stays sorted. This gives the clipping test its
// expected cells independently of the clipping inside ShapeCells.
Cells OnGridOnly(const Cells& cells)
{
    Cells on;
    std::copy_if(cells.begin(), cells.end(), std::back_inserter(on), OnGrid);
    return on;
}

struct ShapeCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    CellShape shape;
    CellPos from, to;
    // Sorted and without duplicates, because the comparison is between whole vectors.
    Cells cells;
    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

class Shapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, giveTheDrawnCellsInCellOrder)
{
    EXPECT_EQ(ShapeCells(GetParam().shape, GetParam().from, GetParam().to), GetParam().cells);
}

// The ends come in either order, as in the rectangle dragged from (6,5) back to (2,2). The shallow
// line from (2,1) to (8,3) covers seven columns over three rows, which it must share out as 2, 3
// and 2 cells. The rectangle from (38,17) to (45,30) shows its top and left sides alone, as its
// right side at column 45 and its bottom at row 30 are past the last cell (40,19).
INSTANTIATE_TEST_SUITE_P(
    OnCells, Shapes,
    testing::Values(
        ShapeCase{"lineOfOneCell", CellShape::Line, {4, 4}, {4, 4}, {{4, 4}}},
        ShapeCase{"shallowLineStepsEvenly", CellShape::Line, {2, 1}, {8, 3},
                  Drawn({2, 1}, {"##     ", "  ###  ", "     ##"})},
        ShapeCase{"steepLineBackwards", CellShape::Line, {1, 4}, {0, 0}, Drawn({0, 0}, {"#", "#", ".#", ".#", ".#"})},
        ShapeCase{"diagonalLine", CellShape::Line, {3, 0}, {0, 3}, Drawn({0, 0}, {"   #", "  #", " #", "#"})},
        ShapeCase{"rectangleOutline", CellShape::Rectangle, {6, 5}, {2, 2},
                  Drawn({2, 2}, {"#####", "#   #", "#   #", "#####"})},
        ShapeCase{"filledRectangle", CellShape::FilledRectangle, {1, 1}, {3, 2}, Drawn({1, 1}, {"###", "###"})},
        ShapeCase{"rectangleOneRowHigh", CellShape::Rectangle, {5, 7}, {1, 7}, Drawn({1, 7}, {"#####"})},
        ShapeCase{"rectangleOneCell", CellShape::Rectangle, {0, 0}, {0, 0}, {{0, 0}}},
        ShapeCase{"ellipseOneCell", CellShape::Ellipse, {9, 9}, {9, 9}, {{9, 9}}},
        ShapeCase{"ellipseOneColumnWide", CellShape::Ellipse, {3, 2}, {3, 5}, Drawn({3, 2}, {"#", "#", "#", "#"})},
        ShapeCase{"ellipseOneRowHigh", CellShape::Ellipse, {0, 0}, {4, 0}, Drawn({0, 0}, {"#####"})},
        ShapeCase{"ellipseTwoByTwo", CellShape::Ellipse, {0, 0}, {1, 1}, Drawn({0, 0}, {"##", "##"})},
        ShapeCase{"circleFiveAcross", CellShape::Ellipse, {0, 0}, {4, 4},
                  Drawn({0, 0}, {" ### ", "#   #", "#   #", "#   #", " ### "})},
        ShapeCase{"filledCircleFiveAcross", CellShape::FilledEllipse, {4, 4}, {0, 0},
                  Drawn({0, 0}, {" ### ", "#####", "#####", "#####", " ### "})},
        ShapeCase{"wideEllipse", CellShape::Ellipse, {0, 0}, {8, 2},
                  Drawn({0, 0}, {"  #####  ", "##     ##", "  #####  "})},
        // Corners off the grid while dragging: only the cells on it.
        ShapeCase{"lineClippedAtTheLeft", CellShape::Line, {-3, 0}, {2, 0}, Drawn({0, 0}, {"###"})},
        ShapeCase{"rectangleOverTheCorner", CellShape::Rectangle, {38, 17}, {45, 30},
                  Drawn({38, 17}, {"###", "#", "#"})},
        ShapeCase{"shapeWhollyOffTheGrid", CellShape::FilledEllipse, {50, 3}, {60, 9}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Walks from the first cell to all cells it can reach by side or corner steps, then compares how
// many it reached with how many there are.
bool EightConnected(const Cells& cells)
{
    // Nothing has no gaps, and front() below needs at least one cell.
    if (cells.empty())
        return true;
    // A set drops duplicates, so the sizes compared at the end both count distinct cells.
    const std::set<CellPos> all(cells.begin(), cells.end());
    std::set<CellPos> reached{cells.front()};
    std::vector<CellPos> todo{cells.front()};
    while (!todo.empty()) {
        // Taken as a copy, since a reference to back() would dangle after pop_back. The neighbour
        // loop also tries p itself, which does no harm because p is already in `reached`; insert
        // reports true on the first visit alone, so no cell is queued twice and the loop ends.
        const CellPos p = todo.back();
        todo.pop_back();
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr)
                if (const CellPos q{p.column + dc, p.row + dr}; all.count(q) && reached.insert(q).second)
                    todo.push_back(q);
    }
    return reached.size() == all.size();
}

TEST(ShapeCells, linesWalkWithoutGapsTheSameWayBothDirections)
{
    // A fixed seed makes a failure come back on the next run. The distributions may turn the same
    // numbers into other cells under another standard library, so nothing here may depend on
    // particular ends.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> column(0, kGridColumns - 1), row(0, kGridRows - 1);
    for (int i = 0; i < 500; ++i) {
        const CellPos a{column(random), row(random)}, b{column(random), row(random)};
        const Cells line = ShapeCells(CellShape::Line, a, b);
        SCOPED_TRACE(testing::Message() << a.column << ',' << a.row << " to " << b.column << ',' << b.row);
        // Steps that fall halfway between two cells are where the directions could differ, so
        // rounding has to go to the same cell from either end.
        EXPECT_EQ(ShapeCells(CellShape::Line, b, a), line);
        // One cell for each step along the longer axis, plus the first: (2,1) to (8,3) needs
        // max(6,2) + 1 = 7. Together with the check for gaps and for both ends, this leaves no
        // room for doubled or stray cells.
        EXPECT_EQ(line.size(),
                  static_cast<std::size_t>(std::max(std::abs(a.column - b.column), std::abs(a.row - b.row)) + 1));
        EXPECT_TRUE(EightConnected(line));
        EXPECT_TRUE(std::binary_search(line.begin(), line.end(), a) && std::binary_search(line.begin(), line.end(), b));
    }
}

TEST(ShapeCells, ellipsesFitTheirBoxWithARingWithoutGaps)
{
    for (int width = 1; width <= 16; ++width)
        for (int height = 1; height <= 16; ++height) {
            SCOPED_TRACE(testing::Message() << width << " x " << height);
            // The largest box reaches from (2,2) to (17,17), which is still on the grid, so
            // clipping plays no part in this test.
            const CellPos a{2, 2}, b{2 + width - 1, 2 + height - 1};
            const Cells ring = ShapeCells(CellShape::Ellipse, a, b);
            // The corners are swapped against those of the ring, so this also checks that their
            // order makes no difference.
            const Cells disc = ShapeCells(CellShape::FilledEllipse, b, a);
            EXPECT_TRUE(EightConnected(ring));
            // Every row and column of the box has cells, and no cell is outside it.
            std::set<int> rows, columns;
            for (const CellPos p : disc) {
                rows.insert(p.row);
                columns.insert(p.column);
            }
            EXPECT_EQ(rows.size(), static_cast<std::size_t>(height));
            EXPECT_EQ(columns.size(), static_cast<std::size_t>(width));
            // The size is tested first because begin() of an empty set must not be dereferenced.
            // With the first and last row right and as many distinct rows as the height, no row
            // between them can be missing.
            EXPECT_TRUE(rows.size() && *rows.begin() == a.row && *rows.rbegin() == b.row);
            EXPECT_TRUE(columns.size() && *columns.begin() == a.column && *columns.rbegin() == b.column);
            // Mirrored left to right and top to bottom.
            for (const CellPos p : ring) {
                // Reflects a column within the box: for columns 2 to 6, column 3 maps to 2 + 6 - 3
                // = 5 and the middle column 4 to itself.
                EXPECT_TRUE(
                    std::binary_search(ring.begin(), ring.end(), CellPos{a.column + b.column - p.column, p.row}));
                EXPECT_TRUE(std::binary_search(ring.begin(), ring.end(), CellPos{p.column, a.row + b.row - p.row}));
            }
            // The disc holds the ring and fills each row between the ring's ends.
            EXPECT_TRUE(std::includes(disc.begin(), disc.end(), ring.begin(), ring.end()));
            for (const int r : rows) {
                // Start values beyond any column, so the first ring cell found in this row
                // replaces both.
                int left = INT_MAX, right = INT_MIN, count = 0;
                for (const CellPos p : ring)
                    if (p.row == r)
                        left = std::min(left, p.column), right = std::max(right, p.column);
                for (const CellPos p : disc)
                    if (p.row == r)
                        count += p.column >= left && p.column <= right ? 1 : 100;
                // A disc cell outside the ring's ends added 100 instead of 1. A row spans at most
                // 16 columns here, so one stray cell pushes the count past any right answer and
                // cannot make up for a hole.
                EXPECT_EQ(count, right - left + 1) << "row " << r;
            }
        }
}

TEST(ShapeCells, clippingKeepsTheCellsOnTheGridOfTheWholeShape)
{
    // Every shape looks the same wherever it is drawn, so one drawn over the edges is the one
    // drawn on the grid, moved, with what went off dropped.
    const std::pair<CellPos, CellPos> ends[] = {{{-7, -3}, {12, 9}}, {{30, 15}, {52, 26}}, {{-9, 18}, {20, 5}}};
    for (const CellShape shape : {CellShape::Line, CellShape::Rectangle, CellShape::FilledRectangle,
                                  CellShape::Ellipse, CellShape::FilledEllipse})
        for (const auto& [from, to] : ends) {
            // Brings the smaller column and row to 0. For (-7,-3) to (12,9) the shift is 7 and 3,
            // giving (0,0) to (19,12). All the boxes in `ends` have to fit the grid after this, or
            // `whole` would be clipped too.
            const int dc = -std::min(from.column, to.column), dr = -std::min(from.row, to.row);
            const Cells whole = ShapeCells(shape, {from.column + dc, from.row + dr}, {to.column + dc, to.row + dr});
            SCOPED_TRACE(static_cast<int>(shape));
            EXPECT_EQ(ShapeCells(shape, from, to), OnGridOnly(Moved(whole, -dc, -dr)));
        }
}

TEST(ShapeCells, farAwayEndsGiveTheCellsOnTheGridQuickly)
{
    // The distance between these ends does not fit an int, and walking the line cell by cell would
    // take 2^32 steps. The answer needs wider arithmetic and a range cut to the grid beforehand.
    EXPECT_EQ(ShapeCells(CellShape::Line, {INT_MIN, 5}, {INT_MAX, 5}).size(), static_cast<std::size_t>(kGridColumns));
    EXPECT_EQ(ShapeCells(CellShape::FilledRectangle, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}).size(),
              static_cast<std::size_t>(kGridCells));
    EXPECT_EQ(ShapeCells(CellShape::FilledEllipse, {-100000, -100000}, {100000, 100000}).size(),
              static_cast<std::size_t>(kGridCells));
    // The grid lies near the middle of this huge ellipse, so the filled one above covers it wholly
    // while the outline passes far away.
    EXPECT_TRUE(ShapeCells(CellShape::Ellipse, {-100000, -100000}, {100000, 100000}).empty());
}

// A black picture with the given letters at the cells drawn with them.
std::string Picture(std::initializer_list<std::string_view> rows)
{
    // Rows and columns that are not drawn stay black, so a test draws just the top-left corner it
    // needs. A dot leaves a cell black as well.
    std::string line(kGridCells, 'A');
    int r = 0;
    for (std::string_view row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
            if (row[c] != '.')
                line[static_cast<std::size_t>(StepOf(static_cast<int>(c), r))] = row[c];
        ++r;
    }
    return line;
}

// One fill: `changed` is the number FloodFill must return and `out` the whole line afterwards, so
// cells changed by mistake show up wherever they are.
struct FillCase {
    const char* name;
    std::string in;
    CellPos at;
    char letter;
    std::size_t changed;
    std::string out;
    friend void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }
};

class Fill : public testing::TestWithParam<FillCase> {};

TEST_P(Fill, turnsTheFourConnectedRegionIntoTheLetter)
{
    // FloodFill writes into the line it is given and the parameter is const, so it works on a
    // copy.
    std::string line = GetParam().in;
    EXPECT_EQ(FloodFill(std::span(line), GetParam().at, GetParam().letter), GetParam().changed);
    EXPECT_EQ(line, GetParam().out);
}

// Takes the line by value and returns it, so that calls can be nested to light several columns.
std::string ColumnOf(char letter, std::string line, int column)
{
    for (int r = 0; r < kGridRows; ++r)
        line[static_cast<std::size_t>(StepOf(column, r))] = letter;
    return line;
}

// Columns 0 and 1 lit but for the bottom of column 0 (`bottom`) and the top of column 1, which
// follow each other in a line.
std::string Walled(char bottom)
{
    // With 20 rows, the bottom of column 0 is entry 19 and the top of column 1 entry 20. On the
    // grid the first is closed in by lit cells at (0,18) and (1,19), so filling it must change one
    // cell; stepping along the line instead would leak into entry 20 and from there into the black
    // to the right.
    std::string line = ColumnOf('B', ColumnOf('B', std::string(kGridCells, 'A'), 0), 1);
    line[StepOf(0, kGridRows - 1)] = bottom;
    line[StepOf(1, 0)] = 'A';
    return line;
}

// The ring case expects kGridCells - 9 changes, as the eight cells of the ring and the black one
// inside it stay. A fill with the letter already there must return 0.
INSTANTIATE_TEST_SUITE_P(
    Regions, Fill,
    testing::Values(
        FillCase{"wholeGrid", std::string(kGridCells, 'A'), {40, 19}, 'D', kGridCells, std::string(kGridCells, 'D')},
        FillCase{"oneLightRegion", Picture({".B.", "BAB", ".B."}), {1, 1}, 'E', 1, Picture({".B.", "BEB", ".B."})},
        FillCase{"sameLetterChangesNothing", Picture({"DD"}), {0, 0}, 'D', 0, Picture({"DD"})},
        FillCase{"diagonalsDoNotConnect", Picture({"CB", "BC"}), {0, 0}, 'E', 1, Picture({"EB", "BC"})},
        FillCase{"ringKeepsItsInsideApart", Picture({"BBBB", "B..B", "BBBB"}), {1, 1}, 'F', 2,
                 Picture({"BBBB", "BFFB", "BBBB"})},
        FillCase{"outsideARingFillsTheRest", Picture({"BBB", "B.B", "BBB"}), {20, 10}, 'D', kGridCells - 9,
                 [] {
                     // Starts from a picture filled all over and puts back the ring and the cell
                     // it encloses, which the fill cannot reach from (20,10).
                     std::string out(kGridCells, 'D');
                     std::string inside = Picture({"BBB", "B.B", "BBB"});
                     for (std::size_t p = 0; p < out.size(); ++p)
                         if (inside[p] == 'B' || p == static_cast<std::size_t>(StepOf(1, 1)))
                             out[p] = inside[p];
                     return out;
                 }()},
        // The bottom of one column and the top of the next are neighbours in a line, not on the grid.
        FillCase{"columnEndsAreNotNeighbours", Walled('A'), {0, 19}, 'E', 1, Walled('E')},
        FillCase{"offTheGridChangesNothing", Picture({"A"}), {-1, 0}, 'D', 0, Picture({"A"})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Fill, stopsWhereAShortLineEnds)
{
    std::string line(kGridCells - 1, 'A');
    EXPECT_EQ(FloodFill(std::span(line), {0, 0}, 'C'), kGridCells - 1);
    EXPECT_EQ(line, std::string(kGridCells - 1, 'C'));
    // The line now holds 'C' throughout, so a result of 0 for 'D' comes from the missing cell
    // (40,19) and not from an equal letter.
    EXPECT_EQ(FloodFill(std::span(line), {40, 19}, 'D'), 0u);
}

TEST(PaintCells, paintsTheShapesCellsThatTheLineHas)
{
    std::string line = Picture({});
    PaintCells(std::span(line), std::span<const CellPos>(ShapeCells(CellShape::Line, {0, 1}, {2, 1})), 'D');
    EXPECT_EQ(line, Picture({"", "DDD"}));
    std::string shorter(5, 'A');
    // Five entries hold rows 0 to 4 of column 0. The first cell is the last one present, the
    // second lies just past the end, the third is off the grid and the fourth far past the end, so
    // a single letter changes.
    const Cells corners{{0, 4}, {0, 5}, {-1, 0}, {40, 19}};
    PaintCells(std::span(shorter), std::span<const CellPos>(corners), 'B');
    EXPECT_EQ(shorter, "AAAAB");
}

// A picture with every cell lit in a letter of its own place, so every move shows.
std::string Busy()
{
    std::string line(kGridCells, 'A');
    // The letters run from 'A' to 'I'. The cell below is 7 letters on and the cell to the right 6,
    // both counted round nine, so neighbours always differ and a shift by one cell cannot go
    // unnoticed.
    for (std::size_t p = 0; p < line.size(); ++p)
        line[p] = static_cast<char>('A' + (p * 7 + p / kGridRows) % 9);
    return line;
}

TEST(FloatingSelection, liftingLeavesBlackAndMovesLoseNothing)
{
    const std::string start = Busy();
    std::string picture = start;
    // Constructing the selection already changes the picture: the cells go into the selection and
    // 'A' is left behind. Both corners belong to the rectangle, so columns 5 to 9 make a width of
    // 5.
    FloatingSelection<char> selection{std::span(picture), RectBetween({5, 3}, {9, 7}), 'A'};
    std::string lifted = start;
    ClearCells(std::span(lifted), {5, 3, 5, 5}, 'A');
    EXPECT_EQ(picture, lifted);
    ASSERT_EQ(selection.Rect(), (CellRect{5, 3, 5, 5}));

    // Wholly off every edge, partly off, far away, and back where it started.
    const std::pair<int, int> moves[] = {{-20, 0}, {40, 0}, {10, 0}, {-30, 25}, {0, -40}, {1000, 1000}, {-1000, -985}};
    // The moves add up to 0 both ways, so the selection ends where it began. Cells must be kept
    // while they are off the grid, or the commit below would leave holes.
    for (const auto& [dx, dy] : moves)
        selection.Move(dx, dy);
    EXPECT_EQ(selection.Rect(), (CellRect{5, 3, 5, 5}));
    selection.Commit(std::span(picture));
    EXPECT_EQ(picture, start);
}

TEST(FloatingSelection, commitClipsAndCancelRestores)
{
    const std::string start = Busy();
    std::string picture = start;
    FloatingSelection<char> selection{std::span(picture), {38, 0, 3, 2}, 'A'};
    const std::string holes = picture;
    // The rectangle now starts at (40,-1), and its cell on the grid, (40,0), holds what was lifted
    // from (38,1).
    selection.Move(2, -1); // only its bottom-left cell stays on the grid
    std::string committed = holes;
    // Goes into a copy, so that `picture` still has its holes when Cancel is tried on it below.
    selection.Commit(std::span(committed));
    std::string expected = holes;
    expected[StepOf(40, 0)] = start[StepOf(38, 1)];
    EXPECT_EQ(committed, expected);

    selection.Clear('B'); // cancelling puts back what was lifted, not what it holds now
    selection.Cancel(std::span(picture));
    EXPECT_EQ(picture, start);

    // A pasted selection came from nowhere: cancelling leaves the picture as it is.
    FloatingSelection<char> pasted(CopyCells(std::span<const char>(start), {0, 0, 2, 2}, 'A'));
    pasted.Cancel(std::span(picture));
    EXPECT_EQ(picture, start);
}

// Moves stop where a selection is as far off the grid as one may float, whatever they ask;
// from there it still comes back whole.
TEST(FloatingSelection, movesStopAtTheReachAndComeBackWhole)
{
    const std::string start = Busy();
    CellPatch<char> patch = CopyCells(std::span<const char>(start), {7, 2, 3, 3}, 'A');
    // Two columns short of the farthest place, so of the four moves by one below, two count and
    // two must be stopped.
    patch.origin = {kGridColumns - 1 + kCellReach - 2, 5};
    FloatingSelection<char> selection(patch);
    for (int press = 0; press < 4; ++press)
        selection.Move(1, 0);
    EXPECT_EQ(selection.Rect(), (CellRect{kGridColumns - 1 + kCellReach, 5, 3, 3}));
    // Adding these to the position as plain ints would overflow, so the limit has to apply before
    // or without such a sum.
    selection.Move(INT_MAX, INT_MIN);
    EXPECT_EQ(selection.Rect(), (CellRect{kGridColumns - 1 + kCellReach, -kCellReach, 3, 3}));
    selection.Move(INT_MIN, INT_MAX);
    EXPECT_EQ(selection.Rect(), (CellRect{-kCellReach, kGridRows - 1 + kCellReach, 3, 3}));

    // From column -kCellReach this leads to 7, and from row kGridRows - 1 + kCellReach to 2, the
    // place the patch was copied from.
    selection.Move(kCellReach + 7, -kCellReach - kGridRows + 3);
    std::string picture(kGridCells, 'A');
    selection.Commit(std::span(picture));
    std::string expected(kGridCells, 'A');
    PasteCells(std::span(expected), CopyCells(std::span<const char>(start), {7, 2, 3, 3}, 'A'));
    EXPECT_EQ(picture, expected);
}

TEST(FloatingSelection, liftsColoursAndCellsAShortLineLacks)
{
    // Three entries short of the grid. The selection fills the cells it could not lift with the
    // background 0, and cancelling must not make the vector longer.
    std::vector<int> lights(kGridCells - 3, 7);
    FloatingSelection<int> selection{std::span(lights), kWholeGrid, 0};
    EXPECT_EQ(std::count(lights.begin(), lights.end(), 0), kGridCells - 3);
    EXPECT_EQ(std::count(selection.Cells().cells.begin(), selection.Cells().cells.end(), 0), 3);
    selection.Cancel(std::span(lights));
    EXPECT_EQ(lights, std::vector<int>(kGridCells - 3, 7));
}

TEST(CellsText, roundTripsWhereverTheCellsFloat)
{
    const std::string picture = Busy();
    // As far off the grid as a selection may float, every way.
    const CellPos farthest{-kCellReach, kGridRows - 1 + kCellReach};
    for (const CellPos origin : {CellPos{0, 0}, CellPos{-5, 30}, farthest})
        for (const CellRect rect : {CellRect{3, 4, 1, 1}, CellRect{7, 2, 6, 9}, kWholeGrid}) {
            CellPatch<char> patch = CopyCells(std::span<const char>(picture), rect, 'A');
            // The text carries the place as well as the letters, so the origin is set apart from
            // where the cells were copied.
            patch.origin = origin;
            EXPECT_EQ(ReadCellsText(CellsText(patch)), patch) << CellsText(patch);
        }
    // Cells are stored column by column, DA, DE and A?, while the text is written row by row, DDA
    // and AEA.
    const CellPatch<char> patch{{5, 7}, 3, 2, {'D', 'A', 'D', 'E', 'A', '?'}};
    EXPECT_EQ(CellsText(patch), "nightglow-cells 3x2 at 5,7\nDDA\nAEA\n"); // no colour letter: black
    // Line ends with a carriage return and a missing last line end are both accepted, as text may
    // come back that way from elsewhere.
    EXPECT_EQ(ReadCellsText("nightglow-cells 3x2 at 5,7\r\nDDA\r\nAEA"),
              (CellPatch<char>{{5, 7}, 3, 2, {'D', 'A', 'D', 'E', 'A', 'A'}}));
}

TEST(CellsText, refusesAnythingMalformed)
{
    // Most entries spoil one thing in a valid text. 'J' is one past the last letter, 42 columns
    // and 21 rows are one more than the grid has, and 2147483648 is one more than an int holds.
    // The entry with a zero byte gives its length of 29, because a plain literal would end before
    // that byte.
    const std::string_view bad[] = {
        "",
        "\n",
        "nightglow-cells",
        "nightglow-cells 1x1 at 0,0",
        "nightglow-cells 1x1 at 0,0\n",
        "nightglow-cells 1x1 at 0,0\nD\nD\n",
        "nightglow-cells 1x1 at 0,0\nD\n\n",
        "nightglow-cells 1x1 at 0,0\nJ\n",
        "nightglow-cells 1x1 at 0,0\nd\n",
        "nightglow-cells 1x1 at 0,0\n \n",
        "nightglow-cells 2x1 at 0,0\nD\n",
        "nightglow-cells 1x1 at 0,0\nDD\n",
        "nightglow-cells 2x2 at 0,0\nDD\nD\n",
        "nightglow-cells 0x1 at 0,0\n\n",
        "nightglow-cells -1x1 at 0,0\nD\n",
        "nightglow-cells 42x1 at 0,0\nDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD\n",
        "nightglow-cells 1x21 at 0,0\nD\nD\nD\nD\nD\nD\nD\nD\nD\nD\nD\nD\nD\nD\nD\nD\nD\nD\nD\nD\nD\n",
        "nightglow-cells 1x1 at 0,0 \nD\n",
        "nightglow-cells 1x1 at 0\nD\n",
        "nightglow-cells 1x1 at 0,\nD\n",
        "nightglow-cells 1x1 at ,0\nD\n",
        "nightglow-cells 1x1 at +1,0\nD\n",
        "nightglow-cells 1x1 at 0,2147483648\nD\n",
        "nightglow-cells 1x1 at 2147483646,5\nD\n", // far past where any selection floats
        "nightglow-cells 1x1 at -65537,0\nD\n",     // one past kCellReach, every way
        "nightglow-cells 1x1 at 65577,0\nD\n",
        "nightglow-cells 1x1 at 0,-65537\nD\n",
        "nightglow-cells 1x1 at 0,65556\nD\n",
        "nightglow-cells 1x1  at 0,0\nD\n",
        "nightglow-cells 1 1 at 0,0\nD\n",
        "nightglow-cells x1 at 0,0\nD\n",
        "nightglow-cells 1x at 0,0\nD\n",
        "nightglow-cells 1x1 on 0,0\nD\n",
        " nightglow-cells 1x1 at 0,0\nD\n",
        "Nightglow-cells 1x1 at 0,0\nD\n",
        "nightglow-cells 1x1 at 0,0\rD\n",
        "nightglow-cells 1x1 at 0,0\nD\r\r\n",
        std::string_view("nightglow-cells 1x1 at 0,0\nD\0", 29),
        "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\nAAAA\n", // frames are no cells
    };
    // PrintToString writes control characters as escapes, so a failure shows which line end or
    // zero byte was let through.
    for (const std::string_view text : bad)
        EXPECT_EQ(ReadCellsText(text), std::nullopt) << testing::PrintToString(std::string(text));
}

} // namespace
} // namespace nightglow
