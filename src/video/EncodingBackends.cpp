/*
 * Turns a job of frame pictures with display times into a finished video: it lists the frames with
 * their repeats, derives the encoder settings, has WriteVideoFile write a temporary file and
 * renames that once it is complete. Two routes lead there. BuildFrameListAndEncodeSync takes its
 * settings from the target's preset, while WriteAviWithCodec builds an AVI from a chosen
 * compressor, or from raw pictures, and an optional Input.wav. The helpers for the frame list, the
 * frame rate and the file names serve both routes, so a change to one of them affects both.
 * VideoEncoder runs the first route on a worker thread and passes its callbacks on as signals.
 */
#include "video/EncodingBackends.h"

#include "common/Convert.h"
#include "common/Language.h"
#include "show/PictureSettings.h"
#include "video/EarlyMusicJoin.h"
#include "video/EncodeAudio.h"
#include "video/EncodeWriter.h"
#include "video/TargetPresets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

namespace vx {

namespace {

const QString kAviTarget = QStringLiteral("DIVX");
// Put before the final file name while the video is being written, so an unfinished file never
// carries the final name.
const QString kTempPrefix = QStringLiteral("~AWTemp");

// The one 3GP size choice that runs at 15 frames a second whatever the TV standard;
// EncodeFrameRate asks for it.
bool isThreeGpAtIndex3(const EncodeJob& job)
{
    return job.targetName == QLatin1String("3GP") && job.threeGpSizeIndex == 3;
}

QString tr(const char* english, const char* german)
{
    return IsGerman() ? QString::fromUtf8(german) : QString::fromUtf8(english);
}

// The callbacks are optional, and calling an empty std::function throws, hence the test before the
// call.
void emitMemo(const EncodeCallbacks& callbacks, const QString& line)
{
    if (callbacks.memo) {
        callbacks.memo(line);
    }
}

void emitLog(const EncodeCallbacks& callbacks, const QString& line)
{
    if (callbacks.log) {
        callbacks.log(line);
    }
}

QString safeTitle(const EncodeJob& job)
{
    return MakeFileNameSafe(job.showTitle);
}

// Removes the AVI of the old naming (title and target, no size).
void deleteOlderAvi(const EncodeJob& job)
{
    // For the title Trip and the target DIVX this is Trip_DIVX.avi. OutputFilePath adds the frame
    // size to the name, so the new video would not replace this file by itself.
    const QString older
        = QDir(job.outputFolder).filePath(safeTitle(job) + u'_' + job.targetName + QStringLiteral(".avi"));
    if (QFileInfo::exists(older)) {
        QFile::remove(older);
    }
}

// Moves the finished temporary file to its final name; an older video of
// that name is replaced in one step.
bool publish(const QString& temporary, const QString& final, QString* error)
{
    // Works because both names lie in the same folder: a rename across file systems would fail.
    // The caller removes the temporary file when this returns false.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(final).constData()) != 0) {
        *error = QStringLiteral("cannot rename %1 to %2").arg(temporary, final);
        return false;
    }
    return true;
}

// Ignores case. The result points into `list`, so the list must outlive it; null when no entry
// matches.
const AviCompressor* findCompressor(const std::vector<AviCompressor>& list, const QString& fourCC)
{
    for (const AviCompressor& c : list) {
        if (c.fourCC.compare(fourCC, Qt::CaseInsensitive) == 0) {
            return &c;
        }
    }
    return nullptr;
}

} // namespace

// The order of the tests matters: the PSP rate and the 3GP special case win over the TV standard.
// After them PAL gives 25, an NTSC disc 30000/1001 (about 29.97), and the other NTSC targets,
// unknown ones included, exactly 30.
FrameRate EncodeFrameRate(const EncodeJob& job)
{
    const TargetPreset* preset = FindTargetPreset(job.targetName);
    if (preset != nullptr && preset->pspRate) {
        return { 15000, 1001 };
    }
    if (isThreeGpAtIndex3(job)) {
        return { 15, 1 };
    }
    if (!job.ntsc) {
        return { 25, 1 };
    }
    if (preset != nullptr && preset->disc) {
        return { 30000, 1001 };
    }
    return { 30, 1 };
}

// The length of one frame in milliseconds, for turning display seconds into repeats. At 30000/1001
// it is 1000 x 1001 / 30000, about 33.37.
double FrameTimeMs(const EncodeJob& job)
{
    const FrameRate rate = EncodeFrameRate(job);
    if (rate.den == 1) {
        // 40, the double nearest to 1000/30 and the one nearest to 1000/15.
        return 1000.0 / rate.num;
    }
    return 1000.0 * rate.den / rate.num;
}

// A cell without readable seconds counts as 4 seconds, the same default BuildFrameList uses for a
// picture that has no cell.
int DisplaySecondsFromCell(const QString& cell)
{
    return DisplaySeconds(cell).value_or(4);
}

// Rounds down to whole frames: 4 seconds give 100 frames at 40 ms, but 119 at 30000/1001, where
// 4000 / 33.37 is 119.88.
int KeyFrameRepeats(int seconds, double frameTimeMs)
{
    const double repeats = std::floor(seconds * 1000.0 / frameTimeMs);
    // At least one frame, so a picture of 0 seconds still appears. The upper limit keeps the
    // conversion to int within range.
    return repeats < 1.0 ? 1 : static_cast<int>(std::min(repeats, 1.0e9));
}

void SortFrameFiles(QStringList& files)
{
    // Hyphens and case do not count in the first comparison, which covers the whole path as given
    // and not just the file name.
    const auto key = [](const QString& name) { return QString(name).remove(u'-').toLower(); };
    std::stable_sort(files.begin(), files.end(), [&](const QString& a, const QString& b) {
        const int order = key(a).compare(key(b));
        // Names with equal keys are ordered by their exact text, so a-b.jpg and ab.jpg come out in
        // the same order however the folder listed them.
        return order != 0 ? order < 0 : a < b;
    });
}

// Expands the sorted files into one entry per video frame: key pictures are repeated for their
// display time, the other files are shown for one frame. Example at 40 ms with cells of 5 and 3
// seconds: the key pictures get 25, 125 and 75 entries, and a fourth one would get 100.
QStringList BuildFrameList(const QStringList& frameFiles, const QStringList& timeCells, double frameTimeMs)
{
    QStringList sorted = frameFiles;
    SortFrameFiles(sorted);
    QStringList frames;
    int keyIndex = 0;
    for (const QString& file : sorted) {
        // Looks at the file name only, so a folder whose name contains the marker does not turn
        // its files into key pictures. Without a slash lastIndexOf gives -1 and the whole text is
        // examined.
        if (!QStringView(file).mid(file.lastIndexOf(u'/') + 1).contains(u"000Key.")) {
            frames.append(file);
            continue;
        }
        int seconds = 4;
        // The first key picture has no cell of its own and stands for one second. The cells
        // therefore start with the second key picture, which is why the index is shifted by one.
        if (keyIndex == 0) {
            seconds = 1;
        } else if (keyIndex <= timeCells.size()) {
            seconds = DisplaySecondsFromCell(timeCells[keyIndex - 1]);
        }
        const int repeats = KeyFrameRepeats(seconds, frameTimeMs);
        for (int r = 0; r < repeats; ++r) {
            frames.append(file);
        }
        ++keyIndex;
    }
    return frames;
}

// Files listed in the job take precedence; otherwise the work folder's JPEG files are used. The
// folder is read unsorted because the other overload sorts anyway.
QStringList BuildFrameList(const EncodeJob& job)
{
    if (!job.frameFiles.isEmpty()) {
        return BuildFrameList(job.frameFiles, job.pictureTimeCells, FrameTimeMs(job));
    }
    const QDir folder(job.workFolder);
    QStringList files;
    const QStringList names = folder.entryList({ QStringLiteral("*.jpg") }, QDir::Files, QDir::NoSort);
    for (const QString& name : names) {
        files.append(folder.filePath(name));
    }
    return BuildFrameList(files, job.pictureTimeCells, FrameTimeMs(job));
}

// A preset's fixed size wins over everything else. For an NTSC disc only the height is replaced,
// by 240 for VCD and 480 otherwise, and the job's width stays. Other targets use the job's size as
// it is.
FrameSize EncodedFrameSize(const EncodeJob& job)
{
    const TargetPreset* preset = FindTargetPreset(job.targetName);
    if (preset != nullptr && preset->fixedWidth > 0) {
        return { preset->fixedWidth, preset->fixedHeight };
    }
    if (preset != nullptr && preset->disc && job.ntsc) {
        return { job.frameWidth, job.targetName == QLatin1String("VCD") ? 240 : 480 };
    }
    return { job.frameWidth, job.frameHeight };
}

// Builds title_label-WIDTHxHEIGHT plus extension. An AVI is labelled with the first four
// characters of its compressor when one is set, for example Trip_XVID-720x576.avi. A target that
// is neither AVI nor a known preset gives an empty path.
QString OutputFilePath(const EncodeJob& job)
{
    QString label = job.targetName;
    QString extension;
    if (job.targetName == kAviTarget) {
        extension = QStringLiteral(".avi");
        if (!job.compressor.isEmpty()) {
            label = job.compressor.left(4);
        }
    } else if (const TargetPreset* preset = FindTargetPreset(job.targetName)) {
        extension = QLatin1String(preset->extension);
    } else {
        return {};
    }
    const FrameSize size = EncodedFrameSize(job);
    return QDir(job.outputFolder)
        .filePath(safeTitle(job) + u'_' + label + u'-' + QString::number(size.width) + u'x'
            + QString::number(size.height) + extension);
}

// Lies in the folder of the final file, so publish can simply rename it, and keeps the extension,
// from which the container is picked when no muxer is set. Empty when OutputFilePath is empty.
QString TemporaryOutputPath(const EncodeJob& job)
{
    const QString final = OutputFilePath(job);
    if (final.isEmpty()) {
        return {};
    }
    const QFileInfo info(final);
    return QDir(info.path()).filePath(kTempPrefix + info.fileName());
}

// Not the writer's sound source: WriteSettingsFor hands over the job's music files themselves.
// BuildFrameListAndEncodeSync removes this file when it finishes.
QString JoinedMusicPath(const EncodeJob& job)
{
    return QDir(job.workFolder).filePath(QStringLiteral("temp.mp3"));
}

// Translates the preset and the job into writer settings. An unknown target gives the defaults
// with an empty path, so callers check the preset first. The frame stream is passed as a bare
// pointer, so the job must outlive the settings.
VideoWriteSettings WriteSettingsFor(const EncodeJob& job)
{
    VideoWriteSettings settings;
    const TargetPreset* preset = FindTargetPreset(job.targetName);
    if (preset == nullptr) {
        return settings;
    }
    const FrameSize size = EncodedFrameSize(job);
    settings.path = TemporaryOutputPath(job);
    settings.frameStream = job.frameStream.get();
    settings.muxer = preset->muxer;
    settings.videoCodec = preset->videoCodec;
    settings.videoTag = preset->videoTag != nullptr ? QLatin1String(preset->videoTag) : QString();
    settings.width = size.width;
    settings.height = size.height;
    // Example: a 4:3 display at 720x576 gives 4 x 576 : 3 x 720 = 2304 : 2160, reduced to 16:15.
    // Presets without a display aspect keep square pixels.
    if (preset->displayAspectNum > 0 && preset->displayAspectDen > 0) {
        // The whole frame is shown at the display aspect: a pixel is
        // (display aspect x height / width) as wide as it is high.
        av_reduce(&settings.sampleAspectNum, &settings.sampleAspectDen,
            int64_t(preset->displayAspectNum) * size.height, int64_t(preset->displayAspectDen) * size.width,
            1 << 16);
    }
    settings.rate = EncodeFrameRate(job);
    // Without a preset bit rate it grows with the width: 320 pixels give 960000 bits per second.
    settings.bitRate = preset->videoBitRate > 0 ? preset->videoBitRate : size.width * 3000LL;
    settings.maxRate = preset->maxRate;
    settings.minRate = preset->minRate;
    settings.bufferSize = preset->bufferSize;
    settings.gop = job.ntsc ? preset->gopNtsc : preset->gopPal;
    settings.scanOffset = preset->scanOffset;
    if (preset->disc) {
        settings.pixelFormat = AV_PIX_FMT_YUV420P;
    }
    // MPEG-2 without B-frames: every GOP stands alone, so runs of GOPs are
    // encoded side by side (about 5 s each, short enough to keep every core
    // busy, long enough for the rate control to settle).
    if (qstrcmp(preset->videoCodec, "mpeg2video") == 0 && settings.gop > 0) {
        settings.segmentGops = 8;
    }
    // H.264: every encoder run is closed (it starts with an IDR picture that
    // clears all references), so runs are encoded side by side too, and a
    // second of one picture is encoded once and copied; the runs are cut
    // where a picture's still seconds begin and end. A GOP is one second
    // long (the encoder's own default allows up to ten).
    if (qstrcmp(preset->videoCodec, "libx264") == 0) {
        // Rounds to the nearest whole number of frames per second: 30000/1001 becomes 30, where
        // plain integer division would give 29. The segments need a GOP above 0, so this comes
        // before segmentGops is set.
        if (settings.gop <= 0) {
            settings.gop
                = std::max(1, (settings.rate.num + settings.rate.den / 2) / std::max(1, settings.rate.den));
        }
        settings.segmentGops = 8;
    }
    // Without music the audio fields keep their defaults, and empty sources mean a video without
    // sound. A preset value of 0 for rate or channels falls back to 44100 Hz stereo.
    if (!job.audioFiles.isEmpty()) {
        settings.audioSources = job.audioFiles;
        settings.audioCodec = preset->audioCodec;
        settings.sampleRate = preset->sampleRate > 0 ? preset->sampleRate : 44100;
        settings.channels = preset->channels > 0 ? preset->channels : 2;
        settings.audioBitRate = PresetAudioBitRate(*preset, job.audioBitrateKbps);
    }
    settings.packetSize = preset->packetSize;
    settings.muxRate = preset->muxRate;
    settings.preloadMicroseconds = preset->preloadMicroseconds;

    return settings;
}

// Counts only the pictures' own display time: one second for the first key picture, the cells, and
// 4 seconds for an end picture. Frames between key pictures are left out, hence "least". Cells of
// 5 and 3 seconds at 40 ms give 225, or 325 with the end picture. Each picture is rounded down
// separately, as in BuildFrameList, since rounding the sum could give more frames than the list
// has.
int LeastFrameCount(const EncodeJob& job, bool endPicture)
{
    const double frameTime = FrameTimeMs(job);
    int frames = KeyFrameRepeats(1, frameTime);
    for (const QString& cell : job.pictureTimeCells) {
        frames += KeyFrameRepeats(DisplaySecondsFromCell(cell), frameTime);
    }
    if (endPicture) {
        frames += KeyFrameRepeats(4, frameTime);
    }
    return frames;
}

EncodeResult BuildFrameListAndEncodeSync(
    const EncodeJob& job, const EncodeCallbacks& callbacks, std::stop_token stop)
{
    return BuildFrameListAndEncodeSync(job, callbacks, stop, nullptr);
}

// Runs the whole job on the calling thread and reports through the result. `early` may be null;
// otherwise it is music work started beforehand, used only if it fits this job's files and bit
// rate.
EncodeResult BuildFrameListAndEncodeSync(
    const EncodeJob& job, const EncodeCallbacks& callbacks, std::stop_token stop, EarlyMusicJoin* early)
{
    EncodeResult result;
    const TargetPreset* preset = FindTargetPreset(job.targetName);
    if (preset == nullptr) {
        result.message = QStringLiteral("unknown video target: ") + job.targetName;
        return result;
    }
    emitLog(callbacks, QStringLiteral("Start: AVI"));
    deleteOlderAvi(job);
    const QStringList frames = BuildFrameList(job);
    emitLog(callbacks, QStringLiteral("     Start: AviWriter"));
    if (frames.isEmpty()) {
        result.message = QStringLiteral("no frames in ") + job.workFolder;
        emitMemo(callbacks, QStringLiteral(" "));
        emitMemo(callbacks, QStringLiteral("***File open error: ") + result.message);
        emitMemo(callbacks, QStringLiteral(" "));
        return result;
    }

    const QString music = JoinedMusicPath(job);
    if (early != nullptr
        && (job.audioFiles.isEmpty() || !early->matches(job.audioFiles, job.audioBitrateKbps))) {
        early->cancel(); // started for another job: the writer reads the music itself
        // From here on null means that the music is checked afresh and the writer gets no sound
        // prepared ahead.
        early = nullptr;
    }
    // The exits below all go through here, so the early work is cancelled and the joined music
    // file removed on success, error and cancel alike.
    const auto finish = [&](EncodeResult r) {
        if (early != nullptr) {
            early->cancel();
        }
        QFile::remove(music);
        return r;
    };
    if (!job.audioFiles.isEmpty()) {
        emitLog(callbacks, QStringLiteral("Converting Audiofiles"));
        emitMemo(callbacks, QStringLiteral(" "));
        emitMemo(callbacks,
            tr("Converting AudioFiles, please wait...", "Konvertiere Audio Dateien, bitte warten Sie..."));
        emitMemo(callbacks, QStringLiteral(" "));
        QString error;
        const auto fileStarted = [&](int index) {
            emitMemo(callbacks,
                tr("Converting AudioFile Nr. ", "Konvertiere Audio Datei Nr. ") + QString::number(index + 1));
            emitMemo(callbacks, QStringLiteral(" "));
        };
        // Both ways call fileStarted with an index counted from 0, which the progress line shows
        // counted from 1.
        const bool joined = early != nullptr ? early->wait(&error, fileStarted, stop)
                                             : CheckMusicFiles(job.audioFiles, &error, fileStarted, stop);
        if (!joined) {
            // A stop also makes the music step return false, so the token tells a cancel, which
            // carries no message, from a real error.
            if (stop.stop_requested()) {
                result.cancelled = true;
                return finish(result);
            }
            emitMemo(callbacks, QStringLiteral(" "));
            emitMemo(callbacks, QStringLiteral("***Audio open error: ") + error);
            emitMemo(callbacks, QStringLiteral(" "));
            result.message = error;
            return finish(result);
        }
        emitLog(callbacks, QStringLiteral("Audiofiles converted"));
    }

    const FrameSize size = EncodedFrameSize(job);
    VideoWriteSettings settings = WriteSettingsFor(job);
    // The writer uses this pointer during WriteVideoFile; `early` is cancelled only in finish,
    // after the writer has returned.
    if (early != nullptr) {
        settings.soundAhead = early->soundAhead();
    }

    emitMemo(callbacks, QStringLiteral(" "));
    emitMemo(callbacks,
        QStringLiteral("frame input: r=%1/%2;s=%3*%4;bpp=24, %5 frames")
            .arg(settings.rate.num)
            .arg(settings.rate.den)
            .arg(size.width)
            .arg(size.height)
            .arg(frames.size()));
    emitLog(callbacks, QStringLiteral("Start Converting Video"));
    QString error;
    bool cancelled = false;
    const bool written = WriteVideoFile(settings, frames, callbacks, stop, &error, &cancelled);
    if (!written) {
        // The writer leaves a partial file behind on failure or cancel, and removing it is this
        // function's task.
        QFile::remove(settings.path);
        result.cancelled = cancelled;
        if (!cancelled) {
            emitMemo(callbacks, QStringLiteral(" "));
            emitMemo(callbacks, QStringLiteral("***Cannot convert, error: ") + error);
            emitMemo(callbacks, QStringLiteral(" "));
            result.message = error;
        }
        return finish(result);
    }
    const QString final = OutputFilePath(job);
    if (!publish(settings.path, final, &error)) {
        QFile::remove(settings.path);
        result.message = error;
        return finish(result);
    }
    emitMemo(callbacks, QStringLiteral("           "));
    emitMemo(callbacks, tr("Video Finalized!", "Video Finalisiert!"));
    emitLog(callbacks, QStringLiteral("     Fertig: AviWriter"));
    emitLog(callbacks, QStringLiteral("Completed: ") + job.targetName);
    result.ok = true;
    result.outputPath = final;
    return finish(result);
}

VideoEncoder::VideoEncoder(QObject* parent)
    : QObject(parent)
{
}

// The worker emits its signals through this object, so it is asked to stop and then joined before
// the object goes. On the worker's own thread wait detaches instead.
VideoEncoder::~VideoEncoder()
{
    cancel();
    wait();
}

// Returns true once the worker is started, not when the video is done; the outcome comes with the
// finished signal. A false return means that nothing was started and no signal follows. Starts
// must not overlap, since m_busy is tested and set in separate steps.
bool VideoEncoder::BuildFrameListAndEncode(const EncodeJob& job, QString* error)
{
    const auto refuse = [&](const QString& text) {
        if (error != nullptr) {
            *error = text;
        }
        return false;
    };
    if (m_busy.load()) {
        return refuse(QStringLiteral("the encoder is busy"));
    }
    if (FindTargetPreset(job.targetName) == nullptr) {
        return refuse(QStringLiteral("unknown video target: ") + job.targetName);
    }
    wait(); // the previous worker has ended; let it go
    m_busy = true;
    // The job is copied into the worker, so the caller may change or drop its own. The signals are
    // emitted on the worker thread; a direct connection runs its handler there too.
    m_worker = std::jthread([this, job](std::stop_token stop) {
        EncodeCallbacks callbacks;
        callbacks.memo = [this](const QString& line) { emit memoLine(line); };
        callbacks.log = [this](const QString& line) { emit logLine(line); };
        callbacks.errorLog = [this](const QString& line) { emit errorLogLine(line); };
        callbacks.progress = [this](int done, int total) { emit progress(done, total); };
        const EncodeResult result = BuildFrameListAndEncodeSync(job, callbacks, stop);
        // Cleared before the signal so that a handler of finished can start the next job right
        // away instead of being refused as busy.
        m_busy = false;
        emit finished(result.ok, result.cancelled, result.message, result.outputPath);
    });
    return true;
}

bool VideoEncoder::isBusy() const
{
    return m_busy.load();
}

// Only requests the stop and returns at once; the worker ends when the encoding code next looks at
// its token. Without a worker it does nothing.
void VideoEncoder::cancel()
{
    if (m_worker.joinable()) {
        m_worker.request_stop();
    }
}

void VideoEncoder::wait()
{
    // Called from the worker itself (a handler of its own signals connected
    // directly): it is about to end, so let it go instead of joining.
    if (m_worker.joinable() && m_worker.get_id() == std::this_thread::get_id()) {
        m_worker.detach();
        return;
    }
    if (m_worker.joinable()) {
        // Blocks until the job has ended by itself or through an earlier cancel; waiting alone
        // does not request a stop.
        m_worker.join();
    }
}

std::vector<AviCompressor> AviCompressors()
{
    // Built once, on the first call, and then copied to each caller. Only candidates whose encoder
    // this libavcodec offers are kept, in the order given here. DIVX and FMP4 share one encoder,
    // so they are present or absent together and differ only in the tag and name.
    static const std::vector<AviCompressor> all = [] {
        const std::vector<AviCompressor> candidates {
            { QStringLiteral("XVID"), QStringLiteral("libxvid"), QStringLiteral("XVID - Xvid MPEG-4") },
            { QStringLiteral("DIVX"), QStringLiteral("mpeg4"),
                QStringLiteral("DIVX - MPEG-4 (DivX compatible)") },
            { QStringLiteral("FMP4"), QStringLiteral("mpeg4"), QStringLiteral("FMP4 - FFmpeg MPEG-4") },
            { QStringLiteral("H264"), QStringLiteral("libx264"), QStringLiteral("H264 - H.264 (x264)") },
            { QStringLiteral("MJPG"), QStringLiteral("mjpeg"), QStringLiteral("MJPG - Motion JPEG") },
            { QStringLiteral("FFV1"), QStringLiteral("ffv1"), QStringLiteral("FFV1 - FFmpeg lossless") },
            { QStringLiteral("HFYU"), QStringLiteral("huffyuv"), QStringLiteral("HFYU - HuffYUV lossless") },
        };
        std::vector<AviCompressor> found;
        for (const AviCompressor& c : candidates) {
            if (avcodec_find_encoder_by_name(c.encoderName.toLatin1().constData()) != nullptr) {
                found.push_back(c);
            }
        }
        return found;
    }();
    return all;
}

// Writes the AVI on the calling thread. An empty job.compressor means uncompressed pictures; a
// named one that is not available is an error. False with an empty error text means cancelled.
bool WriteAviWithCodec(
    const EncodeJob& job, const EncodeCallbacks& callbacks, QString* error, std::stop_token stop)
{
    QString localError;
    QString& err = error != nullptr ? *error : localError;
    emitLog(callbacks, QStringLiteral("Start: AVI"));
    deleteOlderAvi(job);

    // Kept in a local variable because `compressor` points into it until the end of the function.
    const std::vector<AviCompressor> compressors = AviCompressors();
    const AviCompressor* compressor = nullptr;
    if (!job.compressor.isEmpty()) {
        compressor = findCompressor(compressors, job.compressor.left(4));
        if (compressor == nullptr) {
            err = QStringLiteral("compressor not available: ") + job.compressor;
            return false;
        }
    }

    VideoWriteSettings settings;
    const QString sound = QDir(job.workFolder).filePath(QStringLiteral("Input.wav"));
    if (QFileInfo::exists(sound)) {
        settings.audioSource = sound;
        settings.audioCodec = "pcm_s16le";
        settings.sampleRate = 44100;
        settings.channels = 2;
        // PCM has a fixed rate that follows from the format, 44100 x 2 x 16 bits per second, so
        // there is none to ask for.
        settings.audioBitRate = 0;
        emitLog(callbacks, QStringLiteral("     AviWriter: Audiodatei=Input.wav"));
    } else {
        emitLog(callbacks,
            QStringLiteral("     AviWriter: File not exist Input.wav --> creating AVI without Audio"));
    }

    EncodeJob aviJob = job;
    if (compressor != nullptr) {
        // The table's spelling replaces the job's, so a job that says xvid still gets XVID in its
        // file name. This has to happen before the output paths are made.
        aviJob.compressor = compressor->fourCC;
    }
    settings.path = TemporaryOutputPath(aviJob);
    settings.frameStream = job.frameStream.get();
    settings.muxer = "avi";
    settings.width = job.frameWidth;
    settings.height = job.frameHeight;
    settings.rate = EncodeFrameRate(aviJob);
    if (compressor == nullptr) {
        settings.videoCodec = "rawvideo";
        settings.pixelFormat = AV_PIX_FMT_BGR24;
    } else {
        settings.videoCodec = nullptr;
        settings.videoTag = compressor->fourCC;
        // Quality 10000 (highest) .. 4000 (low) as a fixed quantiser or x264's constant quality.
        const int quality = job.quality;
        const int qscale = quality >= 10000 ? 2
            : quality >= 9000               ? 3
            : quality >= 8000               ? 4
            : quality >= 6000               ? 6
                                            : 10;
        // x264 takes the quality as a constant rate factor: 10000 gives 16 + 2 x 2 = 20, 8500
        // gives 24, and anything below 6000 gives 36. The lossless encoders FFV1 and HuffYUV get
        // no quality value; the others use the quantiser directly.
        if (compressor->encoderName == QLatin1String("libx264")) {
            settings.crf = 16 + 2 * qscale;
        } else if (compressor->encoderName != QLatin1String("ffv1")
            && compressor->encoderName != QLatin1String("huffyuv")) {
            settings.qscale = qscale;
        }
        if (compressor->encoderName == QLatin1String("libx264")) {
            settings.pixelFormat = AV_PIX_FMT_YUV420P;
        }
    }
    // settings.videoCodec is a bare pointer into these bytes, so the array is declared at function
    // level to live until WriteVideoFile has returned.
    const QByteArray encoderName = compressor != nullptr ? compressor->encoderName.toLatin1() : QByteArray();
    if (compressor != nullptr) {
        settings.videoCodec = encoderName.constData();
    }

    settings.frameMemo = [](int n, int) {
        return u' ' + LangText(12002) + u' ' + QString::number(n) + u' ' + LangText(12003);
    };
    settings.frameLog = [](const QString& file) {
        return QStringLiteral("     AviWriter1.Bitmaps.Add: ") + QFileInfo(file).fileName();
    };

    const QStringList frames = BuildFrameList(aviJob);
    if (frames.isEmpty()) {
        err = QStringLiteral("no frames in ") + job.workFolder;
        return false;
    }
    bool cancelled = false;
    const bool written = WriteVideoFile(settings, frames, callbacks, stop, &err, &cancelled);
    emitLog(callbacks, QStringLiteral("     Start: AviWriter"));
    if (!written) {
        QFile::remove(settings.path);
        if (cancelled) {
            // Clears whatever text the writer left, so that the caller does not report a cancel as
            // an error.
            err.clear();
        }
        return false;
    }
    const QString final = OutputFilePath(aviJob);
    // The final name appears only now, after a complete write; if the rename fails the temporary
    // file is removed.
    if (!publish(settings.path, final, &err)) {
        QFile::remove(settings.path);
        return false;
    }
    emitLog(callbacks, QStringLiteral("     Fertig: AviWriter"));
    emitLog(callbacks, QStringLiteral("Completed: AVI"));
    return true;
}

} // namespace vx
