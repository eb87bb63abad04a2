/*
 * Keeps three things in step: the music files in the show folder, the names in Audio.ini and the
 * audio rows of the model. Adding checks and copies files, writes the list and then reloads the
 * rows from disk; deleting and moving change the rows first and write the list from them. A reload
 * remembers listed files that fail the format check, and each later write of the list names them
 * again, because the next reload deletes MP3 and WAV files that the list does not name. The rest
 * builds message texts and counts picture times and file sizes for the labels.
 */
#include "show/MusicList.h"

#include "common/AtomicFile.h"
#include "common/FileError.h"
#include "common/Folders.h"
#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "common/PathUtils.h"
#include "common/SysTools.h"
#include "common/SystemError.h"
#include "platform/CompanionPrograms.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"
#include "show/AudioInfo.h"
#include "show/PictureSettings.h"
#include "show/ShowFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace vx {
namespace {

// Ends the durations put into the rows as well as the label texts; FillAudioDurations reads the
// number back through secondsOf.
const QString kSecondsSuffix = QStringLiteral(" sec");

void say(const QString& text)
{
    Prompter::current().showMessage(text);
}

void reportFileError(const FileError& error)
{
    Prompter::current().messageBox(
        error.path() + QStringLiteral("\n") + error.reason(), QString(), Ok, PromptIcon::Error);
}

void makeWritable(const QString& path)
{
    makeOwnerWritable(path);
}

// Makes two spellings of a path comparable as text: "/a/./b" and "/a/c/../b" both give "/a/b".
// Links are not resolved, and the file need not exist.
QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Copies source to target through a temporary file beside the target, so that
// a failed copy leaves the old target as it was, and a file chosen from the
// show folder itself is never emptied by copying it onto itself. A symbolic
// link at the target is replaced, not written through. Throws FileError.
void copyReplacing(const QString& source, const QString& target)
{
    const QString canonicalSource = QFileInfo(source).canonicalFilePath();
    // canonicalFilePath is empty for a missing file, so the first test keeps two missing paths
    // from passing as the same file. A link at the target that leads to the source resolves to the
    // same path, but it goes on to be replaced by a real copy.
    if (!canonicalSource.isEmpty() && canonicalSource == QFileInfo(target).canonicalFilePath()
        && !QFileInfo(target).isSymLink()) {
        return;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        throw FileError(source, in.errorString());
    }
    // It has to be in the target's folder because rename cannot move a file to another file
    // system. While auto-remove is on, each throw below also deletes the temporary file.
    QTemporaryFile temp(QFileInfo(target).absolutePath() + QStringLiteral("/.music-copy-XXXXXX"));
    if (!temp.open()) {
        throw FileError(target, temp.errorString());
    }
    while (!in.atEnd()) {
        // Reads at most 1 MiB at a time, so that a long music file need not fit into memory.
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            throw FileError(source, in.errorString());
        }
        if (temp.write(chunk) != chunk.size()) {
            throw FileError(target, temp.errorString());
        }
    }
    // Writes are buffered, so a full disk may show only here. Checked before the rename, it still
    // leaves the old target untouched.
    if (!temp.flush()) {
        throw FileError(target, temp.errorString());
    }
    // QTemporaryFile creates its file for the owner alone; the copy is opened for reading by group
    // and others as well.
    temp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // std::rename puts the new file over an existing target in one step, whereas QFile::rename
    // refuses when the target exists.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData())
        != 0) {
        throw FileError(target, systemErrorText(errno));
    }
    // The file now has the target's name, so the destructor has no temporary file left to remove.
    temp.setAutoRemove(false);
}

QString secondsOf(const QString& durationText)
{
    return TimeWithoutSec(durationText).trimmed();
}

} // namespace

MusicList::MusicList(ShowModel& model)
    : m_model(model)
{
}

// ---------------------------------------------------------------------------
// Texts

QString MusicList::AudioCopyName(const QString& fileName)
{
    QString name = fileName;
    // Has to come before the blanks are replaced: "Song .MP3" would already be "Song_.MP3" and no
    // longer match. Only this form changes the case of the ending; "Song.MP3" keeps its own.
    name.replace(QStringLiteral(" .mp3"), QStringLiteral(".mp3"), Qt::CaseInsensitive);
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

QString MusicList::AudioTimeText(qint64 seconds)
{
    if (seconds == 0) {
        return QStringLiteral("0 sec");
    }
    return QStringLiteral("ca. ") + QString::number(seconds) + kSecondsSuffix;
}

QString MusicList::LimitMessage(bool photoArchiveMode)
{
    // The mode changes only the German text; the other languages have one wording for both.
    return pickByLanguage(CurrentLanguage(),
        { .german = photoArchiveMode
                ? QStringLiteral("Maximal 300 Audio-Dateien sind in einem Kestrovian möglich, sorry!")
                : QStringLiteral("Maximal 300 Audio-Dateien sind in einer Vilmora möglich, sorry!"),
            .english = QStringLiteral("You have reached the maximum of 300 Audio Files, sorry!"),
            .italian = QStringLiteral("È stato raggiunto il massimo di 300 file audio, mi spiace!"),
            .spanish = QStringLiteral("Has llegado al máximo de 300 archivos de audio, lo siento!"),
            .french = QStringLiteral("Vous avez atteint le maximum de 300 fichiers audio, désolé!") });
}

QString MusicList::FormatMessage(const QString& fileName)
{
    const QString paragraph = QStringLiteral("\n\n");
    return LangText(10012) + QLatin1Char(' ') + fileName + QLatin1Char(' ') + LangText(10013) + paragraph
        + LangText(10014) + paragraph + LangText(10015);
}

QString MusicList::BrokenMp3Message(const QString& path)
{
    return QStringLiteral("The File ") + path
        + QStringLiteral(" seems to be broken, please repair with a mp3 repair tool or use another mp3!");
}

QString MusicList::DrmMessage(const QString& path)
{
    if (IsGerman()) {
        return QStringLiteral("Die Datei ") + path
            + QStringLiteral(" ist DRM geschützt, diese Datei kann hier nicht benutzt werden, sorry!");
    }
    const QString ending = pickByLanguage(CurrentLanguage(),
        { .english = QStringLiteral(" is DRM Protected, these files can not be used here, sorry!"),
            .italian
            = QStringLiteral(" è protetti DRM, questi file non possono essere utilizzati qui, mi spiace!"),
            .spanish
            = QStringLiteral(" es DRM protegidos, estos archivos no se pueden utilizar aquí, lo siento!"),
            .french
            = QStringLiteral(" est protégé DRM, ces fichiers ne peuvent pas être utilisées ici, désolé!") });
    return QStringLiteral("The File ") + path + ending;
}

QString MusicList::FormatProblem(const AudioInfo& info, const QString& path)
{
    // A file that could not be read at all says so; the format message would
    // send the user to an audio converter for nothing.
    if (!info.error.isEmpty()) {
        return info.error;
    }
    return info.IsCdQuality() ? QString() : FormatMessage(QFileInfo(path).fileName());
}

QString MusicList::AddProblem(const QString& path)
{
    // The first problem found is the one returned, so a file gives one message at most. A reload
    // applies only FormatProblem, so the DRM and first-frame checks hold for files being added,
    // not for those already listed.
    const AudioInfo info = AudioInfo::Analyse(path);
    if (info.kind == AudioKind::Wma) {
        // A WMA file is not held to the format, but it must be one.
        if (!info.valid) {
            return FormatMessage(QFileInfo(path).fileName());
        }
        return info.drmProtected ? DrmMessage(path) : QString();
    }
    const QString problem = FormatProblem(info, path);
    if (!problem.isEmpty()) {
        return problem;
    }
    // An MP3 passes only when this text is exactly "0 bytes"; anything else, an empty text
    // included, refuses it.
    if (info.kind == AudioKind::Mp3 && info.FirstFrameText() != QStringLiteral("0 bytes")) {
        return BrokenMp3Message(path);
    }
    return {};
}

// ---------------------------------------------------------------------------
// Adding, removing, moving

void MusicList::OpenAudioBitBtnClick()
{
    if (!m_model.hasShow()) {
        return;
    }
    if (m_model.audio().count() >= kMaxAudioFiles) {
        say(LimitMessage(m_model.FKestrovianMode));
        return;
    }
    const QString filter = (IsGerman() ? QStringLiteral("Audio Dateien") : QStringLiteral("Audio Files"))
        + QStringLiteral(" (*.mp3 *.wav *.wma)");
    // The copy loop below stores the folder of each file it takes, so the next dialog opens where
    // the last one ended.
    const QString initialFolder
        = m_model.FAudioPath.isEmpty() ? Folders::instance().documentsDir() : m_model.FAudioPath;
    const QStringList files
        = Prompter::current().chooseFilesToOpen(LangText(1003), initialFolder, filter, true);

    // The names come from the list file and not from the rows, because the rows leave out files
    // that were held back by a reload.
    const QString folder = showFolder();
    QStringList list;
    const QString listFile = findFileCaseInsensitive(folder, kAudioIniName);
    if (!listFile.isEmpty()) {
        try {
            for (const QString& line : readLineFile(listFile)) {
                // A line that is no plain file name is not taken over, so it is gone from
                // Audio.ini once the list is written again.
                if (isPlainFileName(line.trimmed())) {
                    list << line.trimmed();
                }
            }
        } catch (const FileError& error) {
            // Writing a list without the unread names would drop their music.
            reportFileError(error);
            return;
        }
    }
    {
        HourglassGuard hourglass;
        // Every file is checked before any is copied, so that a refused one
        // leaves neither copies nor a changed show behind.
        for (const QString& file : files) {
            const QString problem = AddProblem(file);
            if (!problem.isEmpty()) {
                say(problem);
                return;
            }
        }
        // An untitled show's music still lies in the folder it was opened
        // from until the show is saved: it comes along first, so that the
        // list of the show's own folder keeps it.
        if (listFile.isEmpty() && !files.isEmpty()) {
            for (const AudioRow& row : m_model.audio().rows()) {
                if (insideShowFolder(row.path) || !QFileInfo(row.path).isFile()) {
                    continue;
                }
                const QString name = AudioCopyName(QFileInfo(row.path).fileName());
                try {
                    if (!QDir().mkpath(folder)) {
                        throw FileError(folder, QStringLiteral("The folder cannot be created."));
                    }
                    copyReplacing(row.path, folder + name);
                    list << name;
                } catch (const FileError& error) {
                    reportFileError(error);
                    // Returns instead of going on: a list written now would lack this row's name,
                    // and the reload would then drop it from the music.
                    return;
                }
            }
        }
        for (const QString& file : files) {
            m_model.markModified();
            FMusicChanged = true;
            const QFileInfo source(file);
            m_model.FAudioPath = withTrailingSlash(source.absolutePath());
            const QString name = AudioCopyName(source.fileName());
            try {
                if (!QDir().mkpath(folder)) {
                    throw FileError(folder, QStringLiteral("The folder cannot be created."));
                }
                copyReplacing(file, folder + name);
            } catch (const FileError& error) {
                say(QStringLiteral("File Error\n") + error.path() + QStringLiteral("\n") + error.reason());
                // Leaves the loop but not the method: when the second of three files fails, the
                // first is already copied and still has to be listed below.
                break;
            }
            // A name that is already listed is added again, which gives two rows for one file.
            // DeleteAudioBitBtnClick allows for that before it removes a file.
            list << name;
        }
    }
    // The list has to be written before the reload, which deletes MP3 and WAV files it does not
    // name; the fresh copies would be among them.
    writeAudioList(list);
    ReloadAudioList();
    if (m_model.audio().count() > 0 && hooks.selectFirstRow) {
        hooks.selectFirstRow();
    }
}

void MusicList::DeleteAudioBitBtnClick(const QList<int>& selectedRows)
{
    m_model.markModified();
    AudioTable& audio = m_model.audio();
    QList<int> rows;
    // Keeps each valid index once: from 2, 2 and 9 in a table of five rows only 2 remains.
    for (const int row : selectedRows) {
        if (row >= 0 && row < audio.count() && !rows.contains(row)) {
            rows << row;
        }
    }
    if (rows.isEmpty()) {
        say(LangText(10018));
        return;
    }
    if (Prompter::current().messageBox(
            LangText(1006) + QStringLiteral("?"), QString(), Yes | No, PromptIcon::Question)
        != Yes) {
        return;
    }
    // Comes after the question, so that a No leaves the player alone, and before the removal, so
    // that it no longer holds a file about to be deleted.
    if (hooks.closePlayer) {
        hooks.closePlayer();
    }
    // Highest index first: taking out row 4 leaves rows 1 to 3 where they are, while taking out
    // row 1 first would turn row 4 into row 3.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // The paths are collected while the indexes still fit; after the removal the same indexes
    // would mean other rows.
    QStringList removedPaths;
    for (const int row : rows) {
        removedPaths << audio.row(row).path;
    }
    audio.removeRowsAt(rows);
    for (const QString& path : removedPaths) {
        // Looks only at the rows that remain, since a removed row would otherwise find itself.
        // When two rows of one file are removed together, the first pass deletes the file and the
        // second finds it gone.
        const bool stillPlayed = std::any_of(audio.rows().begin(), audio.rows().end(),
            [&](const AudioRow& other) { return cleanAbsolute(other.path) == cleanAbsolute(path); });
        if (!stillPlayed && insideShowFolder(path) && QFileInfo(path).isFile()) {
            makeWritable(path);
            QFile::remove(path);
        }
    }
    writeAudioListFromGrid();
    // The rows are already right, but the total time and the show information are not counted
    // again here. The flag makes the next RefreshMusicList reload, which does both.
    FMusicChanged = true;
    tellTrackCount();
}

void MusicList::MoveAudioRow(int from, int to)
{
    AudioTable& audio = m_model.audio();
    if (from < 0 || from >= audio.count() || to < 0 || from == to) {
        return;
    }
    audio.moveRowTo(from, to);
    writeAudioListFromGrid();
}

QString MusicList::SelectedAudioFile(const QList<int>& selectedRows) const
{
    int last = -1;
    for (const int row : selectedRows) {
        if (row >= 0 && row < m_model.audio().count()) {
            // Last means furthest down in the table, whatever the order of selection: 4, 1, 3
            // gives row 4.
            last = std::max(last, row);
        }
    }
    if (last < 0) {
        say(LangText(10023));
        return {};
    }
    return m_model.audio().row(last).path;
}

// ---------------------------------------------------------------------------
// Reloading

void MusicList::ReloadAudioList()
{
    HourglassGuard hourglass;
    const QString folder = showFolder();
    // Forgets what the previous reload held back, also when no show is open; reloadFromList
    // collects the names anew.
    m_heldBack.clear();
    if (!m_model.hasShow()) {
        m_model.audio().clear();
        tellTrackCount();
        FMusicChanged = false;
        return;
    }
    // Ties the held-back names to this folder, so that writeAudioList does not put them into
    // another folder's list after the show folder changes.
    m_heldBackFolder = folder;
    const QString listFile = findFileCaseInsensitive(folder, kAudioIniName);
    if (!listFile.isEmpty()) {
        try {
            reloadFromList(listFile);
        } catch (const FileError& error) {
            // Without its list nothing can be told apart from leftovers: the
            // rows and the files stay as they are.
            reportFileError(error);
            return;
        }
    } else {
        reloadFromFolder();
    }
    FillAudioDurations();
    UpdateShowInfo();
    // Brings the list in line with what was found: names take the spelling of the files, and lines
    // without a file fall out. Held-back names move to the end, so a, b, c with a failing b
    // becomes a, c, b.
    writeAudioListFromGrid();
    tellTrackCount();
    // Reached only when the list could be read. The return after a read error leaves the flag as
    // it was, so a pending change is tried again by RefreshMusicList.
    FMusicChanged = false;
}

void MusicList::reloadFromList(const QString& listFile)
{
    const QString folder = showFolder();
    // Read before any row or file is touched, so that an exception here leaves both unchanged for
    // the handler in ReloadAudioList.
    const QStringList lines = readLineFile(listFile);
    std::vector<AudioRow> rows;
    QStringList problems;
    // Names the clean-up must spare: the lines as written and the files they
    // found, whose names may differ in case.
    QSet<QString> listed;
    for (const QString& line : lines) {
        const QString name = line.trimmed();
        if (!isPlainFileName(name)) {
            continue;
        }
        listed << name;
        const QString path = findFileCaseInsensitive(folder, name);
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            continue;
        }
        // The clean-up compares names with regard to case. For a line "song.mp3" and a file
        // "Song.mp3" it would delete the listed file if only the line were noted.
        listed << QFileInfo(path).fileName();
        // WMA files are exempt from the format here as they are in AddProblem, so they always get
        // a row when the file exists.
        if (AudioInfo::KindOf(path) != AudioKind::Wma) {
            const QString problem = FormatProblem(AudioInfo::Analyse(path), path);
            if (!problem.isEmpty()) {
                problems << problem;
                // The file gets no row, but its name is already in listed, which spares it below,
                // and writeAudioList will name it again.
                m_heldBack << QFileInfo(path).fileName();
                continue;
            }
        }
        rows.push_back(rowFor(path));
    }
    // The rows are in place before the first message opens, so the table is already the new one
    // while the user reads.
    m_model.audio().setRows(std::move(rows));
    for (const QString& problem : problems) {
        say(problem);
    }
    // WMA is not among the masks: an unlisted WMA file stays in the folder.
    for (const QString& mask : { QStringLiteral("*.mp3"), QStringLiteral("*.wav") }) {
        for (const QString& name : filesMatchingMask(folder, mask)) {
            if (!listed.contains(name)) {
                makeWritable(folder + name);
                QFile::remove(folder + name);
            }
        }
    }
}

void MusicList::reloadFromFolder()
{
    const QString folder = showFolder();
    AudioTable& audio = m_model.audio();
    audio.clear();
    QStringList names = filesMatchingMask(folder, QStringLiteral("*.mp3"));
    names += filesMatchingMask(folder, QStringLiteral("*.wav"));
    // Orders both kinds together without regard to case, so "b.wav" comes between "A.mp3" and
    // "c.mp3".
    std::stable_sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Once this list is written, the next reload goes through reloadFromList, which deletes MP3
    // and WAV files that are not on it.
    writeAudioList(names);
    for (const QString& name : names) {
        const QString path = folder + name;
        audio.appendRow(rowFor(path));
        // A file that fails is reported but keeps its row here; a later reload through the list
        // holds it back instead.
        const QString problem = FormatProblem(AudioInfo::Analyse(path), path);
        if (!problem.isEmpty()) {
            say(problem);
        }
    }
}

void MusicList::RefreshMusicList()
{
    // The player is closed first, because the reload may delete files from the show folder.
    if (hooks.closePlayer) {
        hooks.closePlayer();
    }
    if (FMusicChanged) {
        ReloadAudioList();
    }
    tellTrackCount();
}

void MusicList::FillAudioDurations()
{
    AudioTable& audio = m_model.audio();
    qint64 total = 0;
    for (int i = 0; i < audio.count(); ++i) {
        AudioRow row = audio.row(i);
        const AudioTags tags = AudioInfo::ReadAudioTags(row.path);
        // Without a length in the tags the row keeps the duration it had.
        if (tags.seconds) {
            row.duration = QString::number(*tags.seconds) + kSecondsSuffix;
        }
        // A WAV row keeps the title that rowFor took from the file name, and its other tag cells
        // stay as they are.
        if (AudioInfo::KindOf(row.path) != AudioKind::Wav) {
            row.genre = tags.genre;
            row.artist = tags.artist;
            row.album = tags.album;
            // A title that is empty or a single blank counts as none, so the file name stays
            // visible as the title.
            if (!tags.title.isEmpty() && tags.title != QStringLiteral(" ")) {
                row.title = tags.title;
            }
        }
        audio.replaceRow(i, row);
        // Counted from the row's text and not from the tags, so that a duration kept from before
        // is included. Text that is no whole number adds 0.
        total += secondsOf(row.duration).toLongLong();
    }
    tellTrackCount();
    if (hooks.audioTimeText) {
        hooks.audioTimeText(AudioTimeText(total));
    }
}

void MusicList::StartRipper()
{
    RunRipper(m_model.folders.programFolder, m_model.folders.appDataFolder, m_model.FShowFolder);
    ReloadAudioList();
}

// ---------------------------------------------------------------------------
// Show information

qint64 MusicList::CountShowTime(PictureTable& pictures)
{
    // For example, times of 5 and -2 and an empty cell give 6 + 1 + 5 = 12 seconds.
    qint64 total = 0;
    for (int i = 0; i < pictures.count(); ++i) {
        const QString time = secondsOf(pictures.row(i).time);
        if (time.isEmpty()) {
            total += kEmptyTimeSeconds;
            continue;
        }
        bool whole = false;
        const int seconds = time.toInt(&whole);
        if (whole) {
            // Counted wide, and a time below zero from an old file as none, so
            // that no show's total can run over or turn negative.
            total += qint64(std::max(seconds, 0)) + 1;
        } else {
            pictures.setField(i, GTime, QStringLiteral("3 sec"));
            total += 3;
        }
    }
    return total;
}

ShowInfoTexts MusicList::ShowInfo(PictureTable& pictures, const QString& showFolder)
{
    ShowInfoTexts texts;
    const int count = pictures.count();
    const qint64 total = CountShowTime(pictures);
    texts.picNr = QString::number(count);
    texts.showTime
        = (count > 0 ? QStringLiteral("ca. ") : QString()) + QString::number(total) + kSecondsSuffix;
    texts.zielfenster
        = LangText(594) + QLatin1Char(' ') + QString::number(count) + QLatin1Char(' ') + LangText(595);

    // Compared with the suffix in lower case, so "Photo.JPG" counts too. Files with other endings
    // add nothing to the size.
    static const QSet<QString> counted
        = { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("ini"), QStringLiteral("dll"),
              QStringLiteral("mp3"), QStringLiteral("wma"), QStringLiteral("wav"), QStringLiteral("exe") };
    qint64 bytes = 0;
    if (!showFolder.isEmpty()) {
        // Takes the files directly in the folder, hidden ones included, and does not go into
        // sub-folders.
        const QFileInfoList files = QDir(showFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& file : files) {
            if (counted.contains(file.suffix().toLower())) {
                bytes += file.size();
            }
        }
    }
    // Whole mebibytes, rounded down, plus 2: 5,500,000 bytes give 5 + 2, shown as "ca. 7 Mb", and
    // a folder without counted files gives "ca. 2 Mb".
    texts.cdSize
        = QStringLiteral("ca. ") + QString::number(bytes / (1024 * 1024) + 2) + QStringLiteral(" Mb");
    return texts;
}

void MusicList::UpdateShowInfo()
{
    const ShowInfoTexts texts = ShowInfo(m_model.pictures(), m_model.FShowFolder);
    if (hooks.showInfo) {
        hooks.showInfo(texts);
    }
    if (diskspace) {
        diskspace->Diskspace();
    }
}

// ---------------------------------------------------------------------------
// Small helpers

QString MusicList::showFolder() const
{
    // Ends in a slash, so that callers can append a file name directly, as in folder + name.
    return withTrailingSlash(m_model.FShowFolder);
}

// Compares the folder that holds the file, so a file in a sub-folder of the show folder counts as
// outside. DeleteAudioBitBtnClick relies on this before it deletes anything.
bool MusicList::insideShowFolder(const QString& path) const
{
    return m_model.hasShow()
        && cleanAbsolute(QFileInfo(path).absolutePath()) == cleanAbsolute(m_model.FShowFolder);
}

// Fills only the path and a title from the file name; FillAudioDurations adds duration and tags
// later and may replace the title.
AudioRow MusicList::rowFor(const QString& path) const
{
    AudioRow row;
    row.path = path;
    row.title = FileBaseName(FileNameOfPath(path));
    return row;
}

void MusicList::writeAudioList(QStringList names)
{
    const QString folder = showFolder();
    if (!m_model.hasShow() || !QFileInfo(folder).isDir()) {
        return;
    }
    if (m_heldBackFolder == folder) {
        for (const QString& name : m_heldBack) {
            // A held-back file that has since gone from the disk is dropped, and a name the caller
            // already gave is not listed twice.
            if (!names.contains(name) && QFileInfo::exists(folder + name)) {
                names << name;
            }
        }
    }
    try {
        SaveShowFile(folder, kAudioIniName, lineFileContent(names));
    } catch (const FileError& error) {
        // The error ends here: callers are not told that the write failed and carry on.
        reportFileError(error);
    }
}

// The order of the rows becomes the order of the lines, which reloadFromList turns back into the
// order of the rows.
void MusicList::writeAudioListFromGrid()
{
    QStringList names;
    for (const AudioRow& row : m_model.audio().rows()) {
        names << QFileInfo(row.path).fileName();
    }
    writeAudioList(names);
}

void MusicList::tellTrackCount()
{
    if (hooks.audioTrackText) {
        hooks.audioTrackText(QString::number(m_model.audio().count()));
    }
}

} // namespace vx
