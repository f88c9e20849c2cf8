/*
 * Checks the functions that reorder frames against one table of cases. Each function is wrapped as
 * an Op that takes the chosen frame numbers and the frame count and gives a Reordering: the old
 * frame number for each new position, and where the lowest chosen frame landed. A single
 * parameterised test calls the row's Op and compares the result with the row.
 */
#include "core/frame_order.h"

#include <gtest/gtest.h>

#include <functional>

namespace nightglow {
namespace {

using Op = std::function<Reordering(std::vector<int>, int)>;
const Op kDelete = SelectedLast;
const Op kEarlier = [](std::vector<int> f, int count) { return MovedBy(std::move(f), count, -1); };
const Op kLater = [](std::vector<int> f, int count) { return MovedBy(std::move(f), count, +1); };
const Op kReverse = Reversed;
Op DropBefore(int before)
{
    // Captured by value, because the Op outlives this call. The number names a gap in the old
    // order: before 3, with 1, 3 and 4 chosen of six, frames 0 and 2 stay in front and the block
    // starts at position 2.
    return [before](std::vector<int> f, int count) { return DroppedBefore(std::move(f), count, before); };
}

struct OrderCase {
    const char* name;
    Op op;
    std::vector<int> frames;
    int count;
    std::vector<int> order; // empty: nothing moves
    int first;
    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
};

class FrameOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(FrameOrder, givesTheOrderTheTableSays)
{
    const OrderCase& c = GetParam();
    const Reordering result = c.op(c.frames, c.count);
    EXPECT_EQ(result.order, c.order);
    // An empty order has no landing place, so the 0 in those rows is only a filler and is not
    // compared.
    if (!c.order.empty()) {
        EXPECT_EQ(result.first, c.first);
    }
}

// Earlier and later are all or nothing: {0, 2} moved earlier stays put, although frame 2 alone
// would have room.
INSTANTIATE_TEST_SUITE_P(
    Orders, FrameOrder,
    testing::Values(
        OrderCase{"deleteOrderPutsTheChosenLast", kDelete, {3, 0}, 5, {1, 2, 4, 0, 3}, 3},
        OrderCase{"deleteOrderIgnoresRepeatsAndStrays", kDelete, {2, 2, -1, 9}, 4, {0, 1, 3, 2}, 3},
        OrderCase{"deleteOrderOfNothingIsEmpty", kDelete, {7}, 3, {}, 0},
        OrderCase{"earlierSwapsWithTheFrameBefore", kEarlier, {2}, 4, {0, 2, 1, 3}, 1},
        OrderCase{"earlierMovesABlockPastOneFrame", kEarlier, {2, 3}, 5, {0, 2, 3, 1, 4}, 1},
        OrderCase{"earlierMovesEachOfScatteredFrames", kEarlier, {1, 3}, 5, {1, 0, 3, 2, 4}, 0},
        OrderCase{"earlierAtTheStartMovesNothing", kEarlier, {0, 2}, 4, {}, 0},
        OrderCase{"laterMovesABlockPastOneFrame", kLater, {0, 1}, 4, {2, 0, 1, 3}, 1},
        OrderCase{"laterAtTheEndMovesNothing", kLater, {3}, 4, {}, 0},
        OrderCase{"reverseOfOneFrameReversesAll", kReverse, {1}, 4, {3, 2, 1, 0}, 3},
        OrderCase{"reverseMirrorsTheChosenOnly", kReverse, {1, 2, 4}, 6, {0, 4, 2, 3, 1, 5}, 4},
        OrderCase{"reverseOfOneFrameListMovesNothing", kReverse, {}, 1, {}, 0},
        OrderCase{"dropBeforeAnEarlierFrame", DropBefore(1), {3, 4}, 6, {0, 3, 4, 1, 2, 5}, 1},
        OrderCase{"dropAtTheEnd", DropBefore(6), {0, 2}, 6, {1, 3, 4, 5, 0, 2}, 4},
        OrderCase{"dropAmongItselfKeepsTheOthersAround", DropBefore(3), {1, 3, 4}, 6, {0, 2, 1, 3, 4, 5}, 2},
        OrderCase{"dropOfNothingIsEmpty", DropBefore(0), {-3}, 2, {}, 0}),
    [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

} // namespace
} // namespace nightglow
