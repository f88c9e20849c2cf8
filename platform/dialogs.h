#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <utility>

class QDialog;
class QWidget;

namespace nightglow::platform {

// The seam behind every modal dialog and every program start. The programs use the
// Qt-backed implementation; tests install a scripted one with SetDialogs.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The full path chosen, or nullopt when cancelled. `fileName` is the path offered
    // (the one last chosen in that dialog).
    virtual std::optional<QString> OpenFile(QWidget* parent, const QString& fileName) = 0;
    virtual std::optional<QString> SaveFile(QWidget* parent, const QString& fileName) = 0;

    virtual void ErrorBox(QWidget* parent, const QString& caption, const QString& text) = 0;
    virtual void InformationBox(QWidget* parent, const QString& text) = 0;

    // A picture to import, of any kind Qt's image readers read; nullopt when cancelled.
    // `fileName` is the path offered (the one last chosen).
    virtual std::optional<QString> OpenPicture(QWidget* parent, const QString& fileName);

    // Opens a document with the desktop's default viewer; the result is not used.
    virtual void OpenDocument(const QString& path) = 0;

    // Two choices from one list ("From" and "To"), as positions in `choices`, each shown with
    // its swatch when `swatches` has one; nullopt when cancelled. Offered first and second are
    // preselected.
    virtual std::optional<std::pair<int, int>> ChooseTwo(QWidget* parent, const QString& title,
                                                         const QStringList& choices, const QList<QColor>& swatches,
                                                         int first, int second);
};

// The dialog ChooseTwo runs, made and not shown: boxes "From" and "To", wide enough for its
// whole title.
QDialog* MakeChooseTwoDialog(QWidget* parent, const QString& title, const QStringList& choices,
                             const QList<QColor>& swatches, int first, int second);

Dialogs& CurrentDialogs();
// Installs a replacement (not owned); nullptr restores the Qt-backed one.
void SetDialogs(Dialogs* dialogs);

// File names travel to the core as the bytes the file system holds. Their text, for the
// screen, shows bytes that are no valid text in the locale's encoding (old Latin-1 names)
// as replacement characters, so text cannot carry such a name back: keep the bytes.
std::string FileNameBytes(const QString& text);
QString FileNameText(const std::string& bytes);

enum class FileDialogKind { Open, Save };

// An open or save dialog component: one entry "Nightglow (*.ngq)", default suffix "ngq",
// no overwrite question, names that do not exist accepted. It remembers the path last
// chosen in it and offers it again.
class TFileDialog {
public:
    explicit TFileDialog(FileDialogKind kind) : kind_(kind) {}

    // True when confirmed; FileName then holds the full path.
    bool Execute(QWidget* parent);
    std::string FileNameBytes() const { return platform::FileNameBytes(FileName); }

    QString FileName;
    int confirmations = 0; // how often the dialog was confirmed

private:
    FileDialogKind kind_;
};

void ShowInformation(QWidget* parent, const QString& text);

} // namespace nightglow::platform
