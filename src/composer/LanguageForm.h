#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace vx {

// The start-up splash: a picture and a progress bar while the forms are made.
// It cannot be closed by the user; start-up hides it when it is done.
class TLanguageForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kProgressMaximum = 28;

    TLanguageForm(bool photoArchiveMode, const QString& programFolder, QWidget* parent = nullptr);

    // Set before showing; with it the form shows its splash, without it the
    // form hides itself when activated.
    bool FSplashMode = false;
    // "ORBANIX/Vilmorix/" or "ORBANIX/Kestrovian/", below the application data.
    QString FDataSubfolder;

    QProgressBar* QProgressBar1 = nullptr;
    QLabel* SplashPic = nullptr;
    QLabel* SplashPicEN = nullptr;
    QLabel* FotoImg = nullptr;

    void advance(int steps, bool repaint = true);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormActivate();

    bool m_photoArchiveMode;
};

} // namespace vx
