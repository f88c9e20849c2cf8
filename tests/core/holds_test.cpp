/*
 * Checks the operations on runs, which are stretches of equal neighbouring frames, with one letter
 * standing for each frame. A row's letters become a FrameList, its Op calls the function under
 * test, and the outcome is turned into text, so that one string comparison serves results of
 * different types. Setting holds rewrites the list itself, while moving and reversing only give an
 * order, which is then applied to the original letters.
 */
#include "core/holds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace nightglow {
namespace {

// A list whose line i is the letter letters[i]: "AAB" holds A for two frames, then B.
FrameList Lines(const std::string& letters)
{
    FrameList list;
    for (char letter : letters)
        list.Add(std::string(1, letter));
    return list;
}

std::string Letters(const FrameList& list)
{
    std::string letters;
    for (int i = 0; i < list.Count(); ++i)
        letters += list.Get(i);
    return letters;
}

// The letters in the new order, then where the first moved frame landed.
std::string Ordered(const std::string& letters, const Reordering& reordering)
{
    // An empty order means that nothing moves; the landing place is then left out of the text.
    if (reordering.order.empty())
        return "unmoved";
    std::string moved;
    // Each entry is an old line number, so order 2, 0, 1 on "AAB" reads B, A, A.
    for (int i : reordering.order)
        moved += letters[static_cast<std::size_t>(i)];
    return moved + " " + std::to_string(reordering.first);
}

std::string Spans(const std::vector<Run>& runs)
{
    std::string text;
    for (const Run& run : runs)
        text += std::to_string(run.first) + "+" + std::to_string(run.count) + " ";
    return text;
}

std::string Joined(const std::vector<int>& lines)
{
    std::string text;
    for (int line : lines)
        text += std::to_string(line) + " ";
    return text;
}

// What an operation on the list gives, as text.
using Op = std::function<std::string(FrameList&, const std::string&)>;

Op HoldOf(std::vector<int> lines, int length, int current)
{
    return [=](FrameList& list, const std::string&) {
        const int moved = SetHolds(list, RunsHolding(list, lines), length, current);
        return Letters(list) + " " + std::to_string(moved);
    };
}

Op MovedOf(std::vector<int> lines, int by)
{
    return [=](FrameList& list, const std::string& letters) {
        return Ordered(letters, RunsMovedBy(list, lines, by));
    };
}

Op ReversedOf(std::vector<int> lines)
{
    return [=](FrameList& list, const std::string& letters) { return Ordered(letters, RunsReversed(list, lines)); };
}

struct HoldCase {
    const char* name;
    std::string letters;
    Op op;
    std::string expected;
    friend void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }
};

class Holds : public testing::TestWithParam<HoldCase> {};

TEST_P(Holds, giveWhatTheTableSays)
{
    const HoldCase& c = GetParam();
    // A fresh list for each case, because an Op may change it; the untouched letters go along for
    // the Ops that apply an order.
    FrameList list = Lines(c.letters);
    EXPECT_EQ(c.op(list, c.letters), c.expected);
}

const Op kRuns = [](FrameList& list, const std::string&) { return Spans(Runs(list)); };
Op RunsAmong(int from, int to)
{
    // A range that begins inside a run counts its own first line as a start: from 4 in "AABCCCA"
    // gives 4, then 6.
    return [=](FrameList& list, const std::string&) { return Joined(RunStarts(list, from, to)); };
}
Op HoldingOf(int line)
{
    return [=](FrameList& list, const std::string&) { return Spans({RunHolding(list, line)}); };
}
Op WholeOf(std::vector<int> lines)
{
    // The result is sorted, lists each line once and drops numbers outside the list: 5, 0, 9 and 4
    // become 0 1 3 4 5.
    return [=](FrameList& list, const std::string&) { return Joined(WholeRuns(list, lines)); };
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Holds,
    testing::Values(
        HoldCase{"runsOfAList", "AABCCCA", kRuns, "0+2 2+1 3+3 6+1 "},
        HoldCase{"runsOfNothing", "", kRuns, ""},
        HoldCase{"startsWithinARangeStartAtItsFirstLine", "AABCCCA", RunsAmong(4, 7), "4 6 "},
        HoldCase{"runHoldingAMiddleLine", "AABCCCA", HoldingOf(4), "3+3 "},
        HoldCase{"runHoldingNoLine", "AB", HoldingOf(5), "5+0 "},
        HoldCase{"wholeRunsOfScatteredLines", "AABCCCA", WholeOf({5, 0, 9, 4}), "0 1 3 4 5 "},
        HoldCase{"holdLengthens", "AABCC", HoldOf({2}, 3, 4), "AABBBCC 6"},
        HoldCase{"holdShortensAndCurrentKeepsItsRun", "AAAABC", HoldOf({1}, 2, 3), "AABC 1"},
        HoldCase{"holdOnSeveralRunsMovesTheLinesAfter", "ABBC", HoldOf({0, 2, 3}, 2, 3), "AABBCC 4"},
        HoldCase{"holdBetweenRunsKeepsAnUnheldLine", "AABCCD", HoldOf({0, 3}, 1, 2), "ABCD 1"},
        HoldCase{"earlierPassesAWholeRun", "AABCCC", MovedOf({4}, -1), "AACCCB 2"},
        HoldCase{"laterPassesAWholeRun", "AABCCC", MovedOf({0}, +1), "BAACCC 1"},
        HoldCase{"theFirstLineOfALaterRunMovesThatRun", "AABCCC", MovedOf({2}, +1), "AACCCB 5"},
        HoldCase{"earlierAtTheStartMovesNothing", "AAB", MovedOf({1}, -1), "unmoved"},
        HoldCase{"reverseOfOneRunReversesTheRuns", "AABCCC", ReversedOf({0}), "CCCBAA 4"},
        HoldCase{"reverseSwapsRunsOfOtherLengths", "AABCCCD", ReversedOf({0, 5}), "CCCBAAD 4"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace nightglow
