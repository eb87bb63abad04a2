#pragma once

// The two back ends that turn the work folder's frames into the video file:
// the FFmpeg back end (every target but "DIVX"), which encodes the video and
// the show's music (decoded straight into the target's sound encoder) on a
// worker thread, and the AVI back end
// ("DIVX"), which writes an AVI through an FFmpeg video encoder or
// uncompressed. Both build the same frame order: the work folder's JPEG files
// sorted by name, every key frame repeated for its display time.

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

namespace vx {

class FrameStream;

// Everything the back ends need from the export run.
struct EncodeJob {
    QString targetName; // "VCD", "SVCD", "DVD", "DIVX4", "FLV", "SWF", "MP4", "WMV", "3GP", "PSP",
                        // "IPOD", "IPAD", or "DIVX" (the AVI back end)
    int frameWidth = 720; // the size the key and transition frames were rendered at
    int frameHeight = 576;
    bool ntsc = false;
    int threeGpSizeIndex = -1; // "3GP" only: the 3GP size list index (3 = 128 x 96 at 15 frames/s)
    QString workFolder; // key frames "inpNNNN000Key.jpg" and transition frames; temp.mp3 goes here
    QStringList pictureTimeCells; // the time cells of the show's rows in order, "N sec"
    QStringList audioFiles; // the show's music in order; empty = a silent video
    int audioBitrateKbps = 128; // the chosen audio bit rate, kbit/s
    QString outputFolder; // the video output folder
    QString showTitle;
    // The frame files (full paths) when they are known before they are all
    // written; empty = the work folder's "*.jpg" files.
    QStringList frameFiles;
    // Frames handed over in memory: those of frameFiles whose names it holds
    // are never written to the work folder.
    std::shared_ptr<FrameStream> frameStream;
    // AVI back end only:
    QString compressor; // four-character code of an entry of AviCompressors(); empty = uncompressed
    int quality = 10000; // compression quality 10000, 9000, 8000, 6000 or 4000 (highest to low)
};

// Frame time in milliseconds of the job's output: 40 for PAL, 1000/30 for
// NTSC, 1000/15 for "3GP" at size index 3; NTSC disc targets ("VCD", "SVCD",
// "DVD") run at 30000/1001 frames/s and "PSP" at 15000/1001, whose frame
// times are 1001/30 and 1001/15. The AVI back end follows the norm.
double FrameTimeMs(const EncodeJob& job);

// The frame rate matching FrameTimeMs as a fraction.
struct FrameRate {
    int num = 25;
    int den = 1;
};
FrameRate EncodeFrameRate(const EncodeJob& job);

// Display time of a picture from its time cell, read as the show player reads
// it (DisplaySeconds): an empty cell 0 (one frame); a cell that is no whole
// number from 0 to a day 4, as long as the player shows such a picture.
int DisplaySecondsFromCell(const QString& cell);

// Repeats of a key frame shown `seconds` long: the integer part of
// seconds * 1000 / frameTimeMs, at least 1.
int KeyFrameRepeats(int seconds, double frameTimeMs);

// Sorts frame file names the way the work folder's order is defined:
// hyphens ignored, letter case ignored.
void SortFrameFiles(QStringList& files);

// The frame order with repeats from a list of frame files (any order):
// key frames (names containing "000Key.") are repeated - key frame 0 for
// 1 s, key frame k (1 <= k <= cell count) for the time of cell k - 1, any
// later key frame (the end picture) for 4 s; other frames appear once.
QStringList BuildFrameList(const QStringList& frameFiles, const QStringList& timeCells, double frameTimeMs);

// The same for the job: its frame files, or else the work folder's "*.jpg"
// files (full paths), at the job's frame time.
QStringList BuildFrameList(const EncodeJob& job);

// The frame size the encoded stream gets: the job's size, except "IPOD"
// 320 x 240, "IPAD" 640 x 480, and NTSC disc targets, which get 480 lines
// ("VCD" 240).
struct FrameSize {
    int width = 0;
    int height = 0;
};
FrameSize EncodedFrameSize(const EncodeJob& job);

// The output file's full path: outputFolder / T + "_" + targetName + "-" +
// W + "x" + H + extension, T = MakeFileNameSafe(showTitle), W x H the
// encoded size. For the AVI back end with a compressor the compressor's
// four-character code stands in place of the target name. Empty for an
// unknown target.
QString OutputFilePath(const EncodeJob& job);

// The file the back ends write while they work (renamed to OutputFilePath
// only when the video is complete): "~AWTemp" + the output file name.
QString TemporaryOutputPath(const EncodeJob& job);

// Path of the joined music in the work folder ("temp.mp3"); the export no
// longer writes it, but removes one an older run left behind.
QString JoinedMusicPath(const EncodeJob& job);

// Lines and progress reported while a back end works. Any of them may be
// empty. With the VideoEncoder they are called on its worker thread.
struct EncodeCallbacks {
    std::function<void(const QString&)> memo; // progress window lines
    std::function<void(const QString&)> log; // export log lines
    std::function<void(const QString&)> errorLog; // error log lines (unreadable frames)
    std::function<void(int done, int total)> progress; // frames written of all frames
};

struct EncodeResult {
    bool ok = false;
    bool cancelled = false;
    QString message; // the error text when !ok (empty when cancelled)
    QString outputPath; // the finished video when ok
};

// Joins the music files into one stereo 44100 Hz MP3 at `path`
// (libmp3lame, bitRateKbps). False with an error text when a file cannot be
// read or the MP3 cannot be written; no file is left behind then.
bool JoinMusicToMp3(const QStringList& audioFiles, const QString& path, int bitRateKbps, QString* error,
    const std::function<void(int index)>& fileStarted = {}, std::stop_token stop = {});

// The FFmpeg back end, synchronous: checks the music files (when there are any),
// encodes the frame list and renames the finished file to OutputFilePath.
// On failure or cancel no output file and no temp.mp3 remain. The caller
// deletes the work files afterwards.
EncodeResult BuildFrameListAndEncodeSync(
    const EncodeJob& job, const EncodeCallbacks& callbacks, std::stop_token stop = {});

// The FFmpeg back end on a worker thread. Signals are emitted from the
// worker thread; connected to objects living in the GUI thread they arrive
// there queued.
class VideoEncoder : public QObject {
    Q_OBJECT
public:
    explicit VideoEncoder(QObject* parent = nullptr);
    ~VideoEncoder() override; // cancels and waits

    // Starts the encode; false (with the reason in *error) when a job is
    // still running or the job names no FFmpeg target.
    bool BuildFrameListAndEncode(const EncodeJob& job, QString* error = nullptr);
    bool isBusy() const;
    void cancel(); // asks the worker to stop; finished(cancelled) follows
    void wait(); // blocks until the worker has ended

signals:
    void memoLine(const QString& line);
    void logLine(const QString& line);
    void errorLogLine(const QString& line);
    void progress(int done, int total);
    void finished(bool ok, bool cancelled, const QString& message, const QString& outputPath);

private:
    std::jthread m_worker;
    std::atomic<bool> m_busy { false };
};

// One compressor of the AVI back end: a four-character code, the FFmpeg
// encoder behind it and a display text ("XVID - Xvid MPEG-4").
struct AviCompressor {
    QString fourCC;
    QString encoderName;
    QString description;
};

// The compressors whose encoders this FFmpeg build has, in a fixed order.
std::vector<AviCompressor> AviCompressors();

// The AVI back end: writes the frame list (at the norm's rate, silent unless
// the work folder holds "Input.wav") into OutputFilePath through the chosen
// compressor, or uncompressed (24-bit) when job.compressor is empty. Runs in
// the calling thread. False with an error text on failure; no output file is
// left behind then. The caller deletes the work files afterwards.
bool WriteAviWithCodec(
    const EncodeJob& job, const EncodeCallbacks& callbacks, QString* error, std::stop_token stop = {});

} // namespace vx
