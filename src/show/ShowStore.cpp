#include "show/ShowStore.h"

#include "common/AtomicFile.h"
#include "common/CpuCores.h"
#include "common/FileCopy.h"
#include "common/FileDescriptor.h"
#include "common/FileError.h"
#include "common/FileSet.h"
#include "common/Folders.h"
#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "common/PathUtils.h"
#include "common/SysTools.h"
#include "common/TitleCase.h"
#include "platform/CompanionPrograms.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"
#include "show/PictureSettings.h"
#include "show/ShowList.h"
#include "show/ShowPictures.h"
#include "show/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace vx {

namespace {

const QString kThumbPrefix = QStringLiteral("_THUMB_");
const QString kSecondsSuffix = QStringLiteral(" sec");
// The date a picture without any date reports; the file's date stands in.
const QString kZeroDate = QStringLiteral("30.12.1899");

// The texts of this file's messages in the five languages.
const LanguageLiterals kLoadFailed { .german = QStringLiteral("Die Vorführung konnte nicht geöffnet werden."),
    .english = QStringLiteral("The show could not be opened."),
    .italian = QStringLiteral("Impossibile aprire la presentazione."),
    .spanish = QStringLiteral("No se pudo abrir la presentación."),
    .french = QStringLiteral("Impossible d'ouvrir le diaporama.") };
const LanguageLiterals kSaveFailed { .german
    = QStringLiteral("Die Vorführung konnte nicht vollständig gespeichert werden."),
    .english = QStringLiteral("The show could not be saved completely."),
    .italian = QStringLiteral("Impossibile salvare completamente la presentazione."),
    .spanish = QStringLiteral("No se pudo guardar la presentación por completo."),
    .french = QStringLiteral("Impossible d'enregistrer entièrement le diaporama.") };
const LanguageLiterals kDeleteFailed { .german
    = QStringLiteral("Der Ordner der Vorführung konnte nicht gelöscht werden."),
    .english = QStringLiteral("The show's folder could not be deleted."),
    .italian = QStringLiteral("Impossibile eliminare la cartella della presentazione."),
    .spanish = QStringLiteral("No se pudo eliminar la carpeta de la presentación."),
    .french = QStringLiteral("Impossible de supprimer le dossier du diaporama.") };
const LanguageLiterals kAddFailed { .german
    = QStringLiteral("Das Bild kann nicht in die Vorführung aufgenommen werden."),
    .english = QStringLiteral("The picture cannot be added to the show."),
    .italian = QStringLiteral("Impossibile aggiungere l'immagine alla presentazione."),
    .spanish = QStringLiteral("No se puede añadir la imagen a la presentación."),
    .french = QStringLiteral("Impossible d'ajouter l'image au diaporama.") };
const LanguageLiterals kNoFile { .german = QStringLiteral("Die Datei ist nicht vorhanden."),
    .english = QStringLiteral("The file does not exist."),
    .italian = QStringLiteral("Il file non esiste."),
    .spanish = QStringLiteral("El archivo no existe."),
    .french = QStringLiteral("Le fichier n'existe pas.") };
// A named pipe, a device, a socket or a folder under a picture's name.
const LanguageLiterals kNotPictureFile { .german = QStringLiteral("Dies ist keine Bilddatei."),
    .english = QStringLiteral("This is not a picture file."),
    .italian = QStringLiteral("Questo non è un file di immagine."),
    .spanish = QStringLiteral("Esto no es un archivo de imagen."),
    .french = QStringLiteral("Ce n'est pas un fichier d'image.") };
const LanguageLiterals kEmptyFile { .german = QStringLiteral("Die Datei ist leer."),
    .english = QStringLiteral("The file is empty."),
    .italian = QStringLiteral("Il file è vuoto."),
    .spanish = QStringLiteral("El archivo está vacío."),
    .french = QStringLiteral("Le fichier est vide.") };
const LanguageLiterals kNoFolder { .german = QStringLiteral("Der Ordner kann nicht angelegt werden."),
    .english = QStringLiteral("The folder cannot be created."),
    .italian = QStringLiteral("Impossibile creare la cartella."),
    .spanish = QStringLiteral("No se puede crear la carpeta."),
    .french = QStringLiteral("Impossible de créer le dossier.") };

const LanguageLiterals kBadName { .german = QStringLiteral("Der Dateiname ist nicht verwendbar."),
    .english = QStringLiteral("The file name cannot be used."),
    .italian = QStringLiteral("Il nome del file non è utilizzabile."),
    .spanish = QStringLiteral("El nombre del archivo no se puede usar."),
    .french = QStringLiteral("Le nom du fichier n'est pas utilisable.") };

// English where the language is not one of the five.
QString localText(const LanguageLiterals& literals)
{
    const QString text = pickByLanguage(CurrentLanguage(), literals);
    return text.isEmpty() ? literals.english : text;
}

// One message for a failed operation, naming every file and why.
void reportFailure(const QString& lead, const QList<QPair<QString, QString>>& failures)
{
    QString text = lead;
    for (const auto& [path, reason] : failures) {
        text += QStringLiteral("\n\n") + path + QStringLiteral("\n") + reason;
    }
    Prompter::current().messageBox(text, QString(), Ok, PromptIcon::Error);
}

void reportFailure(const QString& lead, const QString& path, const QString& reason)
{
    reportFailure(lead, { { path, reason } });
}

void makeWritable(const QString& path)
{
    makeOwnerWritable(path);
}

bool sameFolder(const QString& a, const QString& b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath())
        == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// The picture a path column names; older lists put a prefix before a '>'.
QString picturePathOf(const QString& column)
{
    const qsizetype mark = column.indexOf(u'>');
    return mark < 0 ? column : column.mid(mark + 1);
}

// A picture's name as its copy in the show folder gets it: characters that
// would split or mangle its line in Pictures.ini become '_', and blanks at
// the ends (which the reader trims) are dropped.
QString copyNameFor(const QString& sourcePath)
{
    QString name = QFileInfo(sourcePath).fileName();
    for (QChar& c : name) {
        if (c == u'|' || c == u'\\' || c == u'\r' || c == u'\n') {
            c = u'_';
        }
    }
    return name.trimmed();
}

// Why a file cannot become a picture of the show, found before it is decoded
// (damaged and oversized pictures are refused by the thumbnail maker); empty
// when nothing is known against it. `opened` receives the file that was
// checked, which is the one copied into the show, also when its name is
// given to another file in between.
QString pictureProblem(const QString& path, FileDescriptor& opened)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        return localText(kNoFile);
    }
    // Told apart without opening it: opening a pipe would wait for a writer.
    if (!info.isFile()) {
        return localText(kNotPictureFile);
    }
    const int fd = openRegularFile(path);
    if (fd < 0) {
        return localText(errno == ENOENT ? kNoFile : kNotPictureFile);
    }
    opened.reset(fd);
    struct stat facts;
    if (::fstat(opened.get(), &facts) == 0 && facts.st_size == 0) {
        return localText(kEmptyFile);
    }
    return {};
}

PlayerSettings playerSettingsOf(const ShowSettings& s, int effect)
{
    PlayerSettings p;
    p.endlessPlay = s.endlessPlay;
    p.fullscreen = s.fullscreen;
    p.manual = s.manual;
    p.captionsVisible = s.captionsVisible;
    p.fileNamesVisible = s.fileNamesVisible;
    p.backgroundColor = s.backgroundColor;
    p.textColor = s.textColor;
    p.effect = effect;
    p.textOffset = s.textOffset;
    return p;
}

// Copies a file of the show into its folder, under a unique name when the
// name is taken. Returns the copy's path; throws FileError.
QString copyIntoFolder(const QString& source, const QString& folder)
{
    QString target = withTrailingSlash(folder) + QFileInfo(source).fileName();
    if (QFileInfo::exists(target)) {
        target = UniqueTargetName(target);
    }
    copyFileChecked(source, target);
    makeWritable(target);
    return target;
}

} // namespace

ShowStore::ShowStore(ShowModel& model)
    : m_model(model)
{
}

// ---------------------------------------------------------------------------
// Loading

bool ShowStore::LoadShow(const QString& folderArgument)
{
    HourglassGuard hourglass;
    const QString folder = withoutTrailingSlash(folderArgument);
    // Everything is read before the model changes, so that a show that
    // cannot be opened leaves the open one as it was.
    std::optional<VilmoraFile> vilmora;
    ShowSettingsFile settingsFile;
    PicturesFile list;
    std::optional<OptionsFile> options;
    // A save that was cut short is finished (or undone) first, so that the
    // files read below all belong to one save.
    FinishInterruptedShowSave(folder);
    try {
        vilmora = VilmoraFile::load(folder);
        if (vilmora) {
            settingsFile = ShowSettingsFile::load(folder);
            list = PicturesFile::load(folder);
            options = OptionsFile::load(folder, int(list.lines.size()));
        }
    } catch (const FileError& error) {
        reportFailure(localText(kLoadFailed), error.path(), error.reason());
        return false;
    }

    if (!vilmora) {
        m_model.FDefaultTime = QStringLiteral("4");
        m_model.FShowTitle.clear();
        ShowSettings s = m_model.settings();
        s.title.clear();
        m_model.setSettings(s);
        if (hooks.showCaption) {
            hooks.showCaption(false, QString());
        }
        finishLoad();
        return true;
    }

    std::vector<PictureRow> rows = readPictureRows(folder, list, options ? &*options : nullptr);

    applyLoadedSettings(*vilmora, settingsFile, options ? &*options : nullptr);
    m_model.FShowFolder = folder;
    m_model.pictures().setRows(std::move(rows));
    m_model.FCurrentRow = 0;
    // The music list is read while FShowFolder is the folder just opened; an
    // untitled show's music then stays listed from there until it is saved.
    m_model.audio().clear();
    if (hooks.reloadAudioList) {
        hooks.reloadAudioList();
    }
    if (hooks.progressFinished) {
        hooks.progressFinished();
    }
    if (m_model.FShowTitle.isEmpty()) {
        // An untitled show is saved as a new show; its files are copied there then.
        m_model.FShowFolder = withoutTrailingSlash(
            NextShowFolderName(m_model.folders.showsRoot, CurrentLanguage(), &m_model.FShowNumber));
    }
    if (hooks.updateShowInfo) {
        hooks.updateShowInfo();
    }
    if (hooks.writeProgramSettings) {
        hooks.writeProgramSettings();
    }
    DeleteOrphanThumbnails(m_model.FShowFolder);
    if (hooks.showLoaded) {
        hooks.showLoaded();
    }
    finishLoad();
    return true;
}

std::vector<PictureRow> ShowStore::readPictureRows(
    const QString& folder, const PicturesFile& list, const OptionsFile* options) const
{
    std::vector<PictureRow> rows;
    const int total = int(list.lines.size()) - 1;
    if (total < 0) {
        return rows;
    }
    if (hooks.progress) {
        hooks.progress(0, total);
    }
    // The folder is listed once for all the names looked up in it.
    const FolderNames names(folder);

    // The pictures are examined on a pool, each worker taking the next row;
    // this thread calls the hooks and collects the rows in list order.
    struct Slot {
        bool finished = false;
        bool kept = false; // the picture is there and has its row
        bool madeThumbnail = false;
        PictureRow row;
        std::exception_ptr error;
    };
    std::vector<Slot> results(list.lines.size());
    std::mutex mutex;
    std::condition_variable changed;
    int nextRow = 0;
    bool stopping = false;
    const auto work = [&] {
        for (;;) {
            int i = 0;
            {
                std::lock_guard lock(mutex);
                if (stopping || nextRow > total) {
                    return;
                }
                i = nextRow++;
            }
            Slot slot;
            try {
                const PictureLine& line = list.lines[std::size_t(i)];
                // Only a plain name inside the show folder is used; anything
                // else is treated like a missing picture.
                const QString path = isPlainFileName(line.fileName) ? names.find(line.fileName) : QString();
                if (!path.isEmpty() && QFileInfo(path).isFile()) {
                    slot.row = readPictureRow(path, names, &slot.madeThumbnail);
                    slot.kept = true;
                }
            } catch (...) {
                slot.error = std::current_exception();
            }
            slot.finished = true;
            {
                std::lock_guard lock(mutex);
                results[std::size_t(i)] = std::move(slot);
            }
            changed.notify_all();
        }
    };
    const int workerCount = std::clamp(usableCoreCount(), 1, total + 1);
    std::vector<std::thread> workers;
    workers.reserve(std::size_t(workerCount));
    for (int w = 0; w < workerCount; ++w) {
        workers.emplace_back(work);
    }
    const auto stopWorkers = [&] {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
    };

    rows.reserve(list.lines.size());
    for (int i = 0; i <= total; ++i) {
        if (total > 0 && hooks.progress) {
            hooks.progress(i, total);
        }
        Slot slot;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return results[std::size_t(i)].finished; });
            slot = std::move(results[std::size_t(i)]);
        }
        if (slot.error) {
            stopWorkers();
            std::rethrow_exception(slot.error);
        }
        if (slot.madeThumbnail) {
            const int percent = total > 0 ? int(std::nearbyint(i * 100.0 / total)) : 0;
            setStatus(LangText(14000) + u' ' + QString::number(percent) + u' ' + LangText(14001));
            setStatus(QStringLiteral("Complete"));
        }
        if (!slot.kept) {
            continue;
        }
        PictureRow row = std::move(slot.row);
        row.text = list.lines[std::size_t(i)].caption;
        if (options) {
            const OptionsFile::Row& stored = options->rows[std::size_t(i)];
            row.effect = stored.effect;
            row.time = stored.time + kSecondsSuffix;
        } else {
            row.effect = DefaultEffectName();
            row.time = QStringLiteral("4") + kSecondsSuffix;
        }
        rows.push_back(std::move(row));
    }
    stopWorkers();
    return rows;
}

PictureRow ShowStore::readPictureRow(const QString& path, const FolderNames& names, bool* madeThumbnail) const
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    PictureRow row;
    row.fileName = TitleCaseText(FileBaseName(name));
    row.path = path;
    row.fileDate = FileDateText(path);
    try {
        PictureFacts facts;
        QString thumbnail = names.find(ShowThumbnailFileName(name));
        if (!thumbnail.isEmpty()) {
            facts = ReadPictureFacts(path);
        } else {
            thumbnail = ShowThumbnailName(path);
            *madeThumbnail = true;
            facts = MakeThumbnailFile(path, thumbnail, m_model.folders.tempFolder);
        }
        row.thumb = JpegToBmp(thumbnail);
        row.quality = facts.ok ? QualityBySum(facts.width + facts.height) : -1;
        row.date = facts.dateText;
    } catch (const std::exception&) {
        // A picture that cannot be examined still keeps its place in the show.
    }
    if (row.date.isEmpty() || row.date == kZeroDate) {
        row.date = row.fileDate;
    }
    // Older versions left a bitmap copy of the thumbnail behind.
    const QString staleBitmap = names.find(kThumbPrefix + FileBaseName(name) + ".bmp");
    if (!staleBitmap.isEmpty()) {
        makeWritable(staleBitmap);
        QFile::remove(staleBitmap);
    }
    return row;
}

void ShowStore::applyLoadedSettings(
    const VilmoraFile& vilmora, const ShowSettingsFile& settingsFile, const OptionsFile* options)
{
    m_model.FShowTitle = vilmora.title;
    m_model.FDefaultTime = vilmora.time;
    if (hooks.showCaption) {
        hooks.showCaption(true, vilmora.title);
    }
    // The show's own settings; the burn boxes are never stored with a show
    // and keep the program's values.
    ShowSettings s = m_model.settings();
    const PlayerSettings& p = settingsFile.settings;
    s.title = vilmora.title;
    s.endlessPlay = p.endlessPlay;
    s.fullscreen = p.fullscreen;
    s.manual = p.manual;
    s.captionsVisible = p.captionsVisible;
    s.fileNamesVisible = p.fileNamesVisible;
    s.backgroundColor = p.backgroundColor;
    s.textColor = p.textColor;
    s.textOffset = p.textOffset;
    m_model.FEffect = p.effect;
    if (options) {
        bool ok = false;
        const int size = options->fontSize.trimmed().toInt(&ok);
        s.fontName = fontNameFor(options->font, options->fontText);
        s.fontSize = ok ? size : 14;
        s.fontBold = options->bold;
    } else {
        s.fontName = fontNameFor(-1, QString());
        s.fontSize = 14;
        s.fontBold = false;
    }
    m_model.setSettings(s);
}

void ShowStore::finishLoad()
{
    m_model.setShowModified(false);
    m_model.FDiscardShow = false;
    countChanged();
}

// ---------------------------------------------------------------------------
// Saving

bool ShowStore::SaveShow(bool startPlayer)
{
    if (!m_model.hasShow()) {
        return false;
    }
    HourglassGuard hourglass;
    // An emptied title box keeps the title the show had.
    const QString boxTitle = m_model.settings().title;
    if (!boxTitle.trimmed().isEmpty()) {
        m_model.FShowTitle = boxTitle;
    }
    if (hooks.showCaption) {
        hooks.showCaption(true, m_model.FShowTitle);
    }
    if (m_model.FShowTitle.trimmed().isEmpty()) {
        Prompter::current().showMessage(LangText(10001));
        return false;
    }

    if (m_model.pictures().count() == 0 && !hasMusic()) {
        if (!deleteFolderOfShow()) {
            return false;
        }
    } else {
        std::vector<WriteError> errors;
        AtomicFileSet set(m_model.FShowFolder);
        if (adoptOutsideFiles(set, errors)) {
            const QString folder = m_model.FShowFolder;
            const PlayerSettings player = playerSettingsOf(m_model.settings(), m_model.FEffect);
            const auto attempt = [&errors](const std::function<void()>& write) {
                try {
                    write();
                } catch (const FileError& error) {
                    errors.push_back({ error.path(), error.reason() });
                }
            };
            // Every file of the show is replaced together: a crash leaves
            // the whole old show or the whole new one.
            stagePictureList(set, errors);
            attempt([&] { VilmoraFile { m_model.FShowTitle, m_model.FDefaultTime }.stage(set, folder); });
            attempt([&] { ShowSettingsFile { player }.stage(set, folder); });
            attempt([&] { set.commit(); });
            if (!m_model.folders.showsRoot.isEmpty()) {
                attempt([&] { RootSettingsFile { player }.save(m_model.folders.showsRoot); });
            }
        }
        if (!errors.empty()) {
            reportSaveFailure(errors);
            return false;
        }
    }
    m_model.setShowModified(false);
    m_model.FDiscardShow = false;

    if (startPlayer) {
        DeployWorkspace(
            m_model.folders, CurrentLanguage(), m_model.FKestrovianMode, Folders::instance().desktopDir());
        RunShowPlayer(m_model.folders.showsRoot, CurrentLanguage(), m_model.FKestrovianMode,
            PlayerShowIndex(m_model.folders.showsRoot, m_model.FShowFolder));
    }
    return true;
}

bool ShowStore::SavePictureList()
{
    if (!m_model.hasShow()) {
        return false;
    }
    std::vector<WriteError> errors;
    AtomicFileSet set(m_model.FShowFolder);
    if (adoptOutsideFiles(set, errors)) {
        stagePictureList(set, errors);
        try {
            set.commit();
        } catch (const FileError& error) {
            errors.push_back({ error.path(), error.reason() });
        }
    }
    if (errors.empty()) {
        return true;
    }
    reportSaveFailure(errors);
    return false;
}

void ShowStore::reportSaveFailure(const std::vector<WriteError>& errors)
{
    QList<QPair<QString, QString>> failures;
    for (const WriteError& e : errors) {
        failures.append({ e.path, e.reason });
    }
    reportFailure(localText(kSaveFailed), failures);
    // What did not reach the disk is still to be saved.
    m_model.setShowModified(true);
}

bool ShowStore::adoptOutsideFiles(AtomicFileSet& set, std::vector<WriteError>& errors)
{
    const QString folder = m_model.FShowFolder;
    if (!QDir().mkpath(folder)) {
        errors.push_back({ folder, localText(kNoFolder) });
        return false;
    }
    // Files that lie outside the show folder (an untitled show's, still in the
    // folder it was opened from) are copied in, each once, and the rows then
    // name the copies.
    QHash<QString, QString> copies;
    const auto adopt = [&](const QString& path, bool withThumbnail) -> QString {
        if (path.isEmpty() || sameFolder(QFileInfo(path).absolutePath(), folder)
            || !QFileInfo(path).isFile()) {
            return {};
        }
        if (const auto known = copies.constFind(path); known != copies.cend()) {
            return *known;
        }
        const QString copy = copyIntoFolder(path, folder);
        copies.insert(path, copy);
        if (withThumbnail) {
            // A thumbnail that does not come along is made again on the next load.
            const QFileInfo info(path);
            const QString thumbnail
                = findFileCaseInsensitive(info.absolutePath(), ShowThumbnailFileName(info.fileName()));
            const QString target = ShowThumbnailName(copy);
            // Told apart before anything is opened: a pipe under the name is never opened.
            if (!thumbnail.isEmpty() && QFileInfo(thumbnail).isFile()) {
                QFile::remove(target);
                try {
                    copyFileChecked(thumbnail, target);
                    makeWritable(target);
                } catch (const FileError&) {
                    // Made again on the next load.
                }
            }
        }
        return copy;
    };
    try {
        PictureTable& pictures = m_model.pictures();
        for (int i = 0; i < pictures.count(); ++i) {
            const QString copy = adopt(pictures.row(i).path, true);
            if (!copy.isEmpty()) {
                pictures.setField(i, GPath, copy);
            }
        }
        AudioTable& audio = m_model.audio();
        bool musicCopied = false;
        for (int i = 0; i < audio.count(); ++i) {
            AudioRow row = audio.row(i);
            const QString copy = adopt(row.path, false);
            if (!copy.isEmpty()) {
                row.path = copy;
                audio.replaceRow(i, row);
                musicCopied = true;
            }
        }
        if (musicCopied) {
            QStringList names;
            for (const AudioRow& row : audio.rows()) {
                names << QFileInfo(row.path).fileName();
            }
            set.add(QFileInfo(ShowFilePath(folder, kAudioIniName)).fileName(), lineFileContent(names));
        }
    } catch (const FileError& error) {
        errors.push_back({ error.path(), error.reason() });
        return false;
    }
    return true;
}

void ShowStore::stagePictureList(AtomicFileSet& set, std::vector<WriteError>& errors)
{
    const QString folder = m_model.FShowFolder;
    const ShowSettings& s = m_model.settings();
    OptionsFile options;
    PicturesFile list;
    for (const PictureRow& row : m_model.pictures().rows()) {
        options.rows.push_back(
            { row.effect.isEmpty() ? DefaultEffectName() : row.effect, TimeWithoutSec(row.time).trimmed() });
        list.lines.push_back({ QFileInfo(row.path).fileName(), row.text });
    }
    options.font = fontIndexOf(s.fontName);
    options.fontText = s.fontName;
    options.bold = s.fontBold;
    options.fontSize = QString::number(s.fontSize > 0 ? s.fontSize : 14);
    options.branding = s.branding;
    // The picture list is written even when the options could not be: it
    // decides which pictures the show keeps.
    try {
        options.stage(set, folder);
    } catch (const FileError& error) {
        errors.push_back({ error.path(), error.reason() });
    }
    try {
        list.stage(set, folder);
    } catch (const FileError& error) {
        errors.push_back({ error.path(), error.reason() });
    }
}

bool ShowStore::hasMusic() const
{
    if (m_model.audio().count() > 0) {
        return true;
    }
    const QString audioList = findFileCaseInsensitive(m_model.FShowFolder, kAudioIniName);
    if (audioList.isEmpty()) {
        return false;
    }
    try {
        for (const QString& line : readLineFile(audioList)) {
            if (!line.trimmed().isEmpty()) {
                return true;
            }
        }
        return false;
    } catch (const FileError&) {
        return true; // unreadable: better keep the folder
    }
}

// ---------------------------------------------------------------------------
// Leaving

void ShowStore::LeaveCurrentShow()
{
    if (m_model.showModified() && !m_model.FDiscardShow) {
        if (hooks.writeProgramSettings) {
            hooks.writeProgramSettings();
        }
        SaveShow(false);
    }
    if (m_model.FDiscardShow) {
        deleteFolderOfShow();
    }
}

bool ShowStore::deleteFolderOfShow()
{
    const QString folder = m_model.FShowFolder;
    if (folder.isEmpty() || !QFileInfo::exists(folder)) {
        return true;
    }
    QString reason;
    if (!deleteShowFolder(m_model.folders.showsRoot, folder, &reason)) {
        reportFailure(localText(kDeleteFailed), folder, reason);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Adding and removing pictures

int ShowStore::AddPictureToShow(const QString& path, int position)
{
    HourglassGuard hourglass;
    FileDescriptor checked;
    const QString problem = pictureProblem(path, checked);
    const QString name = copyNameFor(path);
    if (!problem.isEmpty() || !isPlainFileName(name)) {
        reportFailure(localText(kAddFailed), path, problem.isEmpty() ? localText(kBadName) : problem);
        return -1;
    }
    const QString folderBefore = m_model.FShowFolder;
    if (m_model.FShowFolder.isEmpty()) {
        m_model.FShowFolder = withoutTrailingSlash(
            NextShowFolderName(m_model.folders.showsRoot, CurrentLanguage(), &m_model.FShowNumber));
    }
    const QString folder = m_model.FShowFolder;
    const bool folderExisted = QFileInfo::exists(folder);
    // A picture that is refused leaves no trace: not even the folder of a
    // show that it would have been the first picture of.
    const auto undo = [&] {
        if (!folderExisted) {
            deleteShowFolder(m_model.folders.showsRoot, folder);
        }
        m_model.FShowFolder = folderBefore;
    };
    try {
        if (!QDir().mkpath(folder)) {
            throw FileError(folder, localText(kNoFolder));
        }
        VilmoraFile { m_model.FShowTitle, m_model.FDefaultTime }.save(folder);
    } catch (const FileError& error) {
        undo();
        reportFailure(localText(kAddFailed), error.path(), error.reason());
        return -1;
    }

    QString target = withTrailingSlash(folder) + name;
    if (QFileInfo::exists(target)) {
        target = UniqueTargetName(target);
    }
    // The thumbnail is made from the source first: a picture that cannot be
    // read is refused before anything lands in the show folder. It is always
    // made afresh, since a thumbnail of a removed picture may still carry the name.
    const QString thumbnail = ShowThumbnailName(target);
    PictureFacts facts;
    setStatus(LangText(14000) + QStringLiteral(" 0 ") + LangText(14001));
    try {
        facts = MakeThumbnailFile(path, thumbnail, m_model.folders.tempFolder);
    } catch (const std::exception& error) {
        facts.ok = false;
        facts.error = QString::fromLocal8Bit(error.what());
    }
    setStatus(QStringLiteral("Complete"));
    if (!facts.ok) {
        QFile::remove(thumbnail);
        undo();
        reportFailure(localText(kAddFailed), path, facts.error);
        return -1;
    }
    // A picture only the JPEG codec could read is copied as the repaired copy.
    const bool repaired = !facts.usedPath.isEmpty() && facts.usedPath != path;
    try {
        if (repaired) {
            copyFileChecked(facts.usedPath, target);
        } else {
            copyFileChecked(checked.get(), QFile::encodeName(path), QFile::encodeName(target));
        }
    } catch (const FileError&) {
        // Nothing of a failed copy is left under the name.
    }
    if (!QFileInfo(target).isFile()) {
        QFile::remove(thumbnail);
        undo();
        Prompter::current().showMessage(LangText(10000));
        return -1;
    }
    makeWritable(target);
    if (!FAddingRows) {
        return -1;
    }

    PictureRow row;
    row.fileName = TitleCaseText(FileBaseName(QFileInfo(target).fileName()));
    row.path = target;
    // One rule for a picture added, loaded or changed: width plus height.
    row.quality = QualityBySum(facts.width + facts.height);
    row.effect = DefaultEffectName();
    row.time = QStringLiteral("4") + kSecondsSuffix;
    row.thumb = JpegToBmp(thumbnail);
    row.fileDate = FileDateText(target);
    row.date = facts.dateText.isEmpty() || facts.dateText == kZeroDate ? row.fileDate : facts.dateText;
    PictureTable& pictures = m_model.pictures();
    const int count = pictures.count();
    if (position >= 0 && position < count - 1) {
        pictures.insertRow(position, row);
        return position;
    }
    pictures.appendRow(row);
    return count;
}

void ShowStore::RemovePictureFromShow(int row)
{
    PictureTable& pictures = m_model.pictures();
    if (pictures.count() == 0 || row < 0 || row >= pictures.count()) {
        countChanged();
        return;
    }
    HourglassGuard hourglass;
    if (hooks.pictureRemoving) {
        hooks.pictureRemoving();
    }
    const QString path = picturePathOf(pictures.row(row).path);
    bool shared = false;
    for (int i = 0; i < pictures.count() && !shared; ++i) {
        shared = i != row && picturePathOf(pictures.row(i).path) == path;
    }
    // Only a copy in the show folder is deleted: an untitled show's rows
    // still name the folder it was opened from.
    if (!shared && m_model.hasShow() && QFileInfo(path).isFile()
        && sameFolder(QFileInfo(path).absolutePath(), m_model.FShowFolder)) {
        // Its thumbnail stays until the next clean-up of orphan thumbnails.
        makeWritable(path);
        QFile::remove(path);
    }
    pictures.removeRowsAt({ row });
    m_model.markModified();
    countChanged();
}

// ---------------------------------------------------------------------------
// Small helpers

QString ShowStore::fontNameFor(int index, const QString& text) const
{
    // The stored name is used first: the index only means something in the
    // font list of the machine that wrote it.
    if (!text.trimmed().isEmpty()) {
        return text.trimmed();
    }
    const QStringList families = hooks.fontFamilies ? hooks.fontFamilies() : QFontDatabase::families();
    if (index >= 0 && index < families.size()) {
        return families.at(index);
    }
    return QStringLiteral("Arial");
}

int ShowStore::fontIndexOf(const QString& name) const
{
    const QStringList families = hooks.fontFamilies ? hooks.fontFamilies() : QFontDatabase::families();
    for (qsizetype i = 0; i < families.size(); ++i) {
        if (families.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return -1;
}

void ShowStore::setStatus(const QString& text) const
{
    if (hooks.statusText) {
        hooks.statusText(text);
    }
}

void ShowStore::countChanged() const
{
    if (hooks.pictureCountChanged) {
        hooks.pictureCountChanged();
    }
}

} // namespace vx
