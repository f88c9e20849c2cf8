#pragma once

#include "platform/dialogs.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace nightglow::saver {

// The configuration dialog: the scene file to play and the speed, stored with OK.
// It is the program's main window in configuration mode, not a modal dialog; QDialog gives
// it the default button (Enter) and the cancel key (Esc).
class TForm2 : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOuterWidth = 369;
    static constexpr int kOuterHeight = 177;

    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    void FormCreate();
    void TrackBar1Change();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

    // Esc and the default reject path end in Cancel.
    void reject() override;

    QLabel* Label2 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    platform::TFileDialog OpenDialog1{platform::FileDialogKind::Open};

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::string storedPath_; // the path's bytes as read, for OK when Edit1 is unchanged
};

// "Speed: " followed by the position in plain decimal digits.
QString SpeedLabelText(int position);

} // namespace nightglow::saver
