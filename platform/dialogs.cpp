/*
 * Provides the modal dialogs, and the opening of documents, through a replaceable Dialogs object.
 * CurrentDialogs hands out the installed replacement or else one shared Qt-backed object, and
 * TFileDialog and ShowInformation go through it on each call. Dialogs that ask for something
 * return an empty optional on cancel, so callers keep their earlier value. The dialog with two
 * choices is built by a separate function, and the code that runs it finds its boxes again by
 * object name.
 */
#include "platform/dialogs.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QImageReader>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QUrl>

#include <memory>

namespace nightglow::platform {

namespace {

const QString kSceneFilter = QStringLiteral("Nightglow (*.ngq)");
// Written without a dot: Qt adds the dot itself, turning a typed "scene" into "scene.ngq".
const QString kSceneSuffix = QStringLiteral("ngq");

// Qt's own dialog, not the desktop's: only it applies the default suffix and takes names
// that do not exist in the open dialog the same way everywhere.
std::optional<QString> RunFileDialog(QWidget* parent, const QString& fileName, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Choosing an existing file to save to returns its path without a question, so a caller that
    // wants one must ask it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(kSceneFilter);
    dialog.setDefaultSuffix(kSceneSuffix);
    if (!fileName.isEmpty()) {
        // The offered path is split into folder and name; a relative one is resolved against the
        // current directory.
        dialog.setDirectory(QFileInfo(fileName).absolutePath());
        dialog.selectFile(QFileInfo(fileName).fileName());
    }
    // An accepted dialog without a selection counts as cancelled, which also keeps constFirst from
    // reading an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

class QtDialogs final : public Dialogs {
public:
    std::optional<QString> OpenPicture(QWidget* parent, const QString& fileName) override
    {
        // Each format Qt can read becomes a pattern, such as "png" to "*.png"; joined with spaces
        // they form a single filter entry. The list follows the image plugins installed.
        QStringList patterns;
        for (const QByteArray& suffix : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(suffix);
        QFileDialog dialog(parent, QStringLiteral("Import"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Unlike the scene dialogs, this one accepts only a file that exists.
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(
            {QStringLiteral("Pictures (%1)").arg(patterns.join(QLatin1Char(' '))), QStringLiteral("All files (*)")});
        if (!fileName.isEmpty()) {
            dialog.setDirectory(QFileInfo(fileName).absolutePath());
            dialog.selectFile(QFileInfo(fileName).fileName());
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    std::optional<QString> OpenFile(QWidget* parent, const QString& fileName) override
    {
        return RunFileDialog(parent, fileName, QFileDialog::AcceptOpen);
    }

    std::optional<QString> SaveFile(QWidget* parent, const QString& fileName) override
    {
        return RunFileDialog(parent, fileName, QFileDialog::AcceptSave);
    }

    void ErrorBox(QWidget* parent, const QString& caption, const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
        box.exec();
    }

    void InformationBox(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok, parent);
        box.exec();
    }

    void OpenDocument(const QString& path) override
    {
        // The desktop's viewer, started without a shell; whether it starts is not reported.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    }

    std::optional<std::pair<int, int>> ChooseTwo(QWidget* parent, const QString& title, const QStringList& choices,
                                                 const QList<QColor>& swatches, int first, int second) override
    {
        // Owned here although it may have a parent: otherwise each call would leave a hidden
        // dialog behind until the parent is destroyed. Deleting it first is fine, as a QObject
        // removes itself from its parent.
        const std::unique_ptr<QDialog> dialog(MakeChooseTwoDialog(parent, title, choices, swatches, first, second));
        if (dialog->exec() != QDialog::Accepted)
            return std::nullopt;
        // These names must match those given in MakeChooseTwoDialog; findChild returns null for an
        // unknown name, and the result is used unchecked. With an empty list of choices the
        // positions are -1.
        return std::pair{dialog->findChild<QComboBox*>(QStringLiteral("From"))->currentIndex(),
                         dialog->findChild<QComboBox*>(QStringLiteral("To"))->currentIndex()};
    }
};

Dialogs* g_replacement = nullptr;

} // namespace

// An implementation that does not override this behaves as if the user had cancelled; the same
// holds for ChooseTwo.
std::optional<QString> Dialogs::OpenPicture(QWidget*, const QString&)
{
    return std::nullopt;
}

std::optional<std::pair<int, int>> Dialogs::ChooseTwo(QWidget*, const QString&, const QStringList&,
                                                      const QList<QColor>&, int, int)
{
    return std::nullopt;
}

QDialog* MakeChooseTwoDialog(QWidget* parent, const QString& title, const QStringList& choices,
                             const QList<QColor>& swatches, int first, int second)
{
    // The dialog belongs to the parent if there is one; without a parent the caller must delete
    // it. The boxes, the form and the buttons are its children and go with it.
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    auto* form = new QFormLayout(dialog);
    const auto choiceBox = [&](const char* name, int chosen) {
        auto* box = new QComboBox(dialog);
        box->setObjectName(QLatin1String(name));
        for (qsizetype i = 0; i < choices.size(); ++i) {
            // A new pixmap has undefined contents, so it is used only where a swatch colour fills
            // it.
            QPixmap swatch(box->iconSize());
            if (i < swatches.size()) {
                swatch.fill(swatches[i]);
                // The painter ends with this block, before the pixmap is copied into an icon.
                QPainter outline(&swatch);
                outline.setPen(Qt::gray);
                // drawRect with a one-pixel pen reaches one pixel past the given size: for a 16 ×
                // 16 swatch the unadjusted outline would put its right and bottom edges at 16,
                // outside the pixels 0 to 15.
                outline.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
            }
            // Choices beyond the end of the swatch list appear as text without an icon.
            box->addItem(i < swatches.size() ? QIcon(swatch) : QIcon(), choices[i]);
        }
        box->setCurrentIndex(chosen);
        return box;
    };
    form->addRow(QStringLiteral("&From:"), choiceBox("From", first));
    form->addRow(QStringLiteral("&To:"), choiceBox("To", second));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    form->addRow(buttons);
    // A narrow dialog has its title cut short: room for the title and the title bar's buttons.
    constexpr int kTitleBarButtons = 120;
    // A title 200 pixels wide gives a minimum width of 320. The dialog's own font stands in for
    // that of the title bar, so this is an estimate.
    dialog->setMinimumWidth(dialog->fontMetrics().horizontalAdvance(title) + kTitleBarButtons);
    return dialog;
}

Dialogs& CurrentDialogs()
{
    static QtDialogs real;
    // Looked up on each call, so a replacement takes effect from the next call; a reference
    // obtained earlier still leads to the previous object. A replacement must outlive its
    // installation.
    return g_replacement ? *g_replacement : real;
}

void SetDialogs(Dialogs* dialogs)
{
    g_replacement = dialogs;
}

std::string FileNameBytes(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

QString FileNameText(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

bool TFileDialog::Execute(QWidget* parent)
{
    Dialogs& dialogs = CurrentDialogs();
    const auto chosen =
        kind_ == FileDialogKind::Open ? dialogs.OpenFile(parent, FileName) : dialogs.SaveFile(parent, FileName);
    // On cancel FileName and the count stay as they were, and the same path is offered next time.
    if (!chosen)
        return false;
    FileName = *chosen;
    ++confirmations;
    return true;
}

void ShowInformation(QWidget* parent, const QString& text)
{
    CurrentDialogs().InformationBox(parent, text);
}

} // namespace nightglow::platform
