/*
 * Tries a colour or sharpness correction on a small copy of a picture and works it out at full
 * size on OK. prepare() has to come before a showing: it takes the picture, chooses the visible
 * panel and resets the bars. Bars and buttons then lead to recompute(), which reads the controls
 * as a Correction and applies it to the small copy. okClick() sends the same kind of Correction
 * with the whole picture through RunLongWork and accepts the dialog only when a result came back.
 * Preview and result thus share one routine, Correction::applied().
 */
#include "editor/LeadEffectsForm.h"
#include "editor/EditorTexts.h"

#include "common/LanguageLiterals.h"
#include "common/NumberUtils.h"
#include "imaging/ColourSharpness.h"
#include "imaging/Transparency.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <QVBoxLayout>

#include <new>

namespace vx {

namespace {

using L = LanguageLiterals;
using editorwords::kCancel;
using editorwords::kOriginal;
using editorwords::kPreview;
using editorwords::kReset;

// The bar texts end in a space because updateLabels() appends the value and a percent sign to
// them.
const L kRed {
    .german = "Rot: ", .english = "Red: ", .italian = "Rosso: ", .spanish = "Rojo: ", .french = "Rouge : "
};
const L kBlue {
    .german = "Blau: ", .english = "Blue: ", .italian = "Blu: ", .spanish = "Azul: ", .french = "Bleu : "
};
const L kGreen {
    .german = "Grün: ", .english = "Green: ", .italian = "Verde: ", .spanish = "Verde: ", .french = "Vert : "
};
const L kSharpness { .german = "Schärfe: ",
    .english = "Sharpness: ",
    .italian = "Nitidezza: ",
    .spanish = "Nitidez: ",
    .french = "Netteté : " };
const L kBlackWhite { .german = "Schwarz-Weiß",
    .english = "Black and white",
    .italian = "Bianco e nero",
    .spanish = "Blanco y negro",
    .french = "Noir et blanc" };
const L kSepia {
    .german = "Sepia", .english = "Sepia", .italian = "Seppia", .spanish = "Sepia", .french = "Sépia"
};
const L kNoMemory { .german = "Für dieses Bild reicht der Arbeitsspeicher nicht aus.",
    .english = "There is not enough memory for this picture.",
    .italian = "La memoria non basta per questa immagine.",
    .spanish = "No hay memoria suficiente para esta imagen.",
    .french = "La mémoire ne suffit pas pour cette image." };

// The previews work on a copy of at most this size.
const QSize kPreviewBox(480, 360);

} // namespace

// A local event loop turns while the thread works, so windows can repaint. The finished signal is
// queued to the calling thread, so a worker that ends before exec() starts still stops the loop.
// `result` is written by the worker and read only after wait(), which is why it needs no lock.
// `work` runs outside the GUI thread, so it must not touch widgets, and it must let no exception
// but std::bad_alloc out.
QImage runOnWorker(const std::function<QImage()>& work)
{
    QImage result;
    QEventLoop loop;
    QThread* worker = QThread::create([&] {
        try {
            result = work();
        } catch (const std::bad_alloc&) {
            // An exception leaving the thread function would end the program. Lack of memory
            // becomes a null picture instead, which okClick() tests for.
            result = QImage();
        }
    });
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // Keys and mouse events are held back while the loop runs, so the user cannot start a second
    // operation meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // finished is emitted shortly before the thread has really ended, and deleting a QThread that
    // still runs aborts the program.
    worker->wait();
    delete worker;
    return result;
}

TLeadEffectsForm::TLeadEffectsForm(QWidget* parent)
    : TEditorDialog(parent)
    , RunLongWork([](std::function<QImage()> work) { return runOnWorker(work); })
{
    setObjectName(QStringLiteral("LeadEffectsForm"));
    auto* layout = new QVBoxLayout(this);
    auto* pictures = new QGridLayout;
    OriginalLabel = new QLabel(this);
    PreviewLabel = new QLabel(this);
    LEADImage2 = new FittedPicture(this);
    LEADImage2->setObjectName(QStringLiteral("LEADImage2"));
    LEADImage1 = new FittedPicture(this);
    LEADImage1->setObjectName(QStringLiteral("LEADImage1"));
    for (FittedPicture* p : { LEADImage1, LEADImage2 }) {
        p->setMinimumSize(320, 240);
    }
    pictures->addWidget(OriginalLabel, 0, 0);
    pictures->addWidget(PreviewLabel, 0, 1);
    pictures->addWidget(LEADImage2, 1, 0);
    pictures->addWidget(LEADImage1, 1, 1);
    layout->addLayout(pictures, 1);

    RGBPanel = new QWidget(this);
    RGBPanel->setObjectName(QStringLiteral("RGBPanel"));
    auto* rgb = new QGridLayout(RGBPanel);
    int row = 0;
    for (auto [label, bar, name] : { std::tuple { &RedLabel, &RedTrackBar, "RedTrackBar" },
             std::tuple { &GreenLabel, &GreenTrackBar, "GreenTrackBar" },
             std::tuple { &BlueLabel, &BlueTrackBar, "BlueTrackBar" } }) {
        *label = new QLabel(RGBPanel);
        (*label)->setMinimumWidth(90);
        *bar = new QSlider(Qt::Horizontal, RGBPanel);
        (*bar)->setObjectName(QString::fromLatin1(name));
        (*bar)->setRange(10, 100);
        (*bar)->setValue(100);
        rgb->addWidget(*label, row, 0);
        rgb->addWidget(*bar, row, 1);
        ++row;
    }
    auto* rgbButtons = new QHBoxLayout;
    Button = new QPushButton(RGBPanel);
    Button->setObjectName(QStringLiteral("Button"));
    SepiaButton = new QPushButton(RGBPanel);
    SepiaButton->setObjectName(QStringLiteral("SepiaButton"));
    rgbButtons->addWidget(Button);
    rgbButtons->addWidget(SepiaButton);
    rgbButtons->addStretch(1);
    // The loop above leaves row at 3, so the buttons stand below the three bars and span both
    // columns.
    rgb->addLayout(rgbButtons, row, 0, 1, 2);
    layout->addWidget(RGBPanel);

    SharpenPanel = new QWidget(this);
    SharpenPanel->setObjectName(QStringLiteral("SharpenPanel"));
    auto* sharp = new QHBoxLayout(SharpenPanel);
    SharpenLabel = new QLabel(SharpenPanel);
    SharpenLabel->setObjectName(QStringLiteral("SharpenLabel"));
    SharpenLabel->setMinimumWidth(120);
    SharpenTrackBar = new QSlider(Qt::Horizontal, SharpenPanel);
    SharpenTrackBar->setObjectName(QStringLiteral("SharpenTrackBar"));
    // The bar counts tenths of a percent: updateLabels() divides by 10, so the ends read -100% and
    // 100%, and a page step is 5%.
    SharpenTrackBar->setRange(-1000, 1000);
    SharpenTrackBar->setPageStep(50);
    Button1 = new QPushButton(SharpenPanel);
    Button1->setObjectName(QStringLiteral("Button1"));
    sharp->addWidget(SharpenLabel);
    sharp->addWidget(SharpenTrackBar, 1);
    sharp->addWidget(Button1);
    layout->addWidget(SharpenPanel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBitBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBitBtn->setObjectName(QStringLiteral("OKBitBtn"));
    OKBitBtn->setDefault(true);
    AbortBitBtn = new QPushButton(this);
    AbortBitBtn->setObjectName(QStringLiteral("AbortBitBtn"));
    buttons->addWidget(OKBitBtn);
    buttons->addWidget(AbortBitBtn);
    layout->addLayout(buttons);

    // valueChanged comes during a drag but also from keys and the wheel; sliderReleased comes only
    // at the end of a drag. trackBarChange() and trackBarReleased() divide the work accordingly.
    for (QSlider* bar : { RedTrackBar, GreenTrackBar, BlueTrackBar, SharpenTrackBar }) {
        connect(bar, &QSlider::valueChanged, this, [this, bar] { trackBarChange(bar); });
        connect(bar, &QSlider::sliderReleased, this, &TLeadEffectsForm::trackBarReleased);
    }
    connect(Button, &QPushButton::clicked, this, [this] {
        m_mode = Grey;
        m_sepia = false;
        recompute();
    });
    connect(SepiaButton, &QPushButton::clicked, this, [this] {
        m_sepia = true;
        recompute();
    });
    connect(Button1, &QPushButton::clicked, this, [this] {
        // The blocker keeps trackBarChange() from working out the preview a second time. The call
        // of recompute() stays necessary, since a blocked bar, or one already at 0, signals
        // nothing.
        const QSignalBlocker block(SharpenTrackBar);
        SharpenTrackBar->setValue(0);
        recompute();
    });
    connect(OKBitBtn, &QPushButton::clicked, this, &TLeadEffectsForm::okClick);
    connect(AbortBitBtn, &QPushButton::clicked, this, [this] {
        FCancel = true;
        reject();
    });
    applyTexts();
}

void TLeadEffectsForm::applyTexts()
{
    // AbortBitBtn is the last control the constructor makes, so once it is set the others used
    // here exist too. An earlier call does nothing; the constructor calls again at its end.
    if (!AbortBitBtn) {
        return;
    }
    const QString lang = languageId();
    Button->setText(pickByLanguage(lang, kBlackWhite));
    SepiaButton->setText(pickByLanguage(lang, kSepia));
    Button1->setText(pickByLanguage(lang, kReset));
    OriginalLabel->setText(pickByLanguage(lang, kOriginal));
    PreviewLabel->setText(pickByLanguage(lang, kPreview));
    AbortBitBtn->setText(pickByLanguage(lang, kCancel));
    updateLabels();
}

void TLeadEffectsForm::updateLabels()
{
    const QString lang = languageId();
    RedLabel->setText(pickByLanguage(lang, kRed) + QString::number(RedTrackBar->value()) + QLatin1Char('%'));
    GreenLabel->setText(
        pickByLanguage(lang, kGreen) + QString::number(GreenTrackBar->value()) + QLatin1Char('%'));
    BlueLabel->setText(
        pickByLanguage(lang, kBlue) + QString::number(BlueTrackBar->value()) + QLatin1Char('%'));
    // A bar value of 347 is 34.7 and shows as 35%.
    SharpenLabel->setText(pickByLanguage(lang, kSharpness)
        + QString::number(roundHalfEven(double(SharpenTrackBar->value()) / 10.0)) + QLatin1Char('%'));
}

// Makes the dialog ready for a new picture and drops the earlier result, so that resultPicture()
// is null until OK succeeds. A mode other than Sharpness, Grey included, starts as Colour. The
// bars are reset with their signals blocked, which saves a preview for each; with neutral bars
// both views can show the same small copy.
void TLeadEffectsForm::prepare(const QImage& picture, int mode)
{
    FCancel = false;
    FPending = false;
    m_mode = mode == Sharpness ? Sharpness : Colour;
    m_sepia = false;
    m_result = QImage();
    m_picture = picture;
    m_small = previewCopy(picture, kPreviewBox);
    for (QSlider* bar : { RedTrackBar, GreenTrackBar, BlueTrackBar }) {
        const QSignalBlocker block(bar);
        bar->setValue(100);
    }
    {
        const QSignalBlocker block(SharpenTrackBar);
        SharpenTrackBar->setValue(0);
    }
    RGBPanel->setVisible(m_mode == Colour);
    SharpenPanel->setVisible(m_mode == Sharpness);
    LEADImage2->setPicture(m_small);
    LEADImage1->setPicture(m_small);
    updateLabels();
}

// A copy by value of what the controls say, so that the worker in okClick() needs no widget.
TLeadEffectsForm::Correction TLeadEffectsForm::correction() const
{
    return { .mode = m_mode,
        .sepia = m_sepia,
        .red = RedTrackBar->value(),
        .green = GreenTrackBar->value(),
        .blue = BlueTrackBar->value(),
        .sharpness = SharpenTrackBar->value() };
}

// The mode comes first, then sepia, so the three colour bars count only in Colour mode without
// sepia. Only the blur uses `scale`: its radius is in pixels, and on a smaller copy the same
// radius would look stronger. With a picture 4800 wide and a copy 480 wide the scale is 0.1, so a
// radius of 20 becomes 2 in the preview.
QImage TLeadEffectsForm::Correction::applied(const QImage& picture, double scale) const
{
    switch (mode) {
    case Grey:
        return greyPicture(picture);
    case Sharpness:
        if (sharpness < 0) {
            return gaussianBlurred(picture, int(roundHalfEven(blurRadiusForSharpness(sharpness) * scale)));
        }
        return sharpened(picture, sharpness);
    default:
        return sepia ? sepiaPicture(picture) : balancedColours(picture, red, green, blue);
    }
}

void TLeadEffectsForm::trackBarChange(QSlider* bar)
{
    if (bar->isSliderDown()) {
        // Worked out when the slider is let go.
        FPending = true;
        updateLabels();
        return;
    }
    // applied() ignores the bars while sepia is set, so moving one has to end it.
    m_sepia = false;
    recompute();
}

void TLeadEffectsForm::trackBarReleased()
{
    // FPending is set only if the value changed during the drag; pressing and releasing the handle
    // without moving it costs no work and keeps a sepia preview.
    if (FPending) {
        m_sepia = false;
        recompute();
    }
}

void TLeadEffectsForm::recompute()
{
    FPending = false;
    updateLabels();
    // No picture has been prepared yet, so only the labels are brought up to date.
    if (m_small.isNull()) {
        return;
    }
    HourglassGuard hourglass;
    const double scale = m_picture.width() > 0 ? double(m_small.width()) / double(m_picture.width()) : 1.0;
    LEADImage1->setPicture(correction().applied(m_small, scale));
}

void TLeadEffectsForm::okClick()
{
    // Without a picture there is nothing to make; the dialog closes as rejected, but FCancel stays
    // false.
    if (m_picture.isNull()) {
        reject();
        return;
    }
    HourglassGuard hourglass;
    setEnabled(false);
    // The worker gets its own QImage and Correction. Copying a QImage shares the pixels, so this
    // is cheap even for a large picture.
    const QImage picture = m_picture;
    const Correction chosen = correction();
    // Colour and sharpness move no pixel: each keeps its transparency.
    m_result = RunLongWork([chosen, picture] { return withAlphaOf(chosen.applied(picture), picture); });
    setEnabled(true);
    // The dialog stays open with its settings, so the user can try again or cancel.
    if (m_result.isNull()) {
        Prompter::current().showMessage(pickByLanguage(languageId(), kNoMemory));
        return;
    }
    accept();
}

} // namespace vx
