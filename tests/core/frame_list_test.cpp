#include "core/error.h"
#include "core/frame_list.h"
#include "core/span_table.h"
#include "tests/support/expect_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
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
// come through the change of width unchanged, whichever half first needs more.
TEST(SpanTable, keepsEverySpanThroughTheChangeToFullWidth)
{
    struct Case {
        const char* name;
        std::size_t reservedBuffer;
        Span widening;
    };
    const Case cases[] = {
        {"an offset past 255", 255, {256, 1}},
        {"a size past 255", 255, {1, 256}},
        {"a buffer reserved past 255", 256, {1, 1}},
    };
    std::mt19937 random(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpanTable<std::uint8_t> table;
        std::vector<Span> model;
        table.Reserve(4, c.reservedBuffer);
        for (int step = 0; step < 400; ++step) {
            const std::size_t range = step < 200 ? 128 : 100000;
            const Span span = step == 200 ? c.widening : Span{random() % range, random() % range};
            const std::size_t at = model.empty() ? 0 : random() % model.size();
            switch (model.empty() || step == 200 ? 0 : random() % 3) {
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
