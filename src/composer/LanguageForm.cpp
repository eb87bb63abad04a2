/*
 * Shows one of three splash pictures above a progress bar while the program starts. The
 * constructor makes all three labels hidden; each show event runs FormActivate, which picks one by
 * mode and language, or hides the form again when FSplashMode is not set. Start-up moves the bar
 * with advance.
 */
#include "composer/LanguageForm.h"

#include "common/Edition.h"
#include "common/Language.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QVBoxLayout>

namespace vx {

namespace {

QLabel* splashPicture(const QString& path, const QString& fallbackText, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    const QPixmap picture(path);
    if (!picture.isNull()) {
        // The picture is fitted into 440 x 130 without distortion: one of 880 x 130 becomes 440 x
        // 65.
        label->setPixmap(picture.scaled(440, 130, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        // Without the installed picture the product name stands in for it.
        QFont font = label->font();
        font.setPointSize(24);
        font.setBold(true);
        label->setFont(font);
        label->setText(fallbackText);
    }
    // Hidden until FormActivate chooses; otherwise all three pictures would stand below each other
    // in the layout.
    label->hide();
    return label;
}

} // namespace

TLanguageForm::TLanguageForm(bool photoArchiveMode, const QString& programFolder, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_photoArchiveMode(photoArchiveMode)
{
    setObjectName(QStringLiteral("LanguageForm"));
    setWindowTitle(QStringLiteral("Language"));
    FDataSubfolder = QStringLiteral("ORBANIX/") + DataSubfolderName(photoArchiveMode);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    SplashPic
        = splashPicture(programFolder + QStringLiteral("splash_GR.jpg"), QStringLiteral("Vilmorix"), this);
    SplashPicEN
        = splashPicture(programFolder + QStringLiteral("splash_EN.jpg"), QStringLiteral("Brindelix"), this);
    FotoImg
        = splashPicture(programFolder + QStringLiteral("splash_foto.jpg"), QStringLiteral("Kestrovix"), this);
    layout->addWidget(SplashPic, 1);
    layout->addWidget(SplashPicEN, 1);
    layout->addWidget(FotoImg, 1);
    QProgressBar1 = new QProgressBar(this);
    QProgressBar1->setObjectName(QStringLiteral("QProgressBar1"));
    QProgressBar1->setRange(0, kProgressMaximum);
    QProgressBar1->setValue(0);
    QProgressBar1->setTextVisible(false);
    QProgressBar1->setFixedHeight(14);
    QProgressBar1->hide();
    layout->addWidget(QProgressBar1);
}

void TLanguageForm::advance(int steps, bool repaint)
{
    // QProgressBar ignores a value beyond its range: at 26 of 28, five more steps leave it at 26.
    QProgressBar1->setValue(QProgressBar1->value() + steps);
    if (repaint) {
        // repaint() draws at once, so the bar moves even while start-up work keeps the event loop
        // from running.
        QProgressBar1->repaint();
    }
}

void TLanguageForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    raise();
    FormActivate();
}

void TLanguageForm::FormActivate()
{
    // FSplashMode must therefore be set before show(); setting it later has no effect until the
    // next show event.
    if (!FSplashMode) {
        hide();
        return;
    }
    QProgressBar1->show();
    if (m_photoArchiveMode) {
        SplashPic->hide();
        SplashPicEN->hide();
        FotoImg->show();
    } else {
        FotoImg->hide();
        // The language is read at this moment, not in the constructor, and any language but German
        // gets the second picture.
        SplashPic->setVisible(IsGerman());
        SplashPicEN->setVisible(!IsGerman());
    }
}

void TLanguageForm::closeEvent(QCloseEvent* event)
{
    // The splash refuses every close request; start-up hides it.
    event->ignore();
}

} // namespace vx
