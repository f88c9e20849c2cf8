#pragma once

#include "compose/picture_import.h"
#include "editor/composed_frames.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace nightglow::editor {

class TForm1;

// How a picture is imported: fit, dithering, frame rate and where its frames go.
class ImportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ImportDialog(const QString& path, QWidget* parent = nullptr);

    QComboBox* Fit = nullptr;
    QCheckBox* Dither = nullptr;
    QSpinBox* Fps = nullptr;
    QComboBox* Where = nullptr;

    compose::ImportOptions Options() const;
    Placement Place() const;
};

// File > "Import…": asks for a picture, then how to import it.
void AskAndImport(TForm1& form);
// A picture dropped on the grid: asks how to import it.
void AskOptionsAndImport(TForm1& form, const QString& path);
// Reads the picture with a progress dialog that can stop it and puts its frames into the
// document as one step of undo. A picture that cannot be read raises Error with the reader's
// message; stopped or failed, the document stays as it was. True when frames were added.
bool ImportInto(TForm1& form, const QString& path, const compose::ImportOptions& options, Placement placement);

} // namespace nightglow::editor
