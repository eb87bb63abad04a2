/*
 * Shows a modal window that advertises Tamborix and opens its page when a picture in it is
 * clicked. ShowTip stores the marker path and the language, has FormShow choose the picture, link
 * and check box text for that language, and then runs the window. Clicks arrive in eventFilter,
 * which hands Link to openDocument. When the window ends, done runs FormClose first, and that
 * leaves the marker file if the box is ticked. A language's position in languageOrder is also its
 * position in LanguagePictures.
 */
#include "composer/WerbungTamborix.h"

#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "platform/Prompter.h"
#include "platform/ShellServices.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace vx {

namespace {

// The position of a language here is its index into LanguagePictures and into the object names in
// the constructor, so the three have to change together.
const QStringList& languageOrder()
{
    static const QStringList order { kGerman, kEnglish, kItalian, kSpain, kFrance };
    return order;
}

QString tagline(const QString& language)
{
    return pickByLanguage(language,
        { .german = QStringLiteral("Bildbearbeitung leicht gemacht"),
            .english = QStringLiteral("Photo editing made easy"),
            .italian = QStringLiteral("Fotoritocco reso facile"),
            .spanish = QStringLiteral("Edición de fotos fácil"),
            .french = QStringLiteral("La retouche photo en toute simplicité") });
}

QString moreInfo(const QString& language)
{
    return pickByLanguage(language,
        { .german = QStringLiteral("Mehr erfahren: hier klicken"),
            .english = QStringLiteral("Find out more: click here"),
            .italian = QStringLiteral("Per saperne di più: clicca qui"),
            .spanish = QStringLiteral("Más información: haga clic aquí"),
            .french = QStringLiteral("En savoir plus : cliquez ici") });
}

// A photo frame with a brush across it: the editor's sign.
QPixmap productPicture()
{
    QPixmap pixmap(260, 260);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(QRectF(20, 30, 200, 170), 10, 10);
    QLinearGradient sky(0, 45, 0, 185);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(190, 220, 240));
    p.setBrush(sky);
    p.drawRect(QRectF(35, 45, 170, 140));
    p.setBrush(QColor(250, 210, 90));
    p.drawEllipse(QPointF(160, 85), 18, 18);
    QPainterPath hills;
    hills.moveTo(35, 185);
    hills.cubicTo(80, 120, 120, 150, 150, 135);
    hills.cubicTo(175, 125, 195, 140, 205, 150);
    hills.lineTo(205, 185);
    hills.closeSubpath();
    p.setBrush(QColor(60, 130, 80));
    p.drawPath(hills);
    // From here the brush is drawn in its own coordinates, with the origin at (175, 200) and the
    // axes turned 40 degrees counter-clockwise. Its tip at (0, -66) therefore lands near (133,
    // 149), on top of the painted landscape.
    p.translate(175, 200);
    p.rotate(-40);
    p.setBrush(QColor(120, 72, 40));
    p.drawRoundedRect(QRectF(-8, -10, 16, 90), 6, 6);
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(-10, -28, 20, 20));
    p.setBrush(QColor(220, 60, 90));
    QPainterPath tip;
    tip.moveTo(-10, -28);
    tip.cubicTo(-10, -50, 0, -62, 0, -66);
    tip.cubicTo(0, -62, 10, -50, 10, -28);
    tip.closeSubpath();
    p.drawPath(tip);
    return pixmap;
}

} // namespace

QPixmap TWerbungTamborix::LanguagePicture(const QString& language)
{
    QPixmap pixmap(720, 360);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient back(0, 0, 720, 360);
    back.setColorAt(0, QColor(40, 36, 110));
    back.setColorAt(1, QColor(160, 60, 120));
    // A new QPixmap starts with undefined pixels, so this fill has to cover the whole rectangle
    // before anything is drawn over it.
    p.fillRect(pixmap.rect(), back);
    // An alpha of 40 out of 255 keeps the rings faint, and with no brush set they are outlines.
    // Ring 0 has its centre at (600, 60) and radius 90, ring 11 its centre at (402, 192) and
    // radius 200.
    p.setPen(QColor(255, 255, 255, 40));
    for (int i = 0; i < 12; ++i) {
        p.drawEllipse(QPointF(600 - i * 18, 60 + i * 12), 90 + i * 10, 90 + i * 10);
    }
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(72);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(40, 70, 640, 100), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tamborix"));
    QFont sub = title;
    sub.setPixelSize(30);
    sub.setBold(false);
    p.setFont(sub);
    p.drawText(QRect(44, 170, 640, 50), Qt::AlignLeft | Qt::AlignVCenter, tagline(language));
    QFont small = sub;
    small.setPixelSize(20);
    p.setFont(small);
    p.setPen(QColor(255, 230, 150));
    p.drawText(QRect(44, 270, 640, 40), Qt::AlignLeft | Qt::AlignVCenter, moreInfo(language));
    return pixmap;
}

// Puts the five language pictures, hidden, and the product picture into one row. Hidden widgets
// take no room there, so the picture FormShow reveals is centred together with the product picture
// between the two stretches. A QLabel reports no clicks of its own, so the pictures send their
// events through eventFilter.
TWerbungTamborix::TWerbungTamborix(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("WerbungTamborix"));
    setWindowTitle(QStringLiteral("ORBANIX"));
    setStyleSheet(QStringLiteral("#WerbungTamborix { background: #f4f2fa; }"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    const char* names[] = { "ImageGerman", "ImageEnglish", "ImageItalian", "ImageSpanish", "ImageFrench" };
    for (int i = 0; i < 5; ++i) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QString::fromLatin1(names[i]));
        picture->setPixmap(LanguagePicture(languageOrder()[i]));
        picture->setCursor(Qt::PointingHandCursor);
        picture->installEventFilter(this);
        picture->hide();
        row->addWidget(picture);
        LanguagePictures.append(picture);
    }
    ProductPicture = new QLabel(this);
    ProductPicture->setObjectName(QStringLiteral("ProductPicture"));
    ProductPicture->setPixmap(productPicture());
    ProductPicture->setCursor(Qt::PointingHandCursor);
    ProductPicture->installEventFilter(this);
    row->addSpacing(24);
    row->addWidget(ProductPicture);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    layout->addWidget(CheckBox1, 0, Qt::AlignLeft);
    openDocument = [](const QString& name) { return ShellOpenDocument(name); };
}

// FormShow reads Language, so both values are stored before it runs. FormClose reads MarkerPath
// when the modal run ends.
void TWerbungTamborix::ShowTip(const QString& markerPath, const QString& language)
{
    MarkerPath = markerPath;
    Language = language;
    FormShow();
    ExecModal(this);
}

void TWerbungTamborix::FormShow()
{
    // An earlier showing may have left another language's picture visible.
    for (QLabel* picture : std::as_const(LanguagePictures)) {
        picture->hide();
    }
    if (FillScreen) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            // A screen of 1920 x 1080 gives 1920 x 1053 here, before the maximised state is added.
            setGeometry(0, 0, area.width(), area.height() - 27);
        }
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    // A language outside the order gives -1. No language picture is shown then, and Link and the
    // caption keep the values they had.
    const qsizetype index = languageOrder().indexOf(Language);
    if (index >= 0) {
        LanguagePictures[index]->show();
        // Calling an empty std::function would throw, so without one the link is simply empty.
        Link = linkForLanguage ? linkForLanguage(Language) : QString();
        CheckBox1->setText(pickByLanguage(Language,
            { .german = QStringLiteral("Tipp nicht mehr anzeigen!"),
                .english = QStringLiteral("Don´t show this Tip anymore!"),
                .italian = QStringLiteral("Non mostrare più questo suggerimento!!"),
                .spanish = QStringLiteral("No volver a mostrar este Consejo ya!"),
                .french = QStringLiteral("Ne plus afficher ce Astuce plus!") }));
    }
}

void TWerbungTamborix::FormClose()
{
    if (!CheckBox1->isChecked() || MarkerPath.isEmpty()) {
        return;
    }
    // Opening for writing is enough to create the file or to empty an existing one. Nothing is
    // written, and QFile closes it at the end of the scope. A failure is reported but does not
    // keep the window open.
    QFile marker(MarkerPath);
    if (!marker.open(QIODevice::WriteOnly)) {
        Prompter::current().messageBox(
            MarkerPath + QStringLiteral("\n") + marker.errorString(), windowTitle(), Ok, PromptIcon::Error);
    }
}

// Accepting, rejecting and closing a QDialog lead here, so the marker is dealt with before the
// base class hides the window.
void TWerbungTamborix::done(int result)
{
    FormClose();
    QDialog::done(result);
}

bool TWerbungTamborix::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the static_cast, because it is what proves the event to be a
    // QMouseEvent. For a watched object that is no label the qobject_cast gives null, which the
    // list does not contain.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
        && (watched == ProductPicture || LanguagePictures.contains(qobject_cast<QLabel*>(watched)))) {
        if (!Link.isEmpty() && openDocument) {
            openDocument(Link);
        }
        // The release counts as handled even when there is no link to open.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vx
