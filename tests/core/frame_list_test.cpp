/*
 * Checks an indexed list of strings, the table of offset and size pairs, and the messages the list
 * sends to a listener. Long random runs apply each edit both to the class and to a plain vector
 * and compare the two; the seeds are fixed, so a failing step can be reached again. SwapRange
 * works by exchange: it puts lines in and leaves the removed ones in its argument, so a second
 * call undoes the first. A listener hears of a change after it is made and can read the new lines
 * from the list.
 */
#include "core/error.h"
#include "core/frame_list.h"
#include "core/span_table.h"
#include "tests/support/expect_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace nightglow {
namespace {

using Lines = std::vector<std::string>;

TEST(FrameList, addGivesThePositionAndCopiesTheString)
{
    FrameList list;
    std::string line = "AB";
    EXPECT_EQ(list.Add(line), 0);
    EXPECT_EQ(list.Add(""), 1);
    EXPECT_EQ(list.Add("AB"), 2);
    line[0] = 'X';
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Get(0), "AB");
    list.Put(1, "CD");
    list.Delete(0);
    EXPECT_EQ(list.Get(0), "CD");
    EXPECT_EQ(list.Get(1), "AB");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(FrameList, badPositionsRaiseTheIndexErrorAndChangeNothing)
{
    FrameList list;
    list.Add("A");
    list.Add("B");
    for (int position : {-1, 2, 100}) {
        SCOPED_TRACE(position);
        ExpectError([&] { list.Get(position); }, "List index out of bounds");
        ExpectError([&] { list.Put(position, "X"); }, "List index out of bounds");
        ExpectError([&] { list.Delete(position); }, "List index out of bounds");
        EXPECT_EQ(list.Count(), 2);
        EXPECT_EQ(list.Get(0), "A");
        EXPECT_EQ(list.Get(1), "B");
    }
    FrameList empty;
    ExpectError([&] { empty.Get(0); }, "List index out of bounds");
}

// The list against a plain vector of strings: lines handed out without copying, lines put
// back from the list itself, and the buffer's compaction must never change a byte.
TEST(FrameList, editsMatchAListOfSeparateStrings)
{
    std::mt19937 random(7);
    FrameList list;
    Lines model;
    auto someLine = [&] {
        return std::string(random() % 3 == 0 ? 0 : random() % 2000, static_cast<char>('A' + random() % 9));
    };
    for (int step = 0; step < 4000; ++step) {
        const int count = static_cast<int>(model.size());
        const int at = count > 0 ? static_cast<int>(random() % static_cast<unsigned>(count)) : 0;
        // An empty list can only be added to. Otherwise two of five draws add, one puts, one puts
        // and adds, and one deletes, so the list gains about two lines in five steps and keeps
        // growing.
        switch (count == 0 ? 0 : random() % 5) {
        case 0:
        case 1: {
            const std::string line = someLine();
            EXPECT_EQ(list.Add(line), count);
            model.push_back(line);
            break;
        }
        case 2: {
            const std::string line = someLine();
            list.Put(at, line);
            model[static_cast<std::size_t>(at)] = line;
            break;
        }
        case 3: // a line of the list itself, read while the list grows its buffer
            // The source of this Put and of the Add below may lie in the very buffer they change.
            // With an odd count the mirrored position can be the line itself: 5 lines and at = 2
            // give 5 - 1 - 2 = 2.
            list.Put(at, list.Get(count - 1 - at));
            model[static_cast<std::size_t>(at)] = model[static_cast<std::size_t>(count - 1 - at)];
            list.Add(list.Get(at));
            model.push_back(model[static_cast<std::size_t>(at)]);
            break;
        default:
            list.Delete(at);
            model.erase(model.begin() + at);
        }
        ASSERT_EQ(list.Count(), static_cast<int>(model.size())) << step;
    }
    for (int i = 0; i < list.Count(); ++i)
        ASSERT_EQ(list.Get(i), model[static_cast<std::size_t>(i)]) << i;
}

// With 8-bit halves the table widens after a few edits instead of after 4 GB: every span must
// come through the change of width unchanged, whichever half first needs more and whether the
// span that needs it is appended or replaces one.
TEST(SpanTable, keepsEverySpanThroughTheChangeToFullWidth)
{
    struct Case {
        const char* name;
        std::size_t reservedBuffer;
        Span widening;
        bool replacing = false;
    };
    const Case cases[] = {
        {"an offset past 255", 255, {256, 1}},
        {"a size past 255", 255, {1, 256}},
        {"a buffer reserved past 255", 256, {1, 1}},
        {"an offset past 255 put in place", 255, {256, 1}, true},
        {"a size past 255 put in place", 255, {1, 256}, true},
    };
    std::mt19937 random(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpanTable<std::uint8_t> table;
        std::vector<Span> model;
        // 255 still fits an 8-bit half, so the table stays narrow; 256 does not, and the table is
        // wide before the first edit.
        table.Reserve(4, c.reservedBuffer);
        for (int step = 0; step < 400; ++step) {
            // Up to step 199 both halves stay at 127 or less, so nothing but the reserve can widen
            // the table; afterwards they reach up to 99999 and need the full width.
            const std::size_t range = step < 200 ? 128 : 100000;
            const Span span = step == 200 ? c.widening : Span{random() % range, random() % range};
            // Random erasures may have left the table empty, and Set needs an existing entry. This
            // must come before at is drawn, so that at can find the new one.
            if (step == 200 && c.replacing && model.empty()) { // something to replace
                table.Append({0, 0});
                model.push_back({0, 0});
            }
            const std::size_t at = model.empty() ? 0 : random() % model.size();
            const int edit = step == 200 ? (c.replacing ? 1 : 0) : model.empty() ? 0 : static_cast<int>(random() % 3);
            switch (edit) {
            case 0:
                table.Append(span);
                model.push_back(span);
                break;
            case 1:
                table.Set(at, span);
                model[at] = span;
                break;
            default:
                table.Erase(at);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            }
            // Widening lasts: later edits may erase the span that caused it, yet the table stays
            // wide until Clear.
            ASSERT_EQ(table.Wide(), step >= 200 || c.reservedBuffer > 255) << step;
            ASSERT_EQ(table.Size(), model.size());
            for (std::size_t i = 0; i < model.size(); ++i) {
                ASSERT_EQ(table[i].offset, model[i].offset) << step;
                ASSERT_EQ(table[i].size, model[i].size) << step;
            }
        }
        table.Clear();
        EXPECT_EQ(table.Size(), 0u);
        EXPECT_FALSE(table.Wide());
    }
}

} // namespace
} // namespace nightglow

namespace nightglow {
namespace {

std::vector<std::string> LinesOf(const FrameList& list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.emplace_back(list.Get(i));
    return lines;
}

FrameList ListOf(const std::vector<std::string>& lines)
{
    FrameList list;
    for (const std::string& line : lines)
        list.Add(line);
    return list;
}

// Swapping the lines of in for count lines at position at must turn the start list into list and
// leave the removed lines in held. PrintTo makes googletest show the name instead of the raw bytes
// of the struct.
struct SwapCase {
    const char* name;
    int at, count;
    std::vector<std::string> in, list, held;
    friend void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }
};

class SwapRange : public testing::TestWithParam<SwapCase> {};

TEST_P(SwapRange, exchangesTheRangeForTheLinesAndBackAgain)
{
    const SwapCase& c = GetParam();
    const std::vector<std::string> start{"AB", "CD", "EF", ""};
    FrameList list = ListOf(start);
    FrameList lines = ListOf(c.in);
    const auto revision = list.Revision();
    list.SwapRange(c.at, c.count, lines);
    EXPECT_EQ(LinesOf(list), c.list);
    EXPECT_EQ(LinesOf(lines), c.held);
    EXPECT_NE(list.Revision(), revision);
    // The range now holds as many lines as were put in, so that number is the count here. After
    // removeTwo it is 0: nothing leaves, and CD and EF go back in at position 1.
    list.SwapRange(c.at, static_cast<int>(c.in.size()), lines);
    EXPECT_EQ(LinesOf(list), start);
    EXPECT_EQ(LinesOf(lines), c.in);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SwapRange,
    testing::Values(SwapCase{"insertInTheMiddle", 1, 0, {"X", "Y"}, {"AB", "X", "Y", "CD", "EF", ""}, {}},
                    SwapCase{"append", 4, 0, {"X"}, {"AB", "CD", "EF", "", "X"}, {}},
                    SwapCase{"removeTwo", 1, 2, {}, {"AB", ""}, {"CD", "EF"}},
                    SwapCase{"replaceOne", 3, 1, {"X"}, {"AB", "CD", "EF", "X"}, {""}},
                    SwapCase{"wholeList", 0, 4, {"X"}, {"X"}, {"AB", "CD", "EF", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameListEdits, badRangesAndOrdersRaiseTheIndexErrorAndChangeNothing)
{
    FrameList list = ListOf({"AB", "CD"});
    FrameList lines = ListOf({"X"});
    // A start of 3 lies past the end of a list of two, even with a count of 0. The other pairs try
    // a negative start, a range too long and a negative count.
    for (auto [at, count] : {std::pair{-1, 0}, {0, 3}, {3, 0}, {1, -1}})
        EXPECT_THROW(list.SwapRange(at, count, lines), Error);
    // An order must name each position once: these are too short, repeat 0, name 2 in a list of
    // two, and are too long.
    const std::vector<std::vector<int>> orders{{0}, {0, 0}, {0, 2}, {1, 0, 2}};
    for (const auto& order : orders)
        EXPECT_THROW(list.Permute(order), Error);
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"AB", "CD"}));
    EXPECT_EQ(LinesOf(lines), std::vector<std::string>{"X"});
}

TEST(FrameListEdits, permuteCopyTextAndInPlaceEdits)
{
    FrameList list = ListOf({"AB", "CD", "EF"});
    // order[k] is the old position of the line that goes to k, so 2, 0, 1 brings EF to the front.
    const std::vector<int> order{2, 0, 1};
    list.Permute(order);
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"EF", "AB", "CD"}));
    EXPECT_EQ(LinesOf(list.Copy(1, 2)), (std::vector<std::string>{"AB", "CD"}));
    list.ForEachLineInPlace([](std::span<char> line) { line[0] = 'X'; });
    EXPECT_EQ(list.Text(), "XF\r\nXB\r\nXD\r\n");
    FrameList read;
    // The explicit length keeps the NUL in the text. LF ends AB, the CR after it ends an empty
    // line because LF CR is not taken as one break, and reading stops at the NUL, so EF is
    // dropped.
    read.LoadFromText(std::string("AB\n\rCD\0EF", 9));
    EXPECT_EQ(LinesOf(read), (std::vector<std::string>{"AB", "", "CD"}));
}

// What a view of the list is told by each change, after it is made, read back from the list.
class Told : public FrameListListener {
public:
    explicit Told(const FrameList& list) : list_(list) {}
    void LinesInserted(int first, int count) override { Note("inserted", first, count); }
    void LinesRemoved(int first, int count) override { Note("removed", first, count); }
    void LinesChanged(int first, int count) override { Note("changed", first, count); }
    void LinesReset() override { Note("reset", 0, list_.Count()); }
    std::vector<std::string> Take() { return std::exchange(told_, {}); }

private:
    // Reads the lines back during the call, so a message sent before its change would show the old
    // text. Removed lines are gone by then, and only their numbers are noted. A swap of one line
    // for two gives "removed 1+1:" and then "inserted 1+2: P Q".
    void Note(const char* what, int first, int count)
    {
        std::string note = std::string(what) + " " + std::to_string(first) + "+" + std::to_string(count) + ":";
        if (std::string(what) != "removed")
            for (int i = first; i < first + count; ++i)
                note += " " + std::string(list_.Get(i));
        told_.push_back(note);
    }
    const FrameList& list_;
    std::vector<std::string> told_;
};

TEST(FrameListEdits, theListenerIsToldOfEveryChangeOnceItIsMade)
{
    FrameList list;
    Told told(list);
    list.SetListener(&told);
    FrameList two = ListOf({"P", "Q"});
    FrameList one = ListOf({"Z"});
    FrameList none;
    const std::vector<int> order{2, 0, 1};
    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> told;
    };
    // The steps run in this order on one list, each from the state the last one left: AB CD EF, AB
    // XY EF, EF AB XY, AB XY, AB P Q, Z P Q. SwapRange reports one change when the counts are
    // equal, a removal and an insertion when they differ, and nothing when both are 0.
    const Step steps[] = {
        {"add", [&] { list.Add("AB"), list.Add("CD"), list.Add("EF"); },
         {"inserted 0+1: AB", "inserted 1+1: CD", "inserted 2+1: EF"}},
        {"put", [&] { list.Put(1, "XY"); }, {"changed 1+1: XY"}},
        {"permute", [&] { list.Permute(order); }, {"changed 0+3: EF AB XY"}},
        {"delete", [&] { list.Delete(0); }, {"removed 0+1:"}},
        {"swap one for two", [&] { list.SwapRange(1, 1, two); }, {"removed 1+1:", "inserted 1+2: P Q"}},
        {"swap one for one", [&] { list.SwapRange(0, 1, one); }, {"changed 0+1: Z"}},
        {"swap none for none", [&] { list.SwapRange(3, 0, none); }, {}},
        {"in place", [&] { list.ForEachLineInPlace([](std::span<char> line) { line[0] = 'K'; }); },
         {"changed 0+3: K K K"}},
        {"copied", [&] { list.Copy(0, 2).Add("W"); }, {}}, // a copy has no listener
        {"load", [&] { list.LoadFromText("A\r\nB\r\n"); }, {"reset 0+2: A B"}},
        {"clear", [&] { list.Clear(); }, {"reset 0+0:"}},
        {"permute nothing", [&] { list.Permute({}); }, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(told.Take(), step.told);
    }
}

} // namespace
} // namespace nightglow
