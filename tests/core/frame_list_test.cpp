#include "core/error.h"
#include "core/frame_list.h"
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

} // namespace
} // namespace nightglow
