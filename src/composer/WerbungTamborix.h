#pragma once

#include <QDialog>
#include <QList>

#include <functional>

class QCheckBox;
class QLabel;

namespace vx {

// The window for the maker's photo editor Tamborix, shown when the program
// closes until the user ticks "don't show again", which leaves an empty
// marker file (NoWer.ini in the data folder).
class TWerbungTamborix : public QDialog {
    Q_OBJECT
public:
    explicit TWerbungTamborix(QWidget* parent = nullptr);

    // Keeps the marker path and the language and shows the window modally.
    void ShowTip(const QString& markerPath, const QString& language);

    // The language's picture shown, the link and the check box's caption.
    void FormShow();
    // Writes the marker when the check box is ticked.
    void FormClose();

    // The picture of a language (drawn; it carries the language's words).
    static QPixmap LanguagePicture(const QString& language);

    QString MarkerPath;
    QString Language;
    QString Link; // the photo editor's page in the language
    // The link settings of a language; the program folder's settings unless replaced.
    std::function<QString(const QString& language)> linkForLanguage;
    // Opens the link; ShellOpenDocument unless replaced.
    std::function<bool(const QString&)> openDocument;
    // Shows the window modally; tests answer in its place.
    std::function<int(QDialog*)> ExecModal = [](QDialog* dialog) { return dialog->exec(); };
    // Fills the screen as the window is shown; tests keep a fixed size.
    bool FillScreen = true;

    QList<QLabel*> LanguagePictures; // German, English, Italian, Spanish, French
    QLabel* ProductPicture = nullptr;
    QCheckBox* CheckBox1 = nullptr;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vx
