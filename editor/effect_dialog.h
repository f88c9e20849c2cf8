#pragma once

#include "core/effects.h"
#include "editor/composed_frames.h"

#include <QDialog>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimer;

namespace nightglow::editor {

// Tools > "Effect…": a generated show, its options and a preview that plays it as it makes it,
// one frame a tick: nothing is made beyond what the preview shows until OK. Over the frames of
// `document`, the preview lays it over them.
class EffectDialog : public QDialog {
    Q_OBJECT
public:
    explicit EffectDialog(QWidget* parent = nullptr, const Document* document = nullptr);
    ~EffectDialog() override;

    QComboBox* Kind = nullptr; // the effect
    QLabel* About = nullptr; // what the effect shows and what its lamps are
    QSpinBox* FrameCount = nullptr;
    QSpinBox* Seed = nullptr;
    QLineEdit* Lamps = nullptr; // lamp names or letters, by commas; empty for the effect's own
    QDoubleSpinBox* Speed = nullptr;
    QCheckBox* Dither = nullptr;
    QComboBox* Where = nullptr;
    QCheckBox* Repeat = nullptr;
    QLabel* Preview = nullptr;
    QLabel* Count = nullptr; // the frame the preview shows, of how many, or why there are none
    QDialogButtonBox* Buttons = nullptr;

    std::string EffectName() const;
    // The options chosen; nothing while the lamps cannot be read or the effect refuses them.
    std::optional<EffectOptions> Options() const;
    Placing Place() const;

private:
    void ChooseEffect();
    void Remake();
    void ShowPreview();

    const Document* document_;
    std::optional<EffectOptions> options_;
    std::unique_ptr<Effect> running_;            // the preview's, at frame previewFrame_ + 1
    std::string line_;                           // the frame the preview shows
    int previewFrame_ = 0;
    QTimer* timer_ = nullptr;
};

// Shows the dialog; OK makes its frames and puts them into the document as one step of undo.
void RunEffect(Editing& editing);

// Makes the frames with a progress dialog that can stop it (it shows once the making looks like
// taking longer than `showAfter`) and puts them into the document as one step of undo named
// "Effect". Stopped, or refused for want of room before any frame is made, the document stays
// as it was. True when frames were added.
bool MakeEffectInto(Editing& editing, const std::string& name, const EffectOptions& options, const Placing& placing,
                    std::chrono::milliseconds showAfter = std::chrono::milliseconds(500));

} // namespace nightglow::editor
