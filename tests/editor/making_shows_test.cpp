#include "editor_fixture.h"

#include "core/frame_ops.h"

#include <QTest>

namespace nightglow::editor::testing {
namespace {

QPoint Centre(int column, int row)
{
    return {15 + kCellPitch * column, 15 + kCellPitch * row};
}

// The ten-frame "HI" scroll: red "HI" painted once, then Add and Shift Left nine times.
// Every click, drag and key is counted.
TEST_F(EditorTest, theTenFrameHiScrollTakesTwentySixClicksAndKeys)
{
    int actions = 0;
    auto drag = [&](QPoint from, QPoint to) {
        Drag({from, to});
        ++actions;
    };
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(form.get(), k, modifiers);
        ++actions;
    };
    Pick(37, 6); // red
    ++actions;
    drag(Centre(10, 5), Centre(10, 9)); // H
    drag(Centre(12, 5), Centre(12, 9));
    drag(Centre(11, 7), Centre(11, 7));
    drag(Centre(14, 5), Centre(16, 5)); // I
    drag(Centre(14, 9), Centre(16, 9));
    drag(Centre(15, 6), Centre(15, 8));
    PressSpace(form.get());
    ++actions;
    for (int i = 0; i < 9; ++i) {
        key(Qt::Key_Left, Qt::ControlModifier);
        PressSpace(form.get());
        ++actions;
    }
    EXPECT_EQ(actions, 26);

    std::string line = Filled('A');
    for (auto [column, row] : std::initializer_list<std::pair<int, int>>{
             {10, 5}, {10, 6}, {10, 7}, {10, 8}, {10, 9}, {12, 5}, {12, 6}, {12, 7}, {12, 8}, {12, 9},
             {11, 7}, {14, 5}, {15, 5}, {16, 5}, {14, 9}, {15, 9}, {16, 9}, {15, 6}, {15, 7}, {15, 8}})
        line[static_cast<std::size_t>(CellIndex(column, row))] = 'D';
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i) {
        expected.push_back(line);
        ShiftLine(line, Shift::Left);
    }
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(Label(), "10");
}

// A 40-frame scroll of a red 5 × 7 "GO" that starts at the right edge and leaves at the left,
// black coming in behind it: drawn with the Rectangle and Line tools, then Add and Scroll Left.
TEST_F(EditorTest, theFortyFrameGoScrollTakesEightySixClicksAndKeys)
{
    int actions = 0;
    auto drag = [&](QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
        Drag({from, to}, button);
        ++actions;
    };
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(form.get(), k, modifiers);
        ++actions;
    };
    Pick(37, 6); // red
    ++actions;
    key(Qt::Key_R);
    drag(Centre(30, 6), Centre(34, 12));                  // G's ring
    drag(Centre(36, 6), Centre(40, 12));                  // O
    key(Qt::Key_L);
    drag(Centre(34, 7), Centre(34, 8), Qt::RightButton); // G's opening, in black
    drag(Centre(32, 9), Centre(34, 9));                  // G's bar
    PressSpace(form.get());
    ++actions;
    for (int i = 0; i < 39; ++i) {
        key(Qt::Key_Left, Qt::AltModifier);
        PressSpace(form.get());
        ++actions;
    }
    EXPECT_EQ(actions, 86);

    std::string line = Filled('A');
    for (int row = 6; row <= 12; ++row)
        for (int column : {30, 36, 40})
            line[static_cast<std::size_t>(CellIndex(column, row))] = 'D';
    for (int column : {31, 32, 33, 34, 37, 38, 39})
        for (int row : {6, 12})
            line[static_cast<std::size_t>(CellIndex(column, row))] = 'D';
    for (int row : {9, 10, 11})
        line[static_cast<std::size_t>(CellIndex(34, row))] = 'D';
    for (int column : {32, 33})
        line[static_cast<std::size_t>(CellIndex(column, 9))] = 'D';
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        expected.push_back(line);
        ScrollLine(line, Shift::Left);
    }
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(Label(), "40");
}

} // namespace
} // namespace nightglow::editor::testing
