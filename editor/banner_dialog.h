#pragma once

#include "compose/banner.h"
#include "editor/composed_frames.h"

#include <QDialog>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimer;

namespace nightglow::editor {

// Tools > "Text Banner…": the text and how it shows, with a small live preview of the
// frames it makes, drawn with the core's decode; over the frames of `document`, laid over them.
class BannerDialog : public QDialog {
    Q_OBJECT
public:
    explicit BannerDialog(QWidget* parent = nullptr, const Document* document = nullptr);
    ~BannerDialog() override;

    QLineEdit* Text = nullptr;
    QComboBox* Font = nullptr;
    QComboBox* Colour = nullptr;
    QComboBox* Background = nullptr;
    QComboBox* Motion = nullptr;
    QSpinBox* Hold = nullptr; // frames per step
    QComboBox* Where = nullptr;
    QCheckBox* Repeat = nullptr;
    QLabel* Preview = nullptr;
    QLabel* Count = nullptr; // "95 frames", or why there are none
    QDialogButtonBox* Buttons = nullptr;

    // The frames for the choices made: empty when there is no text, the font cannot be read or
    // the banner would be too long. Made when asked for: the preview makes only the one it shows.
    std::vector<std::string> Frames() const;
    int FrameCount() const; // as many as Frames() would make, without making them
    Placing Place() const;

private:
    void Remake();
    void ShowPreview();

    const Document* document_;
    std::map<std::string, std::unique_ptr<compose::BitmapFont>> fonts_; // read once each
    std::optional<compose::Banner> banner_;
    int previewFrame_ = 0;
    QTimer* timer_ = nullptr;
};

// Shows the dialog; OK puts its frames into the document as one step of undo.
void RunTextBanner(Editing& editing);

} // namespace nightglow::editor
