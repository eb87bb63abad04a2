/*
 * Builds the dialog and lets the user pair one effect mask with one picture file, handing the
 * choice back as two paths. The constructor makes the widgets; the public F fields must be filled
 * before FormShow() runs, since that sets the texts, lists the thumbnails and selects the first
 * mask. From then on clicks drive it: a thumbnail goes to selectMask(), the open button to
 * openPicture(), and plus and minus change the scale and call showPicture(). Mask and picture are
 * chosen independently, and OK waits for the picture alone.
 */
#include "editor/PicInPicRGBALoaderForm.h"
#include "editor/EditorTexts.h"

#include "common/FileError.h"
#include "common/LanguageLiterals.h"
#include "imaging/PictureFile.h"
#include "platform/Prompter.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>

namespace vx {

namespace {

using L = LanguageLiterals;
using editorwords::kCancel;

// Designated initialisers must keep the order in which LanguageLiterals declares its members, so a
// new text has to list the languages in this same order.
const L kHeading { .german = "Weiteres Bild mit Effekt",
    .english = "Further Picture with effect",
    .italian = "Altra immagine con effetto",
    .spanish = "Otra imagen con efecto",
    .french = "Autre image avec effet" };
const L kOpen { .german = "Bild öffnen",
    .english = "Open Picture",
    .italian = "Apri immagine",
    .spanish = "Abrir imagen",
    .french = "Ouvrir une image" };
const L kDownload { .german = "Download mehr Effekte",
    .english = "Download more effects",
    .italian = "Scarica altri effetti",
    .spanish = "Descargar más efectos",
    .french = "Télécharger d'autres effets" };
const L kUnreadable { .german = "Das Bild kann nicht gelesen werden:",
    .english = "The picture cannot be read:",
    .italian = "Impossibile leggere l'immagine:",
    .spanish = "No se puede leer la imagen:",
    .french = "L'image ne peut pas être lue :" };

// The mask a thumbnail stands for.
QString maskOfThumb(QString thumb)
{
    // "masks/star-thumb.jpg" becomes "masks/star.jpg". The pattern is tied to the end of the name
    // and ignores case, as the directory filter in FormShow() does; a name without that ending
    // comes back unchanged.
    return thumb.replace(
        QRegularExpression(QStringLiteral("-thumb\\.jpg$"), QRegularExpression::CaseInsensitiveOption),
        QStringLiteral(".jpg"));
}

} // namespace

TPicInPicRGBALoaderForm::TPicInPicRGBALoaderForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PicInPicRGBALoaderForm"));
    auto* outer = new QVBoxLayout(this);
    HeadingLabel = new QLabel(this);
    QFont heading = HeadingLabel->font();
    heading.setBold(true);
    heading.setPointSize(heading.pointSize() + 2);
    HeadingLabel->setFont(heading);
    outer->addWidget(HeadingLabel);
    auto* middle = new QHBoxLayout;
    outer->addLayout(middle, 1);
    MaskScrollBox = new QScrollArea(this);
    MaskScrollBox->setObjectName(QStringLiteral("MaskScrollBox"));
    MaskScrollBox->setFixedWidth(300);
    MaskScrollBox->setMinimumHeight(300);
    MaskScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    middle->addWidget(MaskScrollBox);
    MaskPreview = new QLabel(this);
    MaskPreview->setObjectName(QStringLiteral("MaskPreview"));
    MaskPreview->setMinimumSize(150, 150);
    MaskPreview->setAlignment(Qt::AlignCenter);
    middle->addWidget(MaskPreview);
    auto* pictureColumn = new QVBoxLayout;
    middle->addLayout(pictureColumn, 1);
    auto* pictureScroll = new QScrollArea(this);
    PicturePreview = new QLabel;
    PicturePreview->setObjectName(QStringLiteral("PicturePreview"));
    PicturePreview->setAlignment(Qt::AlignCenter);
    pictureScroll->setWidget(PicturePreview);
    // Lets the scroll area resize the label whenever a new pixmap changes its size hint; otherwise
    // an enlarged picture would stay cut to the old label size.
    pictureScroll->setWidgetResizable(true);
    pictureScroll->setMinimumSize(260, 260);
    pictureColumn->addWidget(pictureScroll, 1);
    auto* pictureButtons = new QHBoxLayout;
    OpenBitBtn = new QPushButton(this);
    OpenBitBtn->setObjectName(QStringLiteral("OpenBitBtn"));
    EnlargeBitBtn = new QPushButton(QStringLiteral("+"), this);
    EnlargeBitBtn->setObjectName(QStringLiteral("EnlargeBitBtn"));
    ReduceBitBtn = new QPushButton(QStringLiteral("-"), this);
    ReduceBitBtn->setObjectName(QStringLiteral("ReduceBitBtn"));
    pictureButtons->addWidget(OpenBitBtn);
    pictureButtons->addWidget(EnlargeBitBtn);
    pictureButtons->addWidget(ReduceBitBtn);
    pictureColumn->addLayout(pictureButtons);
    auto* buttons = new QHBoxLayout;
    DownloadBitBtn = new QPushButton(this);
    DownloadBitBtn->setObjectName(QStringLiteral("DownloadBitBtn"));
    buttons->addWidget(DownloadBitBtn);
    buttons->addStretch(1);
    OkBitBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
    // openPicture() enables it after the first successful read, and it stays enabled even if a
    // later read fails, because the earlier picture is kept.
    OkBitBtn->setEnabled(false);
    CancelBitBtn = new QPushButton(this);
    CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
    buttons->addWidget(OkBitBtn);
    buttons->addWidget(CancelBitBtn);
    outer->addLayout(buttons);

    connect(OpenBitBtn, &QPushButton::clicked, this, &TPicInPicRGBALoaderForm::openPicture);
    connect(EnlargeBitBtn, &QPushButton::clicked, this, [this] {
        // Two clicks take the scale from 0.24 to 0.36 and 0.54, and the reduce button divides by
        // the same factor to step back. Before a picture is open the scale still changes, but
        // showPicture() draws nothing.
        m_pictureScale *= 1.5;
        showPicture();
    });
    connect(ReduceBitBtn, &QPushButton::clicked, this, [this] {
        m_pictureScale /= 1.5;
        showPicture();
    });
    connect(DownloadBitBtn, &QPushButton::clicked, this, [this] {
        QDesktopServices::openUrl(QUrl(FEffectsPage));
        // Leaving for the download page drops the choice, so picturePath() is empty afterwards.
        // The Cancel button leaves it as it was, and there the dialog result has to tell.
        m_picture.clear();
        reject();
    });
    connect(OkBitBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TPicInPicRGBALoaderForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events come again at each later showing; the flag keeps the list, the chosen mask and
    // the texts from being rebuilt. A caller that ran FormShow() itself beforehand has set the
    // flag too.
    if (!m_shown) {
        FormShow();
    }
}

void TPicInPicRGBALoaderForm::FormShow()
{
    m_shown = true;
    const auto t = [this](const L& literals) { return pickByLanguage(FLanguageId, literals); };
    setWindowTitle(t(kHeading));
    HeadingLabel->setText(t(kHeading));
    OpenBitBtn->setText(t(kOpen));
    DownloadBitBtn->setText(t(kDownload));
    DownloadBitBtn->setVisible(FEffectsPage.startsWith(QStringLiteral("https://")));
    CancelBitBtn->setText(t(kCancel));

    // The parts are joined as they are, so FProgramFolder has to end with a separator.
    const QString folder = FProgramFolder + QStringLiteral("masks/");
    m_thumbs.clear();
    for (const QString& name :
        QDir(folder).entryList({ QStringLiteral("*-thumb.jpg") }, QDir::Files, QDir::Name)) {
        m_thumbs << folder + name;
    }
    if (m_thumbs.isEmpty()) {
        // The dialog goes on after this message with an empty list, and no mask is preselected.
        Prompter::current().showMessage(
            QStringLiteral("ERROR: Es wurden bei der Installation nicht alles mitgeliefert! Path: ")
            + folder);
    }
    auto* list = new QWidget;
    // Three thumbnails to a row, with the row count rounded up: 7 masks give (7 + 2) / 3 = 3 rows
    // and a height of 14 + 270 = 284. The size is fixed because the frames are placed by hand,
    // without a layout that could report it.
    list->setFixedSize(280, 14 + 90 * int((m_thumbs.size() + 2) / 3));
    for (int i = 0; i < m_thumbs.size(); ++i) {
        auto* frame = new QFrame(list);
        frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
        // Entry 4 is in column 1 of row 1, at (99, 104). The last column ends at 189 + 88 = 277,
        // just inside the list's width of 280.
        frame->setGeometry(9 + 90 * (i % 3), 14 + 90 * (i / 3), 88, 88);
        auto* image = new QToolButton(frame);
        image->setObjectName(QStringLiteral("IMAGE_%1").arg(i + 1));
        image->setGeometry(5, 5, 78, 78);
        image->setAutoRaise(true);
        image->setIconSize(QSize(76, 76));
        try {
            // A thumbnail that cannot be read leaves its button without an icon but still
            // clickable, so the button numbers stay in step with m_thumbs.
            image->setIcon(QIcon(QPixmap::fromImage(loadPicture(m_thumbs[i]).scaled(76, 76))));
        } catch (const FileError&) {
        }
        connect(image, &QToolButton::clicked, this, [this, i] { selectMask(i); });
    }
    // The scroll area takes ownership of the list and deletes the one it held before, so calling
    // FormShow() again replaces the old buttons.
    MaskScrollBox->setWidget(list);
    MaskScrollBox->verticalScrollBar()->setSingleStep(90);
    if (!m_thumbs.isEmpty()) {
        selectMask(0);
    }
}

void TPicInPicRGBALoaderForm::selectMask(int index)
{
    if (index < 0 || index >= m_thumbs.size()) {
        return;
    }
    // Set before the read, so maskPath() names the selected mask even when the preview can show
    // just the reason for a failure.
    m_mask = maskOfThumb(m_thumbs[index]);
    try {
        const QImage mask = loadPicture(m_mask).convertToFormat(QImage::Format_Grayscale8);
        // A mask 600 pixels wide is previewed at 144. This factor is fixed; the plus and minus
        // buttons act on the picture alone.
        MaskPreview->setPixmap(QPixmap::fromImage(
            mask.scaled(mask.size() * 0.24, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } catch (const FileError& error) {
        MaskPreview->setText(error.reason());
    }
}

void TPicInPicRGBALoaderForm::openPicture()
{
    const QStringList files = Prompter::current().chooseFilesToOpen(
        QString(), FOpenFolder, QStringLiteral("*.jpg *.jpeg *.bmp (*.jpg *.jpeg *.bmp)"), false);
    if (files.isEmpty()) {
        return;
    }
    try {
        // The read comes first because it may throw: image, path and OK button then keep the state
        // of the last picture that could be read. The scale also carries over from one picture to
        // the next.
        m_pictureImage = loadPicture(files.first());
        m_picture = files.first();
        OkBitBtn->setEnabled(true);
        showPicture();
    } catch (const FileError& error) {
        Prompter::current().messageBox(pickByLanguage(FLanguageId, kUnreadable) + QLatin1Char('\n')
                + error.path() + QStringLiteral(": ") + error.reason(),
            QString(), Ok, PromptIcon::Error);
    }
}

void TPicInPicRGBALoaderForm::showPicture()
{
    if (m_pictureImage.isNull()) {
        return;
    }
    // Computed from the full image each time, so repeated enlarging and reducing loses no detail;
    // 1000 x 800 at 0.24 gives 240 x 192. The lower bound of one pixel matters after many
    // reductions, since scaling to an empty size yields a null image.
    const QSize size = (QSizeF(m_pictureImage.size()) * m_pictureScale).toSize().expandedTo(QSize(1, 1));
    PicturePreview->setPixmap(
        QPixmap::fromImage(m_pictureImage.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace vx
