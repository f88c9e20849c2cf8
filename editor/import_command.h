#pragma once

#include "compose/picture_import.h"
#include "editor/composed_frames.h"

#include <QDialog>
#include <QString>

#include <chrono>
#include <string>

class QCheckBox;
class QComboBox;
class QEvent;
class QLabel;
class QSpinBox;

namespace nightglow::editor {

// How a picture is imported: fit, dithering, frame rate and where its frames go; the preview
// shows the first frame, laid over the current frame of `document` over the frames.
class ImportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ImportDialog(const QString& path, QWidget* parent = nullptr, const Document* document = nullptr);

    QComboBox* Fit = nullptr;
    QCheckBox* Dither = nullptr;
    QSpinBox* Fps = nullptr;
    QComboBox* Where = nullptr;
    QCheckBox* Repeat = nullptr;
    QLabel* Preview = nullptr; // the first frame as the choices make it

    compose::ImportOptions Options() const;
    Placing Place() const;

private:
    std::string path_;
};

// File > "Import…": asks for a picture, then how to import it.
void AskAndImport(Editing& editing);
// A picture dropped on the grid: asks how to import it.
void AskOptionsAndImport(Editing& editing, const QString& path);
// A picture file dragged over the grid image is taken; dropped, it asks how to import it and
// imports it, an error shown in the error box. True when the event was taken.
bool PictureDropEvent(Editing& editing, QEvent* event);
// Reads the picture with a progress dialog that can stop it and puts its frames into the
// document as one step of undo. A picture that cannot be read raises Error with the reader's
// message; stopped or failed, the document stays as it was. True when frames were added.
// The progress dialog shows once the import looks like taking longer than `showAfter`.
bool ImportInto(Editing& editing, const QString& path, const compose::ImportOptions& options, const Placing& placing,
                std::chrono::milliseconds showAfter = std::chrono::milliseconds(500));

} // namespace nightglow::editor
