/*
 * Turns a picture file, chosen in a file dialog or dropped on the grid, into frames of the
 * document. Both ways meet in AskOptionsAndImport, which runs the modal ImportDialog and hands its
 * Options and Place to ImportInto. The dialog keeps its choices in the controls themselves, and
 * the getters read them afresh for the preview and again after OK. ImportInto touches the document
 * last, once the whole picture has been read.
 */
#include "editor/import_command.h"

#include "core/looks.h"
#include "editor/dialog_settings.h"
#include "platform/canvas_image.h"
#include "platform/dialogs.h"
#include "platform/guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QMimeData>
#include <QProgressDialog>
#include <QSpinBox>

namespace nightglow::editor {

namespace {

constexpr char kImportChoices[] = "Import";

} // namespace

ImportDialog::ImportDialog(const QString& path, QWidget* parent, const Document* document)
    : QDialog(parent), path_(platform::FileNameBytes(path))
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(QStringLiteral("Import %1").arg(QFileInfo(path).fileName()));
    const compose::ImportOptions defaults;
    auto* form = new QFormLayout(this);

    Fit = new QComboBox(this);
    Fit->setObjectName(QStringLiteral("ImportFit"));
    Fit->addItem(QStringLiteral("Fit, with black bars"), static_cast<int>(PictureFit::fit));
    Fit->addItem(QStringLiteral("Fill, cropped"), static_cast<int>(PictureFit::fill));
    Fit->addItem(QStringLiteral("Stretch"), static_cast<int>(PictureFit::stretch));
    form->addRow(QStringLiteral("&Picture:"), Fit);

    Dither = new QCheckBox(QStringLiteral("&Dither between neighbouring lamps"), this);
    Dither->setObjectName(QStringLiteral("ImportDither"));
    Dither->setChecked(defaults.dither);
    form->addRow(Dither);

    Fps = new QSpinBox(this);
    Fps->setObjectName(QStringLiteral("ImportFps"));
    Fps->setRange(compose::kMinFps, compose::kMaxFps);
    Fps->setValue(defaults.fps);
    Fps->setSuffix(QStringLiteral(" frames a second"));
    form->addRow(QStringLiteral("&Animation:"), Fps);

    Where = MakePlacementBox(this);
    form->addRow(QStringLiteral("Frames &go:"), Where);
    Repeat = MakeRepeatBox(this, *Where);
    form->addRow(Repeat);

    Preview = new QLabel(this);
    Preview->setObjectName(QStringLiteral("ImportPreview"));
    Preview->setFixedSize(256, 130);
    form->addRow(Preview);
    // Reads the picture again on every run, with the choices of the moment. Without a document the
    // bare picture shows. A QLabel holds either a text or a pixmap, so each branch replaces what
    // the last one left. The document is held as a plain pointer and must outlive the dialog.
    const auto preview = [this, document] {
        const std::optional<std::string> first = compose::ImportFirstPicture(path_, Options());
        if (first && document)
            Preview->setPixmap(FramePreview(PlacedFrame(*document, Place(), 1, 0, *first), Preview->size()));
        else if (first)
            Preview->setPixmap(FramePreview(*first, Preview->size()));
        else
            Preview->setText(QStringLiteral("No preview: the picture cannot be read."));
    };
    connect(Fit, &QComboBox::currentIndexChanged, this, preview);
    connect(Dither, &QCheckBox::toggled, this, preview);
    connect(Where, &QComboBox::currentIndexChanged, this, preview);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Needs the controls above to exist. The call below draws the first preview even when no
    // restored choice sets off a signal.
    RestoreChoices(*this, kImportChoices);
    preview();
}

compose::ImportOptions ImportDialog::Options() const
{
    // The fit comes from the item's data, not its row: Stretch yields PictureFit::stretch wherever
    // it stands in the list.
    return {
        .fit = static_cast<PictureFit>(Fit->currentData().toInt()), .dither = Dither->isChecked(), .fps = Fps->value()};
}

Placing ImportDialog::Place() const
{
    return PlacingOf(*Where, *Repeat);
}

void AskAndImport(Editing& editing)
{
    static QString lastPath; // offered again, as the scene dialogs do
    const std::optional<QString> path = platform::CurrentDialogs().OpenPicture(editing.window, lastPath);
    if (!path)
        return;
    // Set before the options are asked, so a picture whose import is then cancelled is still
    // offered next time.
    lastPath = *path;
    AskOptionsAndImport(editing, *path);
}

void AskOptionsAndImport(Editing& editing, const QString& path)
{
    ImportDialog dialog(path, editing.window, &editing.document);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Reached after OK alone; a cancelled dialog leaves the kept choices as they were.
    KeepChoices(dialog, kImportChoices);
    ImportInto(editing, path, dialog.Options(), dialog.Place());
}

bool PictureDropEvent(Editing& editing, QEvent* event)
{
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(event);
        // The first URL decides: of three files dropped together the first is imported, and a web
        // address in front refuses the drag even when a local file follows.
        if (drag->mimeData()->hasUrls() && drag->mimeData()->urls().constFirst().isLocalFile()) {
            drag->acceptProposedAction();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    if (!drop->mimeData()->hasUrls() || !drop->mimeData()->urls().constFirst().isLocalFile())
        return false;
    drop->acceptProposedAction();
    // Copied out before the modal dialog runs its own event loop, since the mime data belongs to
    // the drag. The event counts as taken even when the import is then cancelled.
    const QString path = drop->mimeData()->urls().constFirst().toLocalFile();
    platform::Guard(editing.window, [&] { AskOptionsAndImport(editing, path); });
    return true;
}

bool ImportInto(Editing& editing, const QString& path, const compose::ImportOptions& options, const Placing& placing,
                std::chrono::milliseconds showAfter)
{
    // The range 0 to 0 shows a busy bar until the reader reports a total.
    QProgressDialog progress(QStringLiteral("Importing %1…").arg(QFileInfo(path).fileName()), QStringLiteral("Cancel"),
                             0, 0, editing.window);
    progress.setObjectName(QStringLiteral("ImportProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(static_cast<int>(showAfter.count()));
    const auto frames =
        compose::ImportPicture(platform::FileNameBytes(path), options, [&progress](int done, int total) {
            if (total > 0 && progress.maximum() != total)
                progress.setMaximum(total);
            // Has to come before wasCanceled is read, because setValue on a modal progress dialog
            // also handles the waiting click on Cancel. The value stays in range: 12 of 10 gives
            // 10.
            progress.setValue(total > 0 ? std::min(done, total) : 0); // lets the dialog show and be cancelled
            return !progress.wasCanceled();
        });
    // Takes the dialog down before the frames go in; when ImportPicture raises, the dialog's
    // destructor does it instead.
    progress.reset();
    if (!frames)
        return false;
    AddComposedFrames(editing, *frames, placing, QStringLiteral("Import"));
    return true;
}

} // namespace nightglow::editor
