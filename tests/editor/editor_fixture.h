#pragma once

#include "core/frame_codec.h"
#include "core/grid.h"
#include "editor/main_window.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/store_fixture.h"
#include "tests/support/when_shown.h"

#include <QApplication>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;

namespace nightglow::editor::testing {

// A shown and activated main window with the scripted dialogs installed.
class EditorTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    void Click(QAbstractButton* button);
    void Paint(int x, int y, Qt::MouseButton button = Qt::LeftButton);
    void Pick(int x, int y, Qt::MouseButton button = Qt::LeftButton);
    // Press at the first point, move through the others with the button held, release at the last.
    void Drag(const std::vector<QPoint>& path, Qt::MouseButton button = Qt::LeftButton);
    void PressSpace(QWidget* target, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // The picture as the editor would encode it, without touching the window's carried colour.
    std::string Picture() const;
    std::vector<TColor> Pixels() const; // the whole grid canvas
    QString Label() const;
    std::vector<std::string> Lines() const;

    QString WriteScene(const QString& name, const std::vector<std::string>& lines);
    void OpenScene(const QString& path); // through the toolbar button and the scripted dialog
    // Five frames, all cells of frame k in the k-th of "BCDEF".
    std::vector<std::string> OpenFiveFrames();
    // Opens `name`, a scene whose frame k is filled with the k-th of `letters`; `filledScene`
    // keeps its lines.
    void OpenFilledScene(const QString& name, const std::string& letters);
    // The 1-based frame of `filledScene` the picture shows, 0 for none.
    int ShownFrame() const;

    static std::string Filled(char letter) { return std::string(kGridCells, letter); }
    static int CellIndex(int column, int row) { return column * kGridRows + row; }

    std::vector<std::string> filledScene;
    QTemporaryDir dir;
    std::optional<ScopedEnv> stateHome; // the test's own, for as long as it runs
    test_support::ScriptedDialogs dialogs;
    test_support::DialogsInstalled installed{dialogs};
    std::unique_ptr<TForm1> form;
};

using test_support::WhenShown;

} // namespace nightglow::editor::testing
