/*
 * Turns a snapshot of a show into one video: key frames are written as JPEG files, the transitions
 * between them are rendered, and a back end encodes both with the music. MakeVideo drives the
 * stages and starts the encoder once the key frames exist, so rendering and encoding overlap,
 * linked by a FrameStream. The encoder's lines and progress are queued and let out on the run's
 * thread in encode(), which keeps the reports in order. An abort travels as a flag the loops poll
 * and as a stop token. The encoder borrows the early music, so it has to be dropped first.
 */
#include "video/VideoExport.h"

#include "common/Colors.h"
#include "common/CpuCores.h"
#include "common/ErrorLog.h"
#include "common/FileError.h"
#include "common/Folders.h"
#include "common/Language.h"
#include "common/NumberUtils.h"
#include "common/SysTools.h"
#include "effects/TransitionNames.h"
#include "platform/JpegIO.h"
#include "platform/ShellServices.h"
#include "video/EarlyMusicJoin.h"
#include "video/EncodingBackends.h"
#include "video/FrameStream.h"
#include "video/OrderedWorkers.h"
#include "video/TargetPresets.h"
#include "video/TransitionFrames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <optional>
#include <vector>

namespace vx {

// ---------------------------------------------------------------------------
// Frame sizes

namespace {

// Used for the transition into the end picture, which has no row of its own to name an effect.
constexpr int kFadeEffect = 119;

// The position in this list is the format's resolutionIndex, which also selects the caption size
// in CaptionFontSize. Both lists have 20 entries and must be changed together; an index outside
// them is moved to the nearest end.
QSize resolutionListSize(int index)
{
    static const QSize sizes[] = { { 1920, 1080 }, { 1440, 1080 }, { 1280, 720 }, { 960, 720 }, { 720, 576 },
        { 720, 480 }, { 704, 576 }, { 704, 480 }, { 544, 480 }, { 512, 384 }, { 320, 240 }, { 352, 288 },
        { 352, 240 }, { 480, 576 }, { 480, 480 }, { 480, 272 }, { 640, 480 }, { 640, 480 }, { 160, 128 },
        { 400, 240 } };
    return sizes[std::clamp(index, 0, int(std::size(sizes)) - 1)];
}

QSize threeGpSize(int index)
{
    static const QSize sizes[] = { { 1408, 1152 }, { 704, 576 }, { 176, 144 }, { 128, 96 } };
    return sizes[std::clamp(index, 0, int(std::size(sizes)) - 1)];
}

bool isTarget(const ExportFormat& format, const char* name)
{
    return format.TargetName == QLatin1String(name);
}

// Runs work(i) for i = 0 .. count - 1 on up to `threads` threads and hands
// each result to commit(i, result) on the calling thread in the order of i,
// so that everything commit reports comes out as in a serial run. Stops
// handing out items once `abort` is set or commit returns false; false then.
template <class Result, class Work, class Commit>
bool runOrdered(int count, int threads, const std::atomic<bool>& abort, Work work, Commit commit)
{
    // There are never more threads than items, and an empty list gives one thread: 8 threads for 3
    // items become 3, and a count of 0 takes the serial path and succeeds unless the run is
    // aborted.
    threads = std::clamp(threads, 1, std::max(count, 1));
    bool ok = true;
    if (threads == 1) {
        // Serial: each item is committed before the next is made, so an abort
        // or a failure stops right after the item it concerns.
        for (int i = 0; i < count && ok; ++i) {
            if (abort.load()) {
                ok = false;
                break;
            }
            Result result = work(i);
            ok = commit(i, result);
        }
        // The flag is read once more because an abort during the last commit would otherwise pass
        // as success.
        return ok && !abort.load();
    }
    {
        // The calling thread commits; `threads` workers make the items, as
        // far ahead as they get. Once the run is aborted they make no more:
        // an empty item stands for each, which ends the commits.
        OrderedWorkers<std::optional<Result>> workers(
            count, threads, count, [&](int i, NoThreadState&) -> std::optional<Result> {
                if (abort.load()) {
                    return std::nullopt;
                }
                return work(i);
            });
        for (int i = 0; i < count && ok; ++i) {
            std::optional<Result> result = workers.take(i);
            // The abort is checked after the take as well, since an item finished before the abort
            // still carries a result that must not be committed.
            if (abort.load() || !result) {
                ok = false;
                break;
            }
            ok = commit(i, *result);
        }
    }
    return ok && !abort.load();
}

QString productText(bool photoArchiveMode)
{
    return photoArchiveMode ? QStringLiteral("DAS KESTROVIAN") : QStringLiteral("DIE VILMORA");
}

} // namespace

// The disc targets have sizes fixed by the norm and ignore the resolution list; 3GP has a list
// with its own index. For example, SVCD gives 480 x 576 for PAL and 480 x 480 for NTSC.
QSize ExportFrameSize(const ExportFormat& format)
{
    if (isTarget(format, "VCD")) {
        return format.pal ? QSize(352, 288) : QSize(352, 240);
    }
    if (isTarget(format, "SVCD")) {
        return format.pal ? QSize(480, 576) : QSize(480, 480);
    }
    if (isTarget(format, "DVD")) {
        return format.pal ? QSize(720, 576) : QSize(720, 480);
    }
    if (isTarget(format, "3GP")) {
        return threeGpSize(format.threeGpIndex);
    }
    return resolutionListSize(format.resolutionIndex);
}

QString ExportModeLine(const ExportFormat& format)
{
    const QString norm = format.pal ? QStringLiteral("PAL ") : QStringLiteral("NTSC ");
    if (isTarget(format, "VCD") || isTarget(format, "SVCD") || isTarget(format, "DVD")) {
        return QStringLiteral("MODE: ") + norm + format.TargetName;
    }
    if (isTarget(format, "3GP")) {
        return QStringLiteral("MODE: 3GP");
    }
    if (isTarget(format, "DIVX")) {
        // The compressor text is cut to its first four characters, the length of a four-character
        // code.
        return QStringLiteral("MODE: ")
            + (format.compressor.isEmpty() ? QStringLiteral("DIVX") : format.compressor.left(4));
    }
    return QStringLiteral("MODE: ") + format.TargetName;
}

// The values run parallel to the size lists, so entry 4 (720 x 576) takes size 18. 3GP is looked
// up by its own index, since its resolutionIndex does not decide the frame size.
int CaptionFontSize(const ExportFormat& format)
{
    if (isTarget(format, "3GP")) {
        static const int sizes[] = { 18, 12, 12, 6 };
        return sizes[std::clamp(format.threeGpIndex, 0, 3)];
    }
    static const int sizes[] = { 28, 28, 26, 26, 18, 14, 14, 12, 12, 12, 10, 10, 10, 8, 8, 10, 12, 14, 8, 8 };
    return sizes[std::clamp(format.resolutionIndex, 0, int(std::size(sizes)) - 1)];
}

// ---------------------------------------------------------------------------
// The run

struct VideoExport::KeyFrameItem {
    // 0 is the blank start frame, 1 .. n are the pictures and n + 1 is the end picture; the number
    // becomes part of the file name.
    int index = 0; // key frame number
    QString source; // picture file; empty for the blank start frame and the end picture
    QString caption;
    bool endPicture = false;
};

// The back end on a thread of its own, started as soon as the key frames are
// written, so that it encodes the transition frames while they are made. Its
// lines and progress wait, in order, until the run lets them out on its own
// thread at the point where the encoder's part of the run begins; the run's
// reports therefore come in the same order as if the stages ran one after
// the other.
class VideoExport::EncoderRun {
public:
    // Text belongs to the three kinds of lines, done and total to Progress.
    struct Event {
        enum Kind { Memo, Log, ErrorLog, Progress } kind = Memo;
        QString text;
        int done = 0;
        int total = 0;
    };

    // The music is borrowed and may be null; its owner must keep it until this object is gone. The
    // stream is taken from the job in the initialiser list, before the job is moved into the
    // thread.
    EncoderRun(EncodeJob job, bool avi, EarlyMusicJoin* music, std::stop_token outerStop)
        : m_stream(job.frameStream)
    {
        // Started before the thread, so the elapsed time includes the encoder's waits for frames
        // and not just its work.
        m_clock.start();
        m_thread = std::jthread([this, job = std::move(job), avi, music](std::stop_token stop) {
            // A stop wakes the encoder where it waits for a frame.
            std::stop_callback closeOnStop(stop, [this] { m_stream->close(); });
            EncodeCallbacks callbacks;
            callbacks.memo = [this](const QString& line) { push({ Event::Memo, line }); };
            callbacks.log = [this](const QString& line) { push({ Event::Log, line }); };
            callbacks.errorLog = [this](const QString& line) { push({ Event::ErrorLog, line }); };
            callbacks.progress = [this](int done, int total) { push({ Event::Progress, {}, done, total }); };
            EncodeResult result;
            if (avi) {
                QString error;
                result.ok = WriteAviWithCodec(job, callbacks, &error, stop);
                // The codec path reports success or failure only, so a failure after a stop
                // request is counted as a cancellation.
                result.cancelled = !result.ok && stop.stop_requested();
                result.message = error;
            } else {
                result = BuildFrameListAndEncodeSync(job, callbacks, stop, music);
            }
            // Renderers still waiting for room learn that nobody takes more.
            m_stream->close();
            {
                // Result, time and end flag change under one lock, so whoever sees m_ended also
                // sees the final result. The stream is closed a moment earlier, which means a
                // closed stream does not yet prove that the result is there.
                std::lock_guard guard(m_lock);
                m_result = result;
                m_elapsed = m_clock.elapsed();
                m_ended = true;
            }
            m_changed.notify_all();
        });
        // Set up after the thread exists, because the callback runs at once, inside this
        // constructor, if the outer stop has already been requested.
        m_forward.emplace(std::move(outerStop), std::function<void()>([this] { m_thread.request_stop(); }));
    }
    EncoderRun(const EncoderRun&) = delete;
    EncoderRun& operator=(const EncoderRun&) = delete;
    ~EncoderRun()
    {
        // Removing the callback first waits for one that is running on another thread, so none can
        // touch m_thread while it is being stopped and joined.
        m_forward.reset();
        stop();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    // Asks for the end without waiting for it. Closing the stream also wakes renderers that wait
    // for room in it.
    void stop()
    {
        m_thread.request_stop();
        m_stream->close();
    }

    // Waits until the back end has ended (without letting its events out).
    void waitEnded()
    {
        std::unique_lock guard(m_lock);
        // The events stay queued, so a later pump still delivers them all.
        m_changed.wait(guard, [&] { return m_ended; });
    }

    // True when the back end has ended by itself with an error.
    bool failedAlone() const
    {
        std::lock_guard guard(m_lock);
        // A cancelled run does not count as a failure of the back end; until m_ended is set the
        // answer is false, since the result is still the default one.
        return m_ended && !m_result.ok && !m_result.cancelled;
    }

    // Hands the events to `handle` on the calling thread until the back end has ended.
    void pump(const std::function<void(const Event&)>& handle)
    {
        for (;;) {
            std::deque<Event> batch;
            bool ended = false;
            {
                std::unique_lock guard(m_lock);
                m_changed.wait(guard, [&] { return !m_events.empty() || m_ended; });
                // The queue is swapped out under the lock and handled outside it, so slow
                // callbacks do not hold up the encoder's next push.
                batch.swap(m_events);
                ended = m_ended;
            }
            for (const Event& event : batch) {
                handle(event);
            }
            // The end flag alone is not enough to leave. If the batch taken together with it held
            // events, the loop goes round once more; the wait then returns at once, the batch is
            // empty and the loop ends.
            if (ended && batch.empty()) {
                break;
            }
        }
        // The end is announced before the thread function has returned, so the thread is joined
        // here to be sure it has let go of this object.
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    EncodeResult result() const
    {
        std::lock_guard guard(m_lock);
        return m_result;
    }
    qint64 elapsed() const
    {
        std::lock_guard guard(m_lock);
        return m_elapsed;
    }

private:
    void push(Event event)
    {
        {
            std::lock_guard guard(m_lock);
            // Only the latest progress of a run of progress reports matters.
            if (event.kind == Event::Progress && !m_events.empty()
                && m_events.back().kind == Event::Progress) {
                // Only neighbouring progress reports are merged, so lines keep their place: 3/10,
                // 4/10, a line, 5/10 leaves 4/10, the line, 5/10.
                m_events.back() = std::move(event);
            } else {
                m_events.push_back(std::move(event));
            }
        }
        m_changed.notify_all();
    }

    const std::shared_ptr<FrameStream> m_stream;
    QElapsedTimer m_clock;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Event> m_events;
    bool m_ended = false;
    EncodeResult m_result;
    qint64 m_elapsed = 0;
    // Declared after the members the thread uses, so that it is destroyed before them; the stop
    // callback below comes last because it uses the thread.
    std::jthread m_thread;
    std::optional<std::stop_callback<std::function<void()>>> m_forward;
};

namespace {

// File names are appended to the result directly, hence the slash at its end. The fallback is
// joined to dvdFolder in the same way, so that folder has to bring its own slash.
QString workFolderOf(const ShowModel::Snapshot& show)
{
    QString folder = show.folders.encoderFolder;
    if (folder.isEmpty()) {
        folder = show.folders.dvdFolder + QStringLiteral("encoder/");
    }
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

QString logFolderOf(const ShowModel::Snapshot& show)
{
    QString folder = show.folders.workFolder;
    if (folder.isEmpty()) {
        folder = Folders::instance().workDir();
    }
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

} // namespace

// The frame size and the folders are computed from the members and not from the parameters, which
// have been moved from by then. This relies on m_show and m_format being declared before the
// members derived from them.
VideoExport::VideoExport(ShowModel::Snapshot show, ExportFormat format)
    : m_show(std::move(show))
    , m_format(std::move(format))
    , m_frameSize(ExportFrameSize(m_format))
    , m_workFolder(workFolderOf(m_show))
    , m_log(logFolderOf(m_show), m_show.photoArchiveMode)
{
    ChkShutPC = m_show.settings.shutPC;
    m_style.frame = m_frameSize;
    m_style.background = colorRefToQColor(m_show.settings.backgroundColor);
    m_style.textColor = colorRefToQColor(m_show.settings.textColor);
    m_style.captions = m_show.settings.captionsVisible;
    m_style.fontName = m_show.settings.fontName;
    m_style.fontSize = CaptionFontSize(m_format);
    m_style.textOffset = m_show.settings.textOffset;
    // DIVX has no preset and keeps the style's default aspect. Presets without an aspect set 0 x
    // 0, which stands for square pixels.
    if (const TargetPreset* preset = FindTargetPreset(m_format.TargetName)) {
        m_style.displayAspect = QSize(preset->displayAspectNum, preset->displayAspectDen);
    }
}

VideoExport::~VideoExport()
{
    // A std::thread destroyed while joinable ends the program, so a run still going is aborted and
    // waited for.
    if (m_thread.joinable()) {
        AbortBitBtnClick();
        m_thread.join();
    }
}

void VideoExport::start()
{
    // An earlier run is joined first, since assigning to a joinable std::thread would end the
    // program.
    wait();
    // Set here as well as in MakeVideo, so the run counts as running as soon as start() returns,
    // even if the thread has not been scheduled yet.
    m_running = true;
    m_thread = std::thread([this] { MakeVideo(); });
}

void VideoExport::wait()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void VideoExport::AbortBitBtnClick()
{
    // Two signals are needed: the rendering loops poll the flag, while the stop token reaches the
    // encoder thread and the early music. The call returns without waiting for the run to end.
    m_abort = true;
    m_stop.request_stop();
}

QString VideoExport::VideoFile() const
{
    // The run changes the path on its own thread, first to the planned file and later to the one
    // the back end reports, so readers take the lock and get a copy.
    std::lock_guard guard(m_videoFileLock);
    return m_videoFile;
}

QString VideoExport::DecimalPointToComma(const QString& text)
{
    QString result = text;
    const qsizetype dot = result.indexOf(QLatin1Char('.'));
    // Replaces the first dot and leaves later ones alone; text without a dot comes back unchanged.
    if (dot >= 0) {
        result[dot] = QLatin1Char(',');
    }
    return result;
}

int VideoExport::workerCount() const
{
    // A positive setting is taken as it is, without the upper limit of 8 that holds for the
    // automatic choice.
    if (threads > 0) {
        return threads;
    }
    return std::clamp(usableCoreCount(), 1, 8);
}

void VideoExport::setStatus(const QString& text)
{
    if (callbacks.status) {
        callbacks.status(text);
    }
}

void VideoExport::memo(const QString& line)
{
    if (callbacks.memo) {
        callbacks.memo(line);
    }
}

void VideoExport::showProgress(int bar, const QString& label)
{
    if (callbacks.progress) {
        callbacks.progress(bar, label);
    }
}

void VideoExport::EstimateProgressTotal()
{
    m_progressCount = 0;
    m_pictureCount = int(m_show.pictures.size());
    // An estimate with some reserve: 10 pictures give 24 units, while the run counts 10 key frames
    // and 10 transitions, or 11 with the end picture. The bar then reaches 21/24 of its share,
    // 39.375 percent, and encode() goes on from there.
    m_progressTotal = int(roundHalfEven(m_pictureCount * 2 * 1.2));
}

namespace {
// The part of the bar (in percent) that the pictures and transitions fill.
constexpr double kPicturesShare = 45.0;
} // namespace

void VideoExport::progressUnit()
{
    ++m_progressCount;
    // The pictures and transitions fill the first half of the run's share;
    // the frames the encoder writes fill the rest (encode()). A show without
    // pictures has no total; its part goes straight to its top.
    const double done = m_progressTotal > 0 ? double(m_progressCount) / m_progressTotal : 1.0;
    showPercent(std::min(done, 1.0) * kPicturesShare);
}

void VideoExport::showPercent(double percent)
{
    // The bar cannot move backwards, and its last tenth is left for completion(). The lower bound
    // must not exceed the upper one, which holds because m_percent starts at 0 and takes its later
    // values from this clamp.
    percent = std::clamp(percent, m_percent, 90.0);
    const QString label = QString::number(percent, 'g', 15).left(4) + QLatin1Char('%');
    const bool changed = label != QString::number(m_percent, 'g', 15).left(4) + QLatin1Char('%');
    m_percent = percent;
    // Reports go out only when the visible label changes: 12.34 and 12.38 both read 12.3%, so the
    // second one is silent.
    if (changed) {
        showProgress(int(roundHalfEven(percent)), label);
    }
}

// Deletes by extension, not by a list of files the run has made, so whatever else matches a mask
// in the work folder is lost too. It runs before the first stage and again at each kind of end.
void VideoExport::DeleteWorkFiles()
{
    static const char* const masks[] = { "*.mp3", "*.jpg", "*.flv", "*.mpa", "*.mp4", "*.nno", "*.wav",
        "*.mpg", "*.avi", "*.bmp", "*.jpg" };
    if (!QFileInfo(m_workFolder).isDir()) {
        return;
    }
    for (const char* mask : masks) {
        DeleteFilesByMask(m_workFolder + QLatin1String(mask));
    }
}

// Runs the whole export on the calling thread and returns how it ended. Each path goes through one
// of completion(), failureEnd() and abortEnd(), and the encoder and the early music are released
// before the finished callback is called.
ExportEnd VideoExport::MakeVideo()
{
    m_running = true;
    m_end = ExportEnd::Running;
    m_makeFailed = false;
    m_finished = false;
    m_failure.clear();
    m_times = {};
    const bool german = IsGerman();

    m_percent = 0;
    showProgress(0, QStringLiteral("0%"));
    m_log.clear();
    m_log.append(QStringLiteral("BEGIN"));
    m_log.append(ExportModeLine(m_format));
    QDir().mkpath(m_workFolder);
    DeleteWorkFiles();
    m_log.append(QStringLiteral(
        "Alle alten *.mp3 *.wav *.mpeg *.avi *.bmp Dateien im Ordner \\encoder\\ wurden gelöscht"));
    m_audioFiles.clear();
    setStatus(german ? QStringLiteral("Bereite Bilder vor") : QStringLiteral("Prepare pictures"));

    // The FFmpeg back end's music is decoded straight into the video's
    // sound while the frames are rendered, as far as the key frames alone
    // make the video last; the back end goes on from there.
    m_earlyMusic.reset();
    const QStringList music = CollectAudioFiles();
    // The DIVX target is written by another back end, which is not handed any early music.
    if (!isTarget(m_format, "DIVX") && !music.isEmpty()) {
        const EncodeJob job = encodeJob(music);
        m_earlyMusic = std::make_unique<EarlyMusicJoin>(music, m_format.audioBitrateKbps, m_stop.get_token(),
            job, LeastFrameCount(job, m_show.settings.branding));
    }

    EstimateProgressTotal();
    // The encoder is started from within the conversion, between the key frames and the
    // transitions.
    const bool converted = convertPictures([this] { return startEncoder(); });
    if (!m_abort && !converted && m_encoder && m_streamUsed && m_streamUsed->isClosed()) {
        // The transitions stopped because the encoder has ended: let it finish.
        m_encoder->waitEnded();
    }
    if (!m_abort && !converted && m_encoder && m_encoder->failedAlone()) {
        // The encoder failed while the transitions were made: its reason ends the run.
        encode();
        m_earlyMusic.reset();
        failureEnd();
    } else if (m_abort || !converted) {
        // The order matters: the encoder thread holds a plain pointer to the early music, so it
        // must have been joined before the music is destroyed.
        dropEncoder();
        m_earlyMusic.reset(); // stopped
        if (m_abort) {
            abortEnd();
        } else {
            failureEnd();
        }
    } else {
        setStatus(german ? QStringLiteral("Suche Audiofiles") : QStringLiteral("Loading audiofiles"));
        m_audioFiles = CollectAudioFiles();
        // A show without music is no error; the fact is logged and the export goes on without
        // sound files.
        if (m_audioFiles.isEmpty()) {
            m_log.append(QStringLiteral("KEINE AUDIO DATEI FÜR ") + productText(m_show.photoArchiveMode)
                + QStringLiteral(" AUSGEWÄHLT"));
        } else {
            setStatus(german ? QStringLiteral("Bereite Audio vor") : QStringLiteral("preparing audio"));
            m_log.append(QStringLiteral("START: AUDIO"));
        }
        if (m_abort) {
            dropEncoder();
            m_earlyMusic.reset();
            abortEnd();
        } else {
            const bool encoded = encode();
            // The abort is looked at before the result, so a run aborted at the last moment ends
            // as aborted even if the encoder succeeded.
            if (m_abort) {
                abortEnd();
            } else if (encoded) {
                completion();
            } else {
                failureEnd();
            }
        }
    }
    // A repeated call does nothing, so this covers the paths that have already released the
    // encoder as well as those that have not.
    dropEncoder();
    m_earlyMusic.reset();
    const ExportEnd result = m_end.load();
    // Cleared before the callback, so that a listener sees the run as ended.
    m_running = false;
    if (callbacks.finished) {
        callbacks.finished(result);
    }
    return result;
}

bool VideoExport::ConvertPicturesForVideo()
{
    // Without a function to start the encoder there is no stream, and the transition frames are
    // written as files into the work folder.
    return convertPictures({});
}

bool VideoExport::convertPictures(const std::function<FrameStream*()>& startEncoder)
{
    const bool german = IsGerman();
    QDir().mkpath(m_workFolder);
    // MakeVideo has made the estimate already; this serves a direct call through
    // ConvertPicturesForVideo. A show without pictures keeps a total of 0.
    if (m_progressTotal == 0) {
        EstimateProgressTotal();
    }
    const QString first = LangText(12005);
    setStatus(first);
    memo(first);
    m_log.append(QStringLiteral("START: Convert pictures for video"));

    QElapsedTimer clock;
    clock.start();
    const bool keyFramesDone = renderKeyFrames();
    m_times.keyFrames = clock.elapsed();
    if (!keyFramesDone) {
        return false;
    }
    // This must follow the key frames, because the encoder's list of frames is planned from the
    // key frame files found on disk.
    FrameStream* stream = startEncoder ? startEncoder() : nullptr;
    setStatus(german ? QStringLiteral("Berechne Übergänge") : QStringLiteral("Calculating slides"));
    clock.restart();
    const bool transitionsDone = renderTransitions(stream);
    m_times.transitions = clock.elapsed();
    if (!transitionsDone) {
        return false;
    }
    m_log.append(QStringLiteral("FERTIG: Bilder für Video konvertieren"));
    return true;
}

// Called from several worker threads at once. It changes no member and writes one file named after
// its index, so the calls do not disturb each other; messages are left to the commit step in
// renderKeyFrames().
bool VideoExport::RenderKeyFrame(const KeyFrameItem& item, QString* error) const
{
    // Pictures are laid out as the frame is shown, on square pixels.
    const QSize canvas = KeyFrameCanvas(m_style);
    QImage picture;
    if (item.endPicture) {
        picture = EndPicture(m_show.photoArchiveMode, IsGerman(), m_format.resolutionIndex <= 5);
        // The target size comes ready from FitPictureRect, so the scaling itself need not look at
        // the aspect ratio again.
        picture = picture.scaled(
            FitPictureRect(picture.size(), canvas).size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else if (!item.source.isEmpty()) {
        picture = LoadPictureForFrame(item.source, canvas, error);
        if (picture.isNull()) {
            return false;
        }
    }
    // For the blank start frame the picture is still null here, and the frame is composed without
    // one.
    const QImage frame = ComposeKeyFrame(picture, item.caption, m_style);
    try {
        writeJpeg(frame, m_workFolder + KeyFrameFileName(item.index), kFrameJpegQuality,
            JpegSubsampling::S420, Durability::Replaceable);
    } catch (const FileError& e) {
        if (error) {
            *error = QString::fromStdString(e.what());
        }
        return false;
    }
    return true;
}

bool VideoExport::renderKeyFrames()
{
    const bool german = IsGerman();
    const int n = int(m_show.pictures.size());
    std::vector<KeyFrameItem> items;
    // The blank frame gives the first picture something to come from. With 3 pictures and branding
    // the items are 0, 1 .. 3 and 4.
    items.push_back({ 0, QString(), QString(), false });
    for (int i = 0; i < n; ++i) {
        const PictureRow& row = m_show.pictures[size_t(i)];
        items.push_back({ i + 1, row.path, Trim(row.text), false });
    }
    if (m_show.settings.branding) {
        items.push_back({ n + 1, QString(), QString(), true });
    }
    struct Outcome {
        bool ok = false;
        QString error;
    };
    const QString text12004 = LangText(12004);
    return runOrdered<Outcome>(
        int(items.size()), workerCount(), m_abort,
        [&](int i) {
            Outcome outcome;
            outcome.ok = RenderKeyFrame(items[size_t(i)], &outcome.error);
            return outcome;
        },
        [&](int i, Outcome& outcome) {
            const KeyFrameItem& item = items[size_t(i)];
            const bool picture = !item.source.isEmpty();
            if (picture) {
                // Only real pictures count as progress; the blank start frame and the end picture
                // pass without moving the bar.
                progressUnit();
                setStatus(german ? QStringLiteral("Konvertiere Bilder: Bild %1 von %2").arg(item.index).arg(n)
                                 : QStringLiteral("Converting Picture %1 of %2").arg(item.index).arg(n));
            }
            // Since commits come in index order, the failure reported is the one with the lowest
            // number, whichever worker met its error first.
            if (!outcome.ok) {
                if (picture) {
                    LogLoadFileException(QStringLiteral("DVDForm.ConvertPicture"), item.source);
                }
                m_failure = outcome.error;
                memo(QStringLiteral(" "));
                memo(outcome.error);
                m_log.append(outcome.error);
                return false;
            }
            // Index 7 becomes inp0007.
            const QString prefix
                = QStringLiteral("inp") + PadLeftWith(QString::number(item.index), QLatin1Char('0'), 4);
            const QString sourceName = picture ? FileNameOfPath(item.source) : QStringLiteral("Temp.jpg");
            m_log.append(QStringLiteral("     Bild konvertiert: ") + sourceName
                + QStringLiteral("    NACH    encoder\\") + prefix);
            memo(text12004 + QLatin1Char(' ') + prefix);
            return true;
        });
}

bool VideoExport::renderTransitions(FrameStream* stream)
{
    const bool german = IsGerman();
    const int n = int(m_show.pictures.size());
    const bool avi = isTarget(m_format, "DIVX");
    // The effects are chosen first and in order, so that "Random" draws from
    // the program's generator as a serial run would.
    std::vector<TransitionJob> jobs;
    for (int p = 0; p <= n; ++p) {
        const QString to = m_workFolder + KeyFrameFileName(p + 1);
        // Pair n leads into the end picture, whose file exists only with branding, as the work
        // folder was emptied at the start of the run. Without it the last picture has no
        // transition after it.
        if (!QFileInfo::exists(to)) {
            continue;
        }
        TransitionJob job;
        job.pair = p;
        job.fromFile = m_workFolder + KeyFrameFileName(p);
        job.toFile = to;
        // Row p belongs to key frame p + 1, so a transition uses the effect stored with the
        // picture that is coming in, not with the one that leaves.
        job.effect = p == n ? kFadeEffect : TransitionNumberFromName(m_show.pictures[size_t(p)].effect);
        job.frame = m_frameSize;
        job.aviTarget = avi;
        job.transitionFrames = m_show.transitionFrames;
        jobs.push_back(job);
    }
    QString statusText = german ? QStringLiteral("Berechne Übergänge") : QStringLiteral("Calculating slides");
    // The frames go to the encoder's stream, or else into files.
    const auto render = [&](const TransitionJob& job) {
        if (stream == nullptr) {
            // The token depends on the pair alone, so an effect with one random pattern per
            // transition looks the same on each run and for any number of threads.
            return RenderTransitionFrames(job, m_workFolder, quint32(job.pair + 1), &m_abort);
        }
        return RenderTransitionFrames(
            job, quint32(job.pair + 1),
            [&](int counter, QImage frame) {
                // A false answer from the stream ends the transition and comes back as the stopped
                // flag. The name must match one planned in plannedFrameFiles().
                return stream->put(
                    m_workFolder + TransitionFrameFileName(job.pair, counter, avi), std::move(frame));
            },
            &m_abort);
    };
    // Effects that draw from the program's generator are rendered in show
    // order on this thread, the others by the workers.
    std::vector<char> inOrder;
    for (const TransitionJob& job : jobs) {
        inOrder.push_back(EffectUsesProgramGenerator(job.effect) ? 1 : 0);
    }
    return runOrdered<TransitionResult>(
        int(jobs.size()), workerCount(), m_abort,
        [&](int i) {
            const TransitionJob& job = jobs[size_t(i)];
            // The worker hands back an empty placeholder; the real frames are made in the commit
            // step, where the pairs come up one after the other.
            if (inOrder[size_t(i)]) {
                return TransitionResult();
            }
            return render(job);
        },
        [&](int i, TransitionResult& result) {
            const TransitionJob& job = jobs[size_t(i)];
            if (inOrder[size_t(i)]) {
                // Rendered here because commits run on the calling thread in show order, so the
                // generator's sequence does not depend on how the workers are scheduled.
                result = render(job);
            }
            // No failure text is set at this point; MakeVideo waits for the encoder and takes the
            // reason from its result.
            if (result.stopped) {
                return false; // the encoder has ended; it tells why
            }
            progressUnit();
            // The fade into the end picture has no picture number, so the status stays as it is
            // and the log repeats the previous text.
            if (job.pair < n) {
                statusText = german
                    ? QStringLiteral("Berechne Übergänge: Bild %1 von %2").arg(job.pair + 1).arg(n)
                    : QStringLiteral("Calculating slides: Picture %1 of %2").arg(job.pair + 1).arg(n);
                setStatus(statusText);
            }
            m_log.append(statusText);
            // An unreadable key frame is logged but does not end the run, as the renderer has put
            // other content in its place. A frame that could not be written does end it.
            for (const QString& file : result.unreadable) {
                // The capture always logged under the show mode's category.
                ProgramErrorLog().add(QStringLiteral("Vilmorix"),
                    QStringLiteral("LoadFileException(CaptureForm.FormActivate): ") + file);
            }
            if (!result.error.isEmpty()) {
                m_failure = result.error;
                memo(QStringLiteral(" "));
                memo(result.error);
                m_log.append(result.error);
                return false;
            }
            return true;
        });
}

QStringList VideoExport::CollectAudioFiles() const
{
    QStringList files;
    for (const AudioRow& row : m_show.audio) {
        files << row.path;
    }
    return files;
}

// Fills in what is known before rendering. The frame list and the stream stay empty until
// startEncoder() adds them, since the early music needs a job before any key frame exists.
EncodeJob VideoExport::encodeJob(const QStringList& audioFiles) const
{
    EncodeJob job;
    job.targetName = m_format.TargetName;
    job.frameWidth = m_frameSize.width();
    job.frameHeight = m_frameSize.height();
    job.ntsc = !m_format.pal;
    // Targets other than 3GP get -1, which cannot be mistaken for a position in the 3GP size list.
    job.threeGpSizeIndex = isTarget(m_format, "3GP") ? m_format.threeGpIndex : -1;
    job.workFolder = m_workFolder;
    for (const PictureRow& row : m_show.pictures) {
        job.pictureTimeCells << row.time;
    }
    job.audioFiles = audioFiles;
    job.audioBitrateKbps = m_format.audioBitrateKbps;
    job.outputFolder = m_show.folders.dvdFolder;
    job.showTitle = m_show.showTitle;
    job.compressor = m_format.compressor;
    job.quality = m_format.aviQuality;
    return job;
}

// Lists the key frames on disk, followed by the transition frames that will come through the
// stream; the latter also go to `streamed`, which must not be null. Pairs, counters and names have
// to follow the same rules as in renderTransitions(), or the stream would expect frames that
// nobody delivers. With 3 pictures, branding and a transition value of 12 there are 5 key frames
// and 4 x 20 streamed frames, 85 in all.
QStringList VideoExport::plannedFrameFiles(QStringList* streamed) const
{
    const int n = int(m_show.pictures.size());
    const bool avi = isTarget(m_format, "DIVX");
    // Taken from the same function the renderer uses, so the planned and the rendered counts
    // agree.
    const int perPair = int(TransitionFrameProgresses(m_show.transitionFrames).size());
    QStringList files;
    for (int k = 0; k <= n + 1; ++k) {
        const QString key = m_workFolder + KeyFrameFileName(k);
        if (QFileInfo::exists(key)) {
            files << key;
        }
    }
    // As the transitions are made: one run of frames into each key frame written.
    for (int p = 0; p <= n; ++p) {
        if (!QFileInfo::exists(m_workFolder + KeyFrameFileName(p + 1))) {
            continue;
        }
        for (int counter = 1; counter <= perPair; ++counter) {
            *streamed << m_workFolder + TransitionFrameFileName(p, counter, avi);
        }
    }
    files << *streamed;
    return files;
}

FrameStream* VideoExport::startEncoder()
{
    EncodeJob job = encodeJob(CollectAudioFiles());
    {
        // Published before encoding starts, so VideoFile() already names the planned output while
        // the run is going on.
        std::lock_guard guard(m_videoFileLock);
        m_videoFile = OutputFilePath(job);
    }
    QStringList streamed;
    job.frameFiles = plannedFrameFiles(&streamed);
    auto stream = std::make_shared<FrameStream>(
        streamed, FrameStream::windowFor(m_frameSize.width(), m_frameSize.height()));
    // The job must be complete at this point, since the next step moves it into the encoder's
    // thread.
    job.frameStream = stream;
    const bool avi = isTarget(m_format, "DIVX");
    m_encoder = std::make_unique<EncoderRun>(
        std::move(job), avi, avi ? nullptr : m_earlyMusic.get(), m_stop.get_token());
    // Keeps the stream alive for the returned pointer and lets MakeVideo ask later whether it was
    // closed; dropEncoder() gives it up.
    m_streamUsed = stream;
    return stream.get();
}

// Stops the encoder, waits for its thread and then reads the stream's peak, which can no longer
// change on the encoder's side. Calling it with nothing to drop has no effect.
void VideoExport::dropEncoder()
{
    if (m_encoder) {
        m_encoder->stop();
        m_encoder.reset(); // waits for its thread
    }
    if (m_streamUsed) {
        m_mostFramesHeld = std::max(m_mostFramesHeld, m_streamUsed->mostHeld());
        m_streamUsed.reset();
    }
}

// The encoder has been running since the key frames were finished. This step lets its waiting
// reports out, follows it to its end and takes over the result.
bool VideoExport::encode()
{
    const bool german = IsGerman();
    setStatus(
        german ? QStringLiteral("Bilder zum Video hinzufügen") : QStringLiteral("Add pictures to video"));

    const bool avi = isTarget(m_format, "DIVX");
    if (callbacks.encoderStarted) {
        callbacks.encoderStarted();
    }
    if (!m_encoder) {
        return false;
    }
    // The frames the encoder has written carry the bar from where the pictures
    // left it to the top of the run's share.
    const double encodeStart = m_percent;
    m_encoder->pump([&](const EncoderRun::Event& event) {
        switch (event.kind) {
        case EncoderRun::Event::Memo:
            memo(event.text);
            break;
        case EncoderRun::Event::Log:
            m_log.append(event.text);
            break;
        case EncoderRun::Event::ErrorLog:
            ProgramErrorLog().add(
                m_show.photoArchiveMode ? QStringLiteral("Kestrovian") : QStringLiteral("Vilmorix"),
                event.text);
            break;
        case EncoderRun::Event::Progress:
            if (event.total > 0) {
                // The rest of the bar is spread over the encoder's frames: starting from 39.375,
                // half of the frames give 39.375 + 50.625 / 2, about 64.7 percent.
                showPercent(encodeStart
                    + (90.0 - encodeStart) * std::clamp(event.done, 0, event.total) / event.total);
            }
            break;
        }
    });
    // Result and time are copied out first, because dropEncoder() destroys the object that holds
    // them.
    const EncodeResult result = m_encoder->result();
    m_times.encode = m_encoder->elapsed();
    dropEncoder();
    m_earlyMusic.reset();
    const bool ok = result.ok;
    if (avi) {
        if (ok) {
            m_log.append(QStringLiteral("Completed"));
        } else if (!m_abort) {
            // On this path the error has not been shown yet, so it goes to the memo here. After an
            // abort nothing is written, as abortEnd() has its own message.
            m_failure = result.message;
            memo(QStringLiteral(" "));
            memo(result.message);
            memo(QStringLiteral(" "));
        }
    } else if (ok) {
        std::lock_guard guard(m_videoFileLock);
        m_videoFile = result.outputPath;
    } else if (!result.cancelled && !m_abort) {
        m_failure = result.message; // the back end has written it to the memo
    }
    if (ok) {
        // Only success is cleaned up here; failureEnd() and abortEnd() delete the files for the
        // other outcomes.
        DeleteWorkFiles();
    }
    return ok;
}

void VideoExport::completion()
{
    memo(QStringLiteral(" "));
    const QString done = LangText(12007);
    setStatus(done);
    memo(done);
    m_log.append(done);
    // Goes around showPercent(), whose upper limit is 90.
    showProgress(100, QString());
    if (callbacks.beep) {
        callbacks.beep();
    }
    m_end = ExportEnd::Completed;
    if (m_format.burnEnabled && BurnAfterMake) {
        if (callbacks.burn) {
            // The burner gets the finished file's path and a flag that is true for any burn mode
            // other than 0. The two files removed afterwards have extensions that
            // DeleteWorkFiles() does not cover.
            callbacks.burn(VideoFile(), m_show.settings.burnMode != 0);
        }
        QFile::remove(m_workFolder + QStringLiteral("Quellix.cue"));
        QFile::remove(m_workFolder + QStringLiteral("Quellix.bin"));
    }
    m_finished = true;
    // An abort confirmed while the burner ran still keeps the computer on.
    if (ChkShutPC && callbacks.powerAction && !m_abort.load()) {
        callbacks.powerAction(m_show.settings.shutdownAction);
    }
}

void VideoExport::failureEnd()
{
    DeleteWorkFiles();
    const QString text = LangText(12008);
    memo(text);
    m_log.append(text);
    // Set directly, because showPercent() would not let the bar fall back.
    showProgress(0, QStringLiteral("0%"));
    m_makeFailed = true;
    m_end = ExportEnd::Failed;
    m_finished = true;
}

void VideoExport::abortEnd()
{
    memo(QStringLiteral(" "));
    memo(LangText(12001));
    DeleteWorkFiles();
    // m_makeFailed stays false, so an aborted run can be told from a failed one, and the bar is
    // left where it stood.
    m_end = ExportEnd::Aborted;
    m_finished = true;
}

} // namespace vx
