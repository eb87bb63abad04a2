/*
 * Lists the libraries the program uses with their licences and offers two links. The static
 * methods compose the texts, asking some of the libraries for their versions at run time, and
 * FormShow puts them into the labels. The owner sets the page addresses and calls FormShow again,
 * because showing the dialog doesn't refresh it.
 */
#include "composer/CreditsForm.h"

#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "platform/ShellServices.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <curl/curl.h>
#include <openssl/crypto.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/avutil.h>
}

namespace vx {

namespace {

// The label doesn't open links itself, since QLabel leaves that off by default; it emits
// linkActivated, which the constructor ties to openDocument.
QLabel* linkLabel(QWidget* parent, const char* objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setCursor(Qt::PointingHandCursor);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

// Escaping keeps a "&" or a quotation mark in an address from breaking the markup. Both places are
// filled in one arg call, so a "%20" inside the address isn't taken for a placeholder.
QString link(const QString& address, const QString& caption)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), caption.toHtmlEscaped());
}

} // namespace

TFCredits::TFCredits(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FCredits"));
    setWindowTitle(QStringLiteral("Credits"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    LibrariesLabel = new QLabel(this);
    LibrariesLabel->setObjectName(QStringLiteral("LibrariesLabel"));
    FFmpegLink = linkLabel(this, "FFmpegLink");
    SourceLink = linkLabel(this, "SourceLink");
    CloseButton = new QPushButton(this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(FFmpegLink);
    layout->addWidget(SourceLink);
    layout->addSpacing(8);
    layout->addWidget(LibrariesLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // The link handlers below look up openDocument at each click, so a replacement set later takes
    // effect. It must always hold a function, as calling an empty one throws.
    openDocument = [](const QString& name) { return ShellOpenDocument(name); };
    for (QLabel* l : { FFmpegLink, SourceLink }) {
        connect(l, &QLabel::linkActivated, this, [this](const QString& address) { openDocument(address); });
    }
    // Both addresses are still empty here, so the links start out hidden.
    FormShow();
}

QString TFCredits::FFmpegLicenceText()
{
    // The licence the linked build reports: Debian builds FFmpeg with its GPL parts.
    return QStringLiteral("This software uses libraries from the FFmpeg project under the ")
        + QString::fromUtf8(avcodec_license()) + QStringLiteral(" (FFmpeg ")
        + QString::fromUtf8(av_version_info()) + QStringLiteral(")");
}

// Qt, libcurl and OpenSSL report the version loaded at run time; the other entries are fixed
// texts. OpenSSL's text already starts with its name, so its format has none. A newly linked
// library has to be entered here by hand.
QStringList TFCredits::LinkedLibraries()
{
    return {
        QStringLiteral("Qt %1 - GNU LGPL version 3").arg(QString::fromLatin1(qVersion())),
        QStringLiteral("libcurl %1 - curl licence (MIT/X style)")
            .arg(QString::fromLatin1(curl_version_info(CURLVERSION_NOW)->version)),
        QStringLiteral("%1 - Apache License 2.0").arg(QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION))),
        QStringLiteral("libjpeg-turbo - IJG licence and modified BSD licence"),
        QStringLiteral("Exiv2 - GNU GPL version 2 or later"),
        QStringLiteral("TagLib - GNU LGPL version 2.1 / Mozilla Public License 1.1"),
        QStringLiteral("SDL2 - zlib licence"),
        QStringLiteral("SANE backends - GNU GPL version 2 or later with the SANE exception"),
    };
}

void TFCredits::FormShow()
{
    Label1->setText(QStringLiteral("This program uses technology from:"));
    Label2->setText(FFmpegLicenceText());
    LibrariesLabel->setText(LinkedLibraries().join(QLatin1Char('\n')));
    FFmpegLink->setText(link(FFmpegPage, QStringLiteral("FFmpeg")));
    SourceLink->setText(link(SourcePage, QStringLiteral("Source Download")));
    // A link without an address would lead nowhere, so it is hidden.
    FFmpegLink->setVisible(!FFmpegPage.isEmpty());
    SourceLink->setVisible(!SourcePage.isEmpty());
    CloseButton->setText(pickByLanguage(CurrentLanguage(),
        { .german = QStringLiteral("Schliessen"),
            .english = QStringLiteral("Close"),
            .italian = QStringLiteral("Fatto"),
            .spanish = QStringLiteral("Finalizado"),
            .french = QStringLiteral("Opération terminée") }));
    // Texts and visible links may have changed, so the window is fitted to them last.
    adjustSize();
}

} // namespace vx
