#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace vx {

class AudioInfo;

// The audio information dialog: what the analysis finds in one music file.
// An MP3 fills the MPEG panel; a WAV or WMA file fills the other one. The
// main window sets FFileName and shows the dialog without blocking; showing
// it analyses the file.
class TCheckAudioForm : public QDialog {
    Q_OBJECT
public:
    explicit TCheckAudioForm(QWidget* parent = nullptr);

    QString FFileName;
    // Results of the last analysis: the sample rate as text ("44100") and
    // "STEREO" or empty, and the two format texts.
    QString FSampleRate;
    QString FChannelMode;
    QString FFormatText;
    QString FFormatDetailText;

    // Set by the main window: the edition's side picture, the caption of the
    // music grid's duration column, and what F1 does.
    QString FSidePicture;
    QString FDurationCaption;
    std::function<void()> OpenHelp;

    // Analyses FFileName into the fields and panels without showing the
    // dialog. A file that cannot be read at all is reported.
    void Analyse();
    // The texts of the current language, the side picture, then Analyse.
    void FormShow();

    QLabel* Label1 = nullptr; // "MP3 File", "WAV File" or "WMA File"
    QLabel* SideImage = nullptr;
    QPushButton* CloseBitBtn = nullptr;
    QWidget* Mp3Panel = nullptr;
    QWidget* WavPanel = nullptr;

    // MPEG panel values.
    QLabel* validMpeg = nullptr;
    QLabel* mp3FileSize = nullptr;
    QLabel* mpegType = nullptr;
    QLabel* bitRate = nullptr;
    QLabel* mp3SampleRate = nullptr;
    QLabel* mp3ChannelMode = nullptr;
    QLabel* mp3Duration = nullptr;
    QLabel* FirstFrameAtText = nullptr;
    QLabel* totalFrames = nullptr;
    QLabel* crcProtection = nullptr;
    QLabel* copyright = nullptr;
    QLabel* original = nullptr;
    QLabel* emphasis = nullptr;
    QLabel* encoder = nullptr;

    // WAV panel values.
    QLabel* wavDuration = nullptr;
    QLabel* wavSampleRate = nullptr;
    QLabel* bitsPerSample = nullptr;
    QLabel* wavFormat = nullptr;
    QLabel* wavFileSize = nullptr;
    QLabel* wavChannelMode = nullptr;
    QLabel* validWav = nullptr;

    // Captions that follow the language.
    QLabel* mp3FileSizeCaption = nullptr;
    QLabel* wavFileSizeCaption = nullptr;
    QLabel* mp3DurationCaption = nullptr;
    QLabel* wavDurationCaption = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillMpegPanel(const AudioInfo& info);
    void fillWavePanel(const AudioInfo& info);
    QList<QLabel*> valueLabels() const;
};

} // namespace vx
