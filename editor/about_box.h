#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace nightglow::editor {

// The About window: product name, credit, version, the program icon, "&ReadMe" and "OK".
// It is not modal; "OK" only hides it, and the window lives on until its owner frees it.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    static constexpr int kOuterWidth = 223;
    static constexpr int kOuterHeight = 116;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    void BitBtn1Click();
    void BitBtn2Click();
};

} // namespace nightglow::editor
