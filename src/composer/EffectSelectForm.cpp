/*
 * A dialog for one picture's display time, caption, transition effect and orientation, with a
 * preview that plays the transition from the previous picture. The caller fills the controls
 * before showing; showEvent remembers those values so that done can put them back on cancel. Turn
 * clicks change only a small orientation state, which the preview applies to its own copy and
 * which reaches the host only when the dialog is accepted. The preview runs in two steps,
 * PlayPreview for the start picture and TransitionView1XComplete for the real transition, with
 * FPreviewPhase telling them apart.
 */
#include "composer/EffectSelectForm.h"

#include "common/Colors.h"
#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "composer/GradientPage.h"
#include "effects/TransitionNames.h"
#include "effects/view/TransitionView.h"
#include "platform/Prompter.h"

#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QTransform>

namespace vx {

namespace {

// Fixed-point scale for the height to width ratio in FitSize: a square picture has the ratio
// 10,000,000, one half as high as wide 5,000,000. This keeps the fitting in whole numbers.
constexpr qint64 kRatioUnit = 10'000'000;

// The background gradient, as stored colour numbers (blue in the high byte).
constexpr ColorRef kGradientStart = 16246494;
constexpr ColorRef kGradientEnd = 15051662;

QLabel* boldLabel(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(10);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(palette);
    return label;
}

// The buttons share one row and size, so only x differs. The callers step it by 23, which leaves
// gaps of 4 pixels, and the last one ends at 431 + 19 = 450, the right edge of the other controls.
QToolButton* turnButton(const QString& objectName, const QString& glyph, int x, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(glyph);
    button->setGeometry(x, 386, 19, 21);
    return button;
}

QString fileNameOf(const QString& fileName)
{
    return QFileInfo(fileName).fileName();
}

} // namespace

// Builds the page at fixed positions with German texts, which SetTexts replaces at each showing. A
// null host is allowed: the preview then starts from black, and accepting turns nothing.
TFEffectSelect::TFEffectSelect(EffectSelectHost* host, QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , m_host(host)
{
    setObjectName(QStringLiteral("FEffectSelect"));
    setWindowTitle(QStringLiteral("Einstellungen für aktuelles Bild"));
    setFixedSize(458, 545);

    Background = new GradientPage(kGradientStart, kGradientEnd, this);
    Background->setGeometry(0, 0, 458, 545);
    QWidget* page = Background;

    FilenameLabel = boldLabel(QStringLiteral("FilenameLabel"), QString(), page);
    FilenameLabel->setGeometry(7, 6, 442, 20);
    FilenameLabel->setAlignment(Qt::AlignCenter);
    FilenameLabel->setWordWrap(true);

    ActImage = new QLabel(page);
    ActImage->setObjectName(QStringLiteral("ActImage"));
    ActImage->setGeometry(9, 24, kPreviewWidth, kPreviewHeight);
    ActImage->setAlignment(Qt::AlignCenter);

    // Has the same rectangle as ActImage and is created after it, so it lies on top of the
    // thumbnail.
    TransitionView1X = new TTransitionView(page);
    TransitionView1X->setObjectName(QStringLiteral("TransitionView1X"));
    TransitionView1X->setGeometry(9, 24, kPreviewWidth, kPreviewHeight);
    TransitionView1X->setBgMode(bmNone);
    TransitionView1X->setCenter(true);
    TransitionView1X->setProportional(true);
    TransitionView1X->setStretch(true);
    TransitionView1X->setColor(Qt::black);
    TransitionView1X->setExactTiming(true);
    TransitionView1X->setStyle(159);
    // The callback holds this and fires for both steps of the preview; TransitionView1XComplete
    // tells them apart by FPreviewPhase.
    TransitionView1X->setOnComplete([this](TTransitionView&) { TransitionView1XComplete(); });

    TimeLabel = boldLabel(QStringLiteral("TimeLabel"), QStringLiteral("Anzeigezeit"), page);
    TimeLabel->setGeometry(9, 364, 240, 20);
    TimeEdit = new QSpinBox(page);
    TimeEdit->setObjectName(QStringLiteral("TimeEdit"));
    TimeEdit->setGeometry(9, 386, 137, 21);
    // The spin box clamps whatever is set to 1 to 750, and setTimeText relies on that instead of
    // checking the range itself.
    TimeEdit->setRange(1, 750);
    TimeEdit->setSingleStep(1);
    TimeEdit->setValue(1);

    Label1 = boldLabel(QStringLiteral("Label1"), QStringLiteral("Bildausrichtung"), page);
    Label1->setGeometry(257, 364, 193, 20);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BtnBildLinks = turnButton(QStringLiteral("BtnBildLinks"), QStringLiteral("\u21BA"), 339, page);
    BtnBildRechts = turnButton(QStringLiteral("BtnBildRechts"), QStringLiteral("\u21BB"), 362, page);
    BtNBildDrehen = turnButton(QStringLiteral("BtNBildDrehen"), QStringLiteral("\u21C5"), 385, page);
    BtnHorzSpiegeln = turnButton(QStringLiteral("BtnHorzSpiegeln"), QStringLiteral("\u2194"), 408, page);
    BtnVertSpiegeln = turnButton(QStringLiteral("BtnVertSpiegeln"), QStringLiteral("\u2195"), 431, page);
    BtnBildLinks->setToolTip(QStringLiteral("Bild nach links drehen"));
    BtnBildRechts->setToolTip(QStringLiteral("Bild nach rechts drehen"));
    BtNBildDrehen->setToolTip(QStringLiteral("Bild um 180° drehen"));
    BtnHorzSpiegeln->setToolTip(QStringLiteral("Bild horizontal spiegeln"));
    BtnVertSpiegeln->setToolTip(QStringLiteral("Bild vertikal spiegeln"));

    EffectLabel = boldLabel(QStringLiteral("EffectLabel"), QStringLiteral("Effekt"), page);
    EffectLabel->setGeometry(9, 412, 240, 20);
    EffectCombo = new QComboBox(page);
    EffectCombo->setObjectName(QStringLiteral("EffectCombo"));
    EffectCombo->setEditable(false);
    EffectCombo->setGeometry(9, 434, 248, 21);
    btnRepeateffect = new QPushButton(QStringLiteral("Effekt wiederholen"), page);
    btnRepeateffect->setObjectName(QStringLiteral("btnRepeateffect"));
    btnRepeateffect->setGeometry(273, 431, 177, 25);

    TextLabel = boldLabel(QStringLiteral("TextLabel"), QStringLiteral("Text"), page);
    TextLabel->setGeometry(9, 460, 240, 20);
    TextEdit = new QLineEdit(page);
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    TextEdit->setGeometry(9, 482, 441, 21);

    OkBtn = new QPushButton(QStringLiteral("Anwenden"), page);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setGeometry(9, 511, 216, 25);
    AbortBitBtn = new QPushButton(QStringLiteral("Abbrechen"), page);
    AbortBitBtn->setObjectName(QStringLiteral("AbortBitBtn"));
    AbortBitBtn->setGeometry(241, 511, 209, 25);
    // Enter and Esc are handled by the dialog itself (keyPressEvent), never
    // by whichever button happens to be the default.
    for (QPushButton* button : { OkBtn, AbortBitBtn, btnRepeateffect }) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    setTabOrder(TimeEdit, TextEdit);
    setTabOrder(TextEdit, EffectCombo);
    setTabOrder(EffectCombo, OkBtn);
    setTabOrder(OkBtn, AbortBitBtn);
    setTabOrder(AbortBitBtn, btnRepeateffect);
    setTabOrder(btnRepeateffect, BtnBildLinks);
    setTabOrder(BtnBildLinks, BtnBildRechts);
    setTabOrder(BtnBildRechts, BtNBildDrehen);
    setTabOrder(BtNBildDrehen, BtnHorzSpiegeln);
    setTabOrder(BtnHorzSpiegeln, BtnVertSpiegeln);

    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(AbortBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnRepeateffect, &QPushButton::clicked, this, &TFEffectSelect::PlayPreview);
    connect(EffectCombo, &QComboBox::currentIndexChanged, this, &TFEffectSelect::EffectComboChange);
    connect(BtnBildLinks, &QToolButton::clicked, this, [this] { TurnClick(PictureTurn::RotateLeft); });
    connect(BtnBildRechts, &QToolButton::clicked, this, [this] { TurnClick(PictureTurn::RotateRight); });
    connect(BtNBildDrehen, &QToolButton::clicked, this, [this] { TurnClick(PictureTurn::Rotate180); });
    connect(
        BtnHorzSpiegeln, &QToolButton::clicked, this, [this] { TurnClick(PictureTurn::MirrorLeftRight); });
    connect(BtnVertSpiegeln, &QToolButton::clicked, this, [this] { TurnClick(PictureTurn::UpsideDown); });
}

// The view is a child widget that outlives this destructor's body, and its callback uses this
// object's members. The transition is therefore stopped while they still exist.
TFEffectSelect::~TFEffectSelect()
{
    StopPreview();
}

// --- filling and reading -------------------------------------------------------

void TFEffectSelect::setEffectNames(const QStringList& names)
{
    // Clearing the list loses the selection, and adding items to an empty box selects the first
    // one. The old name is therefore looked up again and the index set explicitly; a name no
    // longer in the list gives -1, no selection.
    const QString current = EffectCombo->currentText();
    EffectCombo->clear();
    EffectCombo->addItems(names);
    EffectCombo->setCurrentIndex(EffectCombo->findText(current, Qt::MatchExactly));
}

void TFEffectSelect::setEffectName(const QString& name)
{
    EffectCombo->setCurrentIndex(EffectCombo->findText(name, Qt::MatchExactly));
}

QString TFEffectSelect::effectName() const
{
    return EffectCombo->currentText();
}

void TFEffectSelect::setTimeText(const QString& seconds)
{
    bool ok = false;
    const int value = seconds.trimmed().toInt(&ok);
    // Text that is not a whole number becomes 1: " 12 " gives 12, "abc" and "2.5" give 1. Numbers
    // out of range are clamped, so "900" gives 750.
    TimeEdit->setValue(ok ? value : 1);
}

QString TFEffectSelect::timeText() const
{
    return QString::number(TimeEdit->value());
}

void TFEffectSelect::setCaption(const QString& text)
{
    TextEdit->setText(text);
}

QString TFEffectSelect::caption() const
{
    return TextEdit->text();
}

void TFEffectSelect::setFileName(const QString& name)
{
    FilenameLabel->setText(name);
}

void TFEffectSelect::setThumbnail(const QImage& image)
{
    if (image.isNull()) {
        ActImage->clear();
        return;
    }
    // Only the width picks the method: an image wider than the label is smoothed while being
    // reduced, any other is scaled the fast way.
    ActImage->setPixmap(QPixmap::fromImage(image.scaled(ActImage->size(), Qt::KeepAspectRatio,
        image.width() > ActImage->width() ? Qt::SmoothTransformation : Qt::FastTransformation)));
}

// Writes the orientation state as at most two turns, the mirroring first and then one rotation.
// The order matters, because TurnClick computes m_quarterTurns for a picture that is already
// mirrored. However many clicks were made, the list stays this short, and it is empty when they
// cancel out.
QList<PictureTurn> TFEffectSelect::pendingTurns() const
{
    QList<PictureTurn> turns;
    if (m_mirrored) {
        turns << PictureTurn::MirrorLeftRight;
    }
    switch (m_quarterTurns) {
    case 1:
        turns << PictureTurn::RotateRight;
        break;
    case 2:
        turns << PictureTurn::Rotate180;
        break;
    case 3:
        turns << PictureTurn::RotateLeft;
        break;
    default:
        break;
    }
    return turns;
}

// --- showing and closing ---------------------------------------------------------

void TFEffectSelect::SetTexts()
{
    TextLabel->setText(LangText(596));
    AbortBitBtn->setText(LangText(6002));
    BtnBildLinks->setToolTip(LangText(603));
    BtnBildRechts->setToolTip(LangText(604));
    BtNBildDrehen->setToolTip(LangText(605));
    BtnHorzSpiegeln->setToolTip(LangText(606));
    BtnVertSpiegeln->setToolTip(LangText(607));

    // The German texts are the ones the dialog was built with; they are set
    // again so that a change of language while the program runs is followed.
    const QString& language = CurrentLanguage();
    // An empty text leaves the control as it is, so a language without an entry doesn't blank a
    // label. The control's type is left open because labels and buttons both go through here.
    const auto set = [&language](auto* control, const LanguageLiterals& literals) {
        if (const QString text = pickByLanguage(language, literals); !text.isEmpty()) {
            control->setText(text);
        }
    };
    set(EffectLabel,
        { .german = QStringLiteral("Effekt"),
            .english = QStringLiteral("Effect"),
            .italian = QStringLiteral("Effetto"),
            .spanish = QStringLiteral("Efecto"),
            .french = QStringLiteral("Effect") });
    set(TimeLabel,
        { .german = QStringLiteral("Anzeigezeit"),
            .english = QStringLiteral("Display Time"),
            .italian = QStringLiteral("Display Tempo"),
            .spanish = QStringLiteral("Mostrar hora"),
            .french = QStringLiteral("Durée d affichage") });
    set(OkBtn,
        { .german = QStringLiteral("Anwenden"),
            .english = QStringLiteral("Apply"),
            .italian = QStringLiteral("Applicare"),
            .spanish = QStringLiteral("Aplicar"),
            .french = QStringLiteral("Appliquer") });
    set(btnRepeateffect,
        { .german = QStringLiteral("Effekt wiederholen"),
            .english = QStringLiteral("Repeat Transition"),
            .italian = QStringLiteral("Ripetere Transizione"),
            .spanish = QStringLiteral("Repita Transición"),
            .french = QStringLiteral("Répéter Transition") });
    set(Label1,
        { .german = QStringLiteral("Bildausrichtung"),
            .english = QStringLiteral("Picture alignment"),
            .italian = QStringLiteral("Immagine di allineamento"),
            .spanish = QStringLiteral("Imagen de alineación"),
            .french = QStringLiteral("Alignement de l image") });
    if (const QString title = pickByLanguage(language,
            { .german = QStringLiteral("Einstellungen für aktuelles Bild"),
                .english = QStringLiteral("Settings for active picture"),
                .italian = QStringLiteral("Impostazioni per attiva Immagine"),
                .spanish = QStringLiteral("Ajustes de Imagen activa"),
                .french = QStringLiteral("Paramètres de l image active") });
        !title.isEmpty()) {
        setWindowTitle(title);
    }
}

// Starts a fresh editing session. Values set by the caller after this point are not part of what a
// cancel restores.
void TFEffectSelect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) {
        return; // the window came back from being minimised
    }
    if (const QScreen* shown = screen()) {
        move(shown->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    // These three are what done puts back on cancel, so they are taken before the user can change
    // anything.
    m_shownTime = timeText();
    m_shownCaption = caption();
    m_shownEffect = effectName();
    // The orientation state has to be cleared before PlayPreview below, which would otherwise show
    // the current picture with turns from an earlier session.
    m_mirrored = false;
    m_quarterTurns = 0;
    // The message about a too large picture appears once per path and showing; clearing the set
    // lets it appear again the next time.
    m_reported.clear();
    SetTexts();
    TextEdit->setFocus();
    PlayPreview();
}

// Every way of closing that gives a result ends here. Accepted passes the turns to the host in the
// order of pendingTurns and leaves the other values in the controls to be read; any other result
// restores the values from showEvent and drops the turns.
void TFEffectSelect::done(int result)
{
    StopPreview();
    if (result == Accepted) {
        if (m_host) {
            for (const PictureTurn turn : pendingTurns()) {
                m_host->turnCurrentPicture(turn);
            }
        }
    } else {
        // The dialog is still visible here, so without the blocker restoring the effect would
        // reach EffectComboChange and start the preview just stopped.
        const QSignalBlocker blocker(EffectCombo);
        TimeEdit->setValue(m_shownTime.toInt());
        TextEdit->setText(m_shownCaption);
        setEffectName(m_shownEffect);
    }
    m_mirrored = false;
    m_quarterTurns = 0;
    QDialog::done(result);
}

// The cancel button, and closing the window, come through here and give CancelResult. Esc is taken
// in keyPressEvent and gives AbortResult, so the caller can tell the two apart.
void TFEffectSelect::reject()
{
    done(CancelResult);
}

// Covers hiding that does not go through done, so that no transition keeps running unseen.
void TFEffectSelect::hideEvent(QHideEvent* event)
{
    StopPreview();
    QDialog::hideEvent(event);
}

void TFEffectSelect::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return;
    case Qt::Key_Escape:
        done(AbortResult);
        return;
    case Qt::Key_F1:
        if (m_host) {
            m_host->showHelp();
        }
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// --- commands ------------------------------------------------------------------------

void TFEffectSelect::EffectComboChange()
{
    // The window fills the list before it shows the dialog.
    if (!isVisible()) {
        return;
    }
    PlayPreview();
}

// The state stands for "mirror if m_mirrored, then turn right m_quarterTurns times", with the
// count kept at 0 to 3. Each click is folded into that form. Turning left adds 3 instead of
// subtracting 1, since % gives a negative result for a negative number.
void TFEffectSelect::TurnClick(PictureTurn turn)
{
    switch (turn) {
    case PictureTurn::RotateRight:
        m_quarterTurns = (m_quarterTurns + 1) % 4;
        break;
    case PictureTurn::RotateLeft:
        m_quarterTurns = (m_quarterTurns + 3) % 4;
        break;
    case PictureTurn::Rotate180:
        m_quarterTurns = (m_quarterTurns + 2) % 4;
        break;
    case PictureTurn::MirrorLeftRight:
        // Mirroring after a rotation equals mirroring first and rotating back.
        m_quarterTurns = (4 - m_quarterTurns) % 4;
        m_mirrored = !m_mirrored;
        break;
    case PictureTurn::UpsideDown:
        // Upside down is a half turn of the mirror image.
        m_quarterTurns = (6 - m_quarterTurns) % 4;
        m_mirrored = !m_mirrored;
        break;
    }
    PlayPreview();
}

// --- the preview -----------------------------------------------------------------------

void TFEffectSelect::StopPreview()
{
    // Phase 0 means that the next completion belongs to the start picture. Resetting it here lets
    // a new preview begin correctly even when the old one was cut off in its second step.
    FPreviewPhase = 0;
    if (TransitionView1X && TransitionView1X->Busy()) {
        TransitionView1X->Stop();
    }
}

// First half of the preview: puts up the picture the transition starts from. It can be called at
// any time, as a running preview is stopped first.
void TFEffectSelect::PlayPreview()
{
    // "Random" gives another effect each time; an unknown name (-1) leaves
    // the style as it is.
    TransitionView1X->setStyle(TransitionNumberFromName(EffectCombo->currentText()));
    try {
        StopPreview();
        const int row = m_host ? m_host->currentRow() : -1;
        // Row 0 has no picture before it and -1 means no current row, so both start from black. If
        // the previous picture can't be loaded, the view keeps the picture it had.
        if (row < 1) {
            QImage black(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
            black.fill(Qt::black);
            TransitionView1X->setPicture(black);
        } else if (const QImage previous = LoadPreviewPicture(row - 1); !previous.isNull()) {
            TransitionView1X->setPicture(previous);
        }
        // The start picture goes up at once; the control's next step ends
        // this transition, and its completion starts the real one.
        TransitionView1X->setManual(true);
        TransitionView1X->Execute();
        TransitionView1X->setProgress(100);
        TransitionView1X->setManual(false);
    } catch (...) {
        // the preview keeps what it shows
    }
}

// Second half of the preview, called at the end of each transition. The first completion after
// PlayPreview finds phase 0, sets the current picture and starts the visible transition; the
// second finds phase 1 and ends the sequence. Without the phase the transition would repeat
// endlessly.
void TFEffectSelect::TransitionView1XComplete()
{
    // A completion can arrive after the dialog was hidden, and must not start another transition
    // then.
    if (!isVisible()) {
        FPreviewPhase = 0;
        return;
    }
    if (FPreviewPhase != 0) {
        FPreviewPhase = 0; // the preview is over until the next PlayPreview
        return;
    }
    try {
        const int row = m_host ? m_host->currentRow() : -1;
        if (const QImage current = LoadPreviewPicture(row); !current.isNull()) {
            TransitionView1X->setPicture(current);
        }
        if (TransitionView1X->Busy()) {
            TransitionView1X->Stop();
        }
        TransitionView1X->Execute();
        FPreviewPhase = 1;
    } catch (...) {
        // the preview keeps what it shows
    }
}

// Gives the picture of a row letterboxed to the preview size, or a null image when there is no
// host, no row or no readable picture. Both callers take null to mean that the view's picture
// stays.
QImage TFEffectSelect::LoadPreviewPicture(int row)
{
    if (!m_host || row < 0) {
        return {};
    }
    const QString path = m_host->picturePath(row);
    try {
        QImage picture = LoadScaledJpeg(path);
        if (row == m_host->currentRow()) {
            // Only the current picture shows the pending turns; the previous one appears as
            // stored. Turning comes after the reduced decoding, which leaves fewer pixels to move,
            // and before Letterbox, because a quarter turn swaps width and height and so changes
            // the fit.
            picture = Turned(picture, pendingTurns());
        }
        return Letterbox(picture, QSize(kPreviewWidth, kPreviewHeight));
    } catch (const OversizedPicture& error) {
        if (!m_reported.contains(path)) {
            m_reported.insert(path);
            Prompter::current().showMessage(pickByLanguage(CurrentLanguage(),
                { .german = QStringLiteral(
                      "Das Bild %1 ist zu groß (mehr als %2 Megapixel) und wird nicht gezeigt."),
                    .english = QStringLiteral(
                        "The picture %1 is too large (more than %2 megapixels) and is not shown."),
                    .italian = QStringLiteral(
                        "L'immagine %1 è troppo grande (più di %2 megapixel) e non viene mostrata."),
                    .spanish = QStringLiteral(
                        "La imagen %1 es demasiado grande (más de %2 megapíxeles) y no se muestra."),
                    .french = QStringLiteral(
                        "L'image %1 est trop grande (plus de %2 mégapixels) et n'est pas affichée.") })
                                                .arg(fileNameOf(error.path()))
                                                .arg(kMaxJpegPixels / 1'000'000));
        }
    } catch (...) {
        // an unreadable picture leaves the preview as it is
    }
    return {};
}

// The file size stands in for the picture size: below 400 KB full, from 400 up to and including
// 3000 KB half, above that a quarter. A file of 2 MB, 2048 KB, is decoded at half size.
JpegScale TFEffectSelect::PreviewScale(double kilobytes)
{
    JpegScale scale = kilobytes >= 400 ? JpegScale::Half : JpegScale::Full;
    if (kilobytes > 3000) {
        scale = JpegScale::Quarter;
    }
    return scale;
}

QImage TFEffectSelect::LoadScaledJpeg(const QString& fileName)
{
    // The header is checked before anything is decoded: a few bytes can
    // promise a picture that would not fit in memory.
    const JpegHeader header = readJpegHeader(fileName);
    // The cast makes the product 64 bits wide, so large dimensions from a header can't overflow
    // int and slip under the limit.
    if (qint64(header.width) * header.height > kMaxJpegPixels) {
        throw OversizedPicture(fileName,
            QStringLiteral("the picture has %1 x %2 pixels, more than the %3 megapixels allowed")
                .arg(header.width)
                .arg(header.height)
                .arg(kMaxJpegPixels / 1'000'000));
    }
    const QFileInfo info(fileName);
    // A file that doesn't exist counts as 1 KB and so asks for full size; the decoder is left to
    // report the failure.
    const double kilobytes = info.exists() ? double(info.size()) / 1024.0 : 1.0;
    try {
        return decodeJpeg(fileName, PreviewScale(kilobytes));
    } catch (const FileError&) {
        // A picture that fails at reduced size gets a second try at full size. When the first try
        // was already at full size this repeats it, and a failure here goes on to the caller.
        return decodeJpeg(fileName, JpegScale::Full);
    }
}

// Largest size with the picture's proportions that fits the box; note that heights come before
// widths in the parameters. A picture of 4000 x 3000 in a box 400 wide and 200 high has the ratio
// 7,500,000: the full width would need a height of 300, so the height becomes 200 and the width
// 266. Divisions round down.
QSize TFEffectSelect::FitSize(qint64 h, qint64 w, qint64 bh, qint64 bw)
{
    // Without a width there is no ratio to compute, so a fixed size is returned. A null image
    // takes this way too, and Letterbox then doesn't draw it.
    if (w == 0) {
        return { 170, 150 };
    }
    const qint64 ratio = h * kRatioUnit / w;
    qint64 height = 0;
    qint64 width = 0;
    if (ratio <= kRatioUnit) {
        width = bw;
        height = bw * ratio / kRatioUnit;
        if (height > bh) {
            height = bh;
            // The ratio can't be 0 here: a ratio of 0 gives a height of 0, which doesn't exceed
            // the box.
            width = bh * kRatioUnit / ratio;
        }
    } else {
        height = bh;
        width = bh * kRatioUnit / ratio;
        // Only a box narrower than the picture at full height limits the
        // width; limiting it in every narrow box would make very tall
        // pictures higher than the box.
        if (width > bw) {
            width = bw;
            height = bw * ratio / kRatioUnit;
        }
    }
    return { int(width), int(height) };
}

// Centres the fitted picture on black and always returns an image of the box's size; a null
// picture gives plain black. The optional at receives the top left corner of the picture inside
// the box.
QImage TFEffectSelect::Letterbox(const QImage& picture, QSize box, QPoint* at)
{
    QImage result(box, QImage::Format_RGB32);
    result.fill(Qt::black);
    const QSize fitted = FitSize(picture.height(), picture.width(), box.height(), box.width());
    QPoint offset(0, 0);
    // FitSize makes at least one side as long as the box's, so only the other direction needs
    // centring. A picture 266 wide in a box of 400 starts at x = 67.
    if (fitted.width() < box.width()) {
        offset.setX((box.width() - fitted.width()) / 2);
    } else {
        offset.setY((box.height() - fitted.height()) / 2);
    }
    if (!picture.isNull() && !fitted.isEmpty()) {
        QPainter painter(&result);
        painter.drawImage(offset,
            picture.convertToFormat(QImage::Format_RGB32)
                .scaled(fitted, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    if (at) {
        *at = offset;
    }
    return result;
}

// Applies the turns in list order, each to the result of the one before, so a list from
// pendingTurns must keep its mirroring first. Positive angles turn clockwise, as the y axis of an
// image points down; 270 is therefore a quarter turn to the left.
QImage TFEffectSelect::Turned(const QImage& picture, const QList<PictureTurn>& turns)
{
    QImage result = picture;
    for (const PictureTurn turn : turns) {
        switch (turn) {
        case PictureTurn::RotateRight:
            result = result.transformed(QTransform().rotate(90));
            break;
        case PictureTurn::RotateLeft:
            result = result.transformed(QTransform().rotate(270));
            break;
        case PictureTurn::Rotate180:
            result = result.transformed(QTransform().rotate(180));
            break;
        case PictureTurn::MirrorLeftRight:
            result = result.mirrored(true, false);
            break;
        case PictureTurn::UpsideDown:
            result = result.mirrored(false, true);
            break;
        }
    }
    return result;
}

} // namespace vx
