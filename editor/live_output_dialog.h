#pragma once

#include "live/live_settings.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace nightglow::live {
class FrameLights;
class LightsFeed;
} // namespace nightglow::live

namespace nightglow::editor {

// Tools > "Live Output…": where the lights are, how they are wired and how bright they shine,
// with the walking light to find the wiring by eye. OK is refused, in words, while the target
// or the layout cannot be sent to.
class LiveOutputDialog : public QDialog {
    Q_OBJECT
public:
    explicit LiveOutputDialog(const live::LiveSettings& settings, QWidget* parent = nullptr);
    ~LiveOutputDialog() override;

    QLineEdit* Target = nullptr;
    QComboBox* Protocol = nullptr;
    QSpinBox* MatrixWidth = nullptr;
    QSpinBox* MatrixHeight = nullptr;
    QComboBox* First = nullptr;
    QComboBox* Wired = nullptr;
    QCheckBox* Serpentine = nullptr;
    QComboBox* Rotate = nullptr;
    QCheckBox* Centred = nullptr;
    QSpinBox* OffsetColumn = nullptr;
    QSpinBox* OffsetRow = nullptr;
    QSpinBox* Brightness = nullptr;
    QDoubleSpinBox* Gamma = nullptr;
    QSpinBox* Timeout = nullptr;
    QPushButton* TestPattern = nullptr; // checkable: the walking light while down
    QLabel* Problem = nullptr;          // why OK or the test pattern was refused

    // The settings as the controls show them; the target has its protocol's scheme.
    live::LiveSettings Values() const;

    void accept() override;
    void done(int result) override; // ends the test pattern, whichever way the dialog closes

private:
    void ProtocolChosen(int index);
    void TargetEdited();
    void RunTestPattern(bool on);
    void Refuse(const QString& why);

    std::unique_ptr<live::FrameLights> patternLights_;
    std::unique_ptr<live::LightsFeed> pattern_;
    QTimer* patternTimer_ = nullptr;
    int patternStep_ = 0;
    int patternFeed_ = 0; // which feed a status belongs to
};

} // namespace nightglow::editor
