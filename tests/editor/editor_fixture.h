#pragma once

#include "core/frame_codec.h"
#include "core/grid.h"
#include "editor/main_window.h"
#include "platform/dialogs.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;

namespace nightglow::editor::testing {

// Answers the modal dialogs from a script and records what was shown and offered.
class ScriptedDialogs : public platform::Dialogs {
public:
    std::deque<std::optional<QString>> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    QStringList offeredToOpen;
    QStringList offeredToSave;
    QStringList errors;
    QStringList errorCaptions;
    QStringList informations;

    std::optional<QString> OpenFile(QWidget* parent, const QString& fileName) override;
    std::optional<QString> SaveFile(QWidget* parent, const QString& fileName) override;
    void ErrorBox(QWidget* parent, const QString& caption, const QString& text) override;
    void InformationBox(QWidget* parent, const QString& text) override;
    void OpenDocument(const QString& path) override;
};

// A shown and activated main window with the scripted dialogs installed.
class EditorTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    void Click(QAbstractButton* button);
    void Paint(int x, int y, Qt::MouseButton button = Qt::LeftButton);
    void Pick(int x, int y, Qt::MouseButton button = Qt::LeftButton);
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

    static std::string Filled(char letter) { return std::string(kGridCells, letter); }
    static int CellIndex(int column, int row) { return column * kGridRows + row; }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

} // namespace nightglow::editor::testing
