#pragma once

#include <QDialog>

#include <functional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vx {

// Asks for the title of a new show. The entered title is kept for the next use.
class TNewForm : public QDialog {
    Q_OBJECT
public:
    // F1: the program's help file.
    std::function<void()> OpenHelp;

    TNewForm(bool photoArchiveMode, QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // Confirms with a title, or says what is missing and stays open.
    void BitBtn1Click();

    // The message for a missing title, by language and product mode.
    static QString MissingTitleText(bool photoArchiveMode);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_photoArchiveMode;
};

} // namespace vx
