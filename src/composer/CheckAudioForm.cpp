/*
 * Shows the findings of an audio analysis in one of two tables of captions and values. Two arrays
 * of member pointers describe the rows, and the constructor builds the labels from them. Showing
 * the dialog sets the language texts and then runs Analyse, which empties the old values, keeps
 * four results in public fields and fills the panel that fits the file's kind. Analyse also works
 * on a dialog that isn't shown, since the labels exist from construction on.
 */
#include "composer/CheckAudioForm.h"

#include "common/Language.h"
#include "show/AudioInfo.h"
#include "platform/Prompter.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace vx {
namespace {

// Languages other than German get the English words.
QString yesNo(bool value)
{
    if (IsGerman()) {
        return value ? QStringLiteral("Ja") : QStringLiteral("Nein");
    }
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString fileSizeCaption()
{
    return IsGerman() ? QStringLiteral("Dateigröße: ") : QStringLiteral("File size: ");
}

// A row of a panel: the value field and its caption. A field whose caption
// follows the language has no fixed caption and keeps its caption label.
struct PanelField {
    // Pointers to members let the static tables name the label fields of a dialog that doesn't
    // exist yet; the constructor applies them to its own object.
    QLabel* TCheckAudioForm::*value;
    const char* caption;
    QLabel* TCheckAudioForm::*captionLabel = nullptr;
};

using F = TCheckAudioForm;
// The order here is the order of the rows on the panel. Rows with an empty caption get their text
// in FormShow.
const PanelField kMpegFields[] = {
    { &F::validMpeg, "Valid MPEG: " },
    { &F::mp3FileSize, "", &F::mp3FileSizeCaption },
    { &F::mpegType, "MPEG type: " },
    { &F::bitRate, "Bit rate: " },
    { &F::mp3SampleRate, "Sample rate: " },
    { &F::mp3ChannelMode, "Channel mode: " },
    { &F::mp3Duration, "", &F::mp3DurationCaption },
    { &F::FirstFrameAtText, "First frame at: " },
    { &F::totalFrames, "Total frames: " },
    { &F::crcProtection, "CRC protection: " },
    { &F::copyright, "Copyright: " },
    { &F::original, "Original: " },
    { &F::emphasis, "Emphasis: " },
    { &F::encoder, "Encoder: " },
};
const PanelField kWaveFields[] = {
    { &F::wavDuration, "", &F::wavDurationCaption },
    { &F::wavSampleRate, "Sample rate: " },
    { &F::bitsPerSample, "Bits per sample: " },
    { &F::wavFormat, "WAV format: " },
    { &F::wavFileSize, "", &F::wavFileSizeCaption },
    { &F::wavChannelMode, "Channel mode: " },
    { &F::validWav, "Valid WAV: " },
};

} // namespace

TCheckAudioForm::TCheckAudioForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CheckAudioForm"));
    auto* outer = new QHBoxLayout(this);
    SideImage = new QLabel(this);
    SideImage->setAlignment(Qt::AlignTop);
    outer->addWidget(SideImage);
    auto* column = new QVBoxLayout;
    outer->addLayout(column, 1);

    Label1 = new QLabel(this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    column->addWidget(Label1);

    // Builds one panel from its table. The labels are created without a parent; adding them to the
    // form layout makes them children of the panel, which then owns them.
    auto panel = [&](QWidget*& widget, const char* name, const auto& fields) {
        widget = new QWidget(this);
        widget->setObjectName(QLatin1String(name));
        column->addWidget(widget);
        auto* form = new QFormLayout(widget);
        for (const PanelField& field : fields) {
            auto* caption = new QLabel(QString::fromLatin1(field.caption));
            auto* value = new QLabel;
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            form->addRow(caption, value);
            // Stores the new label in the field the table names, for example validMpeg for the
            // first MPEG row. A field missing from both tables would stay null and crash in
            // Analyse or the fill methods.
            this->*field.value = value;
            if (field.captionLabel) {
                this->*field.captionLabel = caption;
            }
        }
    };
    panel(Mp3Panel, "Mp3Panel", kMpegFields);
    panel(WavPanel, "WavPanel", kWaveFields);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    CloseBitBtn = new QPushButton(this);
    CloseBitBtn->setObjectName(QStringLiteral("CloseBitBtn"));
    buttons->addStretch(1);
    buttons->addWidget(CloseBitBtn);
    column->addLayout(buttons);
    connect(CloseBitBtn, &QPushButton::clicked, this, &QDialog::close);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] {
        if (OpenHelp) {
            OpenHelp();
        }
    });

    // Both panels start hidden; Analyse decides which one appears.
    Mp3Panel->hide();
    WavPanel->hide();
}

void TCheckAudioForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// The captions are set anew at each showing, so a change of language or of FDurationCaption takes
// effect the next time the dialog opens. Analyse comes last because it may end early with a
// message.
void TCheckAudioForm::FormShow()
{
    setWindowTitle(LangText(1005));
    CloseBitBtn->setText(LangText(6400));
    mp3FileSizeCaption->setText(fileSizeCaption());
    wavFileSizeCaption->setText(fileSizeCaption());
    mp3DurationCaption->setText(FDurationCaption + QStringLiteral(": "));
    wavDurationCaption->setText(FDurationCaption + QStringLiteral(": "));
    const QPixmap side(FSidePicture);
    SideImage->setPixmap(side);
    // Without a picture the label is hidden, so it takes no room beside the panels.
    SideImage->setVisible(!side.isNull());
    Analyse();
}

// Lists the labels that Analyse empties: the headline and the value fields of both panels, but no
// captions. A new value field must be added here as well as to its table, or it would keep the
// text of the file analysed before.
QList<QLabel*> TCheckAudioForm::valueLabels() const
{
    return { Label1, validMpeg, mp3FileSize, mpegType, bitRate, mp3SampleRate, mp3ChannelMode, mp3Duration,
        FirstFrameAtText, totalFrames, crcProtection, copyright, original, emphasis, encoder, wavDuration,
        wavSampleRate, bitsPerSample, wavFormat, wavFileSize, wavChannelMode, validWav };
}

void TCheckAudioForm::Analyse()
{
    for (QLabel* label : valueLabels()) {
        label->clear();
    }
    Mp3Panel->hide();
    WavPanel->hide();
    const AudioInfo info = AudioInfo::Analyse(FFileName);
    // Copied before the error check, so after a failed analysis the public fields no longer
    // describe the previous file.
    FSampleRate = info.SampleRateValue();
    FChannelMode = info.ChannelModeValue();
    FFormatText = info.FormatText();
    FFormatDetailText = info.FormatDetailText();
    // After an error both panels stay hidden and the headline stays empty.
    if (!info.error.isEmpty()) {
        Prompter::current().showMessage(info.error);
        return;
    }
    // Every kind other than Mp3 goes to the other panel, WMA included.
    if (info.kind == AudioKind::Mp3) {
        fillMpegPanel(info);
    } else {
        fillWavePanel(info);
    }
}

void TCheckAudioForm::fillMpegPanel(const AudioInfo& info)
{
    Mp3Panel->show();
    validMpeg->setText(yesNo(info.valid));
    // For an invalid file the panel shows only "No" in its validity row; the other values stay
    // empty from the clearing in Analyse.
    if (!info.valid) {
        return;
    }
    Label1->setText(QStringLiteral("MP3 File"));
    mp3FileSize->setText(info.FileSizeText());
    mpegType->setText(info.MpegTypeText());
    bitRate->setText(info.BitRateText());
    mp3SampleRate->setText(info.SampleRateText());
    mp3ChannelMode->setText(info.channelMode);
    mp3Duration->setText(info.DurationText());
    FirstFrameAtText->setText(info.FirstFrameText());
    totalFrames->setText(QString::number(info.totalFrames));
    crcProtection->setText(yesNo(info.crcProtected));
    copyright->setText(yesNo(info.copyrighted));
    original->setText(yesNo(info.original));
    emphasis->setText(info.emphasis);
    encoder->setText(info.encoder);
}

// Serves WAV and WMA files alike; only the headline tells them apart. An invalid file stops after
// the validity row, as in fillMpegPanel.
void TCheckAudioForm::fillWavePanel(const AudioInfo& info)
{
    WavPanel->show();
    validWav->setText(yesNo(info.valid));
    if (!info.valid) {
        return;
    }
    Label1->setText(info.kind == AudioKind::Wma ? QStringLiteral("WMA File") : QStringLiteral("WAV File"));
    wavDuration->setText(info.DurationText());
    wavSampleRate->setText(info.SampleRateText());
    bitsPerSample->setText(info.FormatDetailText());
    wavFormat->setText(info.FormatText());
    wavFileSize->setText(info.FileSizeText());
    wavChannelMode->setText(info.channelMode);
}

} // namespace vx
