#pragma once

#include "show/ShowModel.h"
#include "video/EncodingBackends.h"
#include "video/ExportLog.h"
#include "video/KeyFrames.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace vx {

class EarlyMusicJoin;
class FrameStream;

// What the format page chose for one export.
struct ExportFormat {
    QString TargetName = QStringLiteral("DVD"); // "VCD", "SVCD", "DVD", "DIVX4", "DIVX", "FLV", "MP4",
                                                // "3GP", "WMV", "PSP", "IPOD", "IPAD", "SWF"
    bool pal = true; // PalRadioButton; false = NTSC
    int resolutionIndex = 4; // the resolution list (0 1920 x 1080 ... 19 400 x 240)
    int threeGpIndex = 2; // the 3GP size list (0 1408 x 1152 ... 3 128 x 96)
    QString compressor; // "DIVX": the chosen compressor's four-character code; empty = uncompressed
    int aviQuality = 10000; // "DIVX": compression quality
    int audioBitrateKbps = 128; // CbAudioBitrate
    bool burnEnabled = false; // ChkBurn is enabled (the video CD targets)
};

// The frame size of a target and norm. NTSC DVDs get 720 x 480, the size the
// encoder writes for them.
QSize ExportFrameSize(const ExportFormat& format);
// "MODE: PAL DVD", "MODE: 3GP", "MODE: MP4", "MODE: XVID", ...
QString ExportModeLine(const ExportFormat& format);
// The caption's font size in points, by the 3GP size list or the resolution list.
int CaptionFontSize(const ExportFormat& format);

enum class ExportEnd { Running, Completed, Failed, Aborted };

// One export run (MakeVideo; one run per object) over a snapshot of the show taken when it
// starts: key frames, transition frames, the music list and the hand-over to
// the encoding back end, with progress, status and memo lines reported
// through callbacks, and the export log written line by line.
//
// The run happens on the thread that calls MakeVideo, or on a worker thread
// through start(); every callback is called on that thread. Only
// AbortBitBtnClick, BurnAfterMake and ChkShutPC may be used from another
// thread while it runs.
class VideoExport {
public:
    struct Callbacks {
        std::function<void(const QString&)> status; // StatusLabel
        std::function<void(const QString&)> memo; // one line of Memo1
        std::function<void(int bar, const QString& label)> progress; // ProgressBar1, ProzentLabel
        std::function<void()> encoderStarted; // the abort button may be shown from now on
        // Completion actions, only after a completed export:
        std::function<void()> beep;
        std::function<void(const QString& videoFile, bool useTao)> burn; // runs the burner and waits
        std::function<void(int action)> powerAction; // ShutdownGroupBox: 0 shutdown, 1 hibernate, 2 standby
        // The end of the run (also after start()).
        std::function<void(ExportEnd)> finished;
    };

    // Wall time of the stages of the last run, in milliseconds.
    struct StageTimes {
        qint64 keyFrames = 0;
        qint64 transitions = 0;
        qint64 encode = 0; // the back end: music and video, from its start beside the transitions
    };

    VideoExport(ShowModel::Snapshot show, ExportFormat format);
    ~VideoExport(); // asks a running export to stop and waits for it
    VideoExport(const VideoExport&) = delete;
    VideoExport& operator=(const VideoExport&) = delete;

    Callbacks callbacks;
    // Set from the format page and the burn question; read by the completion.
    std::atomic<bool> BurnAfterMake { false };
    // The window's power-action check box; starts as the show's setting.
    std::atomic<bool> ChkShutPC { false };
    // Worker threads for the key and transition frames; 0 = one per processor
    // (at most 8). The frames are the same for any number.
    int threads = 0;

    // The whole run; returns how it ended.
    ExportEnd MakeVideo();
    // MakeVideo on a worker thread; callbacks.finished reports the end.
    void start();
    void wait();
    bool isRunning() const { return m_running.load(); }

    // The abort button after the user confirmed: every stage stops at its next
    // picture or frame, the encoder is told to stop, no completion follows.
    void AbortBitBtnClick();
    bool AbortRequested() const { return m_abort.load(); }

    bool MakeFailed() const { return m_makeFailed.load(); }
    bool Finished() const { return m_finished.load(); }
    ExportEnd end() const { return m_end.load(); }
    QString VideoFile() const;
    int FrameWidth() const { return m_frameSize.width(); }
    int FrameHeight() const { return m_frameSize.height(); }
    QString workFolder() const { return m_workFolder; }
    QString exportLogPath() const { return m_log.path(); }
    StageTimes stageTimes() const { return m_times; }
    // The reason of a failed run, for the memo and the tests.
    QString failureText() const { return m_failure; }

    // Deletes the intermediate files of the work folder.
    void DeleteWorkFiles();
    // The key frames and the transition frames into the work folder (a step
    // of MakeVideo, usable alone; the run itself hands the transition frames
    // to the encoder in memory). False at a failure or an abort.
    bool ConvertPicturesForVideo();
    // The most transition frames a run held in memory at once.
    int mostFramesHeld() const { return m_mostFramesHeld; }
    // "5.5" -> "5,5": the first "." replaced by ",".
    static QString DecimalPointToComma(const QString& text);

private:
    struct KeyFrameItem;
    class EncoderRun;
    // ConvertPicturesForVideo; with `startEncoder` the encoder is started
    // between the key frames and the transitions, and the transition frames
    // go to the stream it returns.
    bool convertPictures(const std::function<FrameStream*()>& startEncoder);
    bool renderKeyFrames();
    bool renderTransitions(FrameStream* stream);
    // The frame files of the run as the encoder takes them: the key frames
    // written and the transition frames to come (into `streamed`).
    QStringList plannedFrameFiles(QStringList* streamed) const;
    bool RenderKeyFrame(const KeyFrameItem& item, QString* error) const;
    QStringList CollectAudioFiles() const;
    EncodeJob encodeJob(const QStringList& audioFiles) const;
    // Starts the back end beside the transitions; returns the stream for their frames.
    FrameStream* startEncoder();
    // Lets the started back end report and waits for its end.
    bool encode();
    // Ends a started back end that is no longer wanted.
    void dropEncoder();
    void EstimateProgressTotal();
    void progressUnit();
    // The bar and the percentage for a share of the run (at most 90 until
    // the run is complete); the bar never goes back.
    void showPercent(double percent);
    void showProgress(int bar, const QString& label);
    void setStatus(const QString& text);
    void memo(const QString& line);
    void completion();
    void failureEnd();
    void abortEnd();
    int workerCount() const;

    const ShowModel::Snapshot m_show;
    const ExportFormat m_format;
    const QSize m_frameSize;
    const QString m_workFolder;
    KeyFrameStyle m_style;
    ExportLog m_log;
    QStringList m_audioFiles;

    std::atomic<bool> m_abort { false };
    std::atomic<bool> m_makeFailed { false };
    std::atomic<bool> m_finished { false };
    std::atomic<bool> m_running { false };
    std::atomic<ExportEnd> m_end { ExportEnd::Running };
    std::stop_source m_stop; // tells the back end to stop
    std::thread m_thread;
    mutable std::mutex m_videoFileLock;
    QString m_videoFile;
    QString m_failure;
    StageTimes m_times;
    std::unique_ptr<EarlyMusicJoin> m_earlyMusic; // the music started while the frames are rendered
    std::unique_ptr<EncoderRun> m_encoder; // the back end, started beside the transitions
    std::shared_ptr<FrameStream> m_streamUsed;
    int m_mostFramesHeld = 0;

    int m_progressCount = 0;
    int m_progressTotal = 0;
    int m_pictureCount = 0;
    double m_percent = 0; // the share of the run shown last
};

} // namespace vx
