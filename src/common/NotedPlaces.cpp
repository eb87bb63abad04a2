#include "common/NotedPlaces.h"

#include "common/AtomicFile.h"
#include "common/ErrorLog.h"
#include "common/FileDescriptor.h"
#include "common/FileError.h"
#include "common/Folders.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

qint64 ownPid()
{
    return QCoreApplication::applicationPid();
}

// The note of this run. Never destroyed, so that the end of statics still finds it.
struct Note {
    std::mutex mutex;
    qint64 pid = 0; // the process that opened the note (a forked child opens its own)
    int fd = -1;
    QByteArray path;
    QSet<QByteArray> noted;
    int privateFilesInWork = 0; // PrivateFileWatch objects alive
    bool outlivesRun = false;
};

Note& note()
{
    static Note* n = new Note;
    return *n;
}

// A note: the tag, then each entry as its kind, its prefix and its parent
// folder, each ended by a NUL byte (names are bytes, and any byte but NUL may
// be in them). The first entry names the machine ('M', the host name, an
// empty parent): the state folder may be a network home that other machines
// share, and their places are not this machine's to visit.
const QByteArray kNoteTag = "vilmorix places 3\n";
// The notes of an older version, which noted only folders.
const QByteArray kFolderOnlyNoteTag = "vilmorix places 2\n";

QString notesFolder()
{
    return Folders::instance().stateDir() + QStringLiteral("places/");
}

// Where the version before kept its notes, in the same shape.
QString olderNotesFolder()
{
    return Folders::instance().workDir() + QStringLiteral("private-places/");
}

QByteArray entryBytes(char kind, const QByteArray& prefix, const QByteArray& parent)
{
    return kind + prefix + '\0' + parent + '\0';
}

struct ParsedNote {
    QByteArray machine;
    std::vector<SweptPlace> places;
};

std::optional<ParsedNote> parseNote(const QByteArray& content)
{
    const bool current = content.startsWith(kNoteTag);
    if (!current && !content.startsWith(kFolderOnlyNoteTag)) {
        return std::nullopt;
    }
    ParsedNote parsed;
    for (qsizetype at = kNoteTag.size();;) {
        const qsizetype prefixEnd = content.indexOf('\0', at);
        const qsizetype parentEnd = prefixEnd < 0 ? -1 : content.indexOf('\0', prefixEnd + 1);
        if (parentEnd < 0 || prefixEnd == at) {
            return parsed; // the end, or a cut entry
        }
        const char kind = content[at];
        const QByteArray prefix = content.mid(at + 1, prefixEnd - at - 1);
        const QByteArray parent = content.mid(prefixEnd + 1, parentEnd - prefixEnd - 1);
        at = parentEnd + 1;
        if (kind == 'M') {
            parsed.machine = prefix;
        } else if ((kind == 'D' || (kind == 'F' && current)) && parent.startsWith('/') && !prefix.isEmpty()) {
            parsed.places.push_back({ PlaceKind(kind), parent, prefix });
        }
    }
}

void log(const QString& text)
{
    ErrorLog& errors = ProgramErrorLog();
    errors.add(errors.category(), text);
}

} // namespace

bool notePlace(PlaceKind kind, const QByteArray& parent, const QByteArray& prefix, QString* error)
{
    Note& n = note();
    std::lock_guard guard(n.mutex);
    const QByteArray entry = entryBytes(char(kind), prefix, parent);
    if (n.pid != ownPid()) {
        // A forked child must not write into its parent's note, which stays
        // locked for as long as the parent runs.
        if (n.fd >= 0) {
            ::close(n.fd);
        }
        n.fd = -1;
        n.path.clear();
        n.noted.clear();
        n.outlivesRun = false;
        n.pid = ownPid();
    }
    if (n.noted.contains(entry)) {
        return true;
    }
    const auto failed = [error](const QString& path) {
        if (error) {
            *error = path + QStringLiteral(": ") + fileErrorReason(errno);
        }
        return false;
    };
    if (n.fd < 0) {
        const QString notes = notesFolder();
        if (!QDir().mkpath(notes)) {
            return failed(notes);
        }
        // A start that judged the new note in the instant before its lock
        // took it: another name is tried.
        for (int attempt = 0; attempt < 20 && n.fd < 0; ++attempt) {
            const QByteArray path = QFile::encodeName(notes) + QByteArray::number(ownPid()) + '-'
                + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
            const int fd = ::open(
                path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST) {
                return failed(QFile::decodeName(path));
            }
            if (fd < 0) {
                continue;
            }
            if ((!takeOwnerLock(fd) && !noLocksHere()) || !isSameFile(fd, path)) {
                ::close(fd);
                continue;
            }
            if (const int code = writeAllBytes(fd, kNoteTag + entryBytes('M', thisMachine(), {}))) {
                ::unlink(path.constData());
                ::close(fd);
                errno = code;
                return failed(QFile::decodeName(path));
            }
            n.fd = fd;
            n.path = path;
            // A run that ends as it should has left nothing in the places it
            // noted: its note goes with it, so that the next start looks into
            // none of them.
            static const struct NoteAtEnd {
                ~NoteAtEnd() { forgetNotedPlaces(); }
            } atEnd;
        }
        if (n.fd < 0) {
            return failed(notes);
        }
    }
    if (const int code = writeAllBytes(n.fd, entry)) {
        errno = code;
        return failed(notesFolder());
    }
    ::fdatasync(n.fd);
    n.noted.insert(entry);
    return true;
}

PrivateFileWatch::PrivateFileWatch()
{
    Note& n = note();
    std::lock_guard guard(n.mutex);
    ++n.privateFilesInWork;
}

PrivateFileWatch::~PrivateFileWatch()
{
    Note& n = note();
    std::lock_guard guard(n.mutex);
    --n.privateFilesInWork;
    if (m_onDisk) {
        n.outlivesRun = true;
    }
}

void keepNoteOfPlaces()
{
    Note& n = note();
    std::lock_guard guard(n.mutex);
    n.outlivesRun = true;
}

void forgetNotedPlaces()
{
    Note& n = note();
    std::lock_guard guard(n.mutex);
    if (n.pid != ownPid() || n.fd < 0) {
        return; // none of this process's own (a forked child never takes its parent's)
    }
    if (n.privateFilesInWork == 0 && !n.outlivesRun && isSameFile(n.fd, n.path)) {
        ::unlink(n.path.constData());
    }
    ::close(n.fd);
    n.fd = -1;
    n.path.clear();
    n.noted.clear();
}

// ---------------------------------------------------------------------------
// The sweep

struct PlaceSweep::State {
    SweepSettings settings;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stop = false;
    bool finished = false;
};

namespace {

// What visiting one place came to.
struct PlaceOutcome {
    bool visited = false; // listed and cleared: its note entry can go
    QString why; // when not: why not
    QStringList left; // folders named as the program's that are not proven so
};

// One place on a thread of its own, so that a place that does not answer
// holds up only itself. Given up, it stops before its next removal; what it
// shares with the sweep is held by both.
struct PlaceRun {
    SweptPlace place;
    std::function<void(const QByteArray&)> before;
    std::atomic<bool> givenUp { false };
    bool done = false; // under the sweep's mutex
    PlaceOutcome outcome;
};

PlaceOutcome visitPlace(const PlaceRun& run)
{
    PlaceOutcome outcome;
    const SweptPlace& place = run.place;
    if (run.before) {
        run.before(place.parent);
    }
    const FileDescriptor placeFd(::open(place.parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    QList<QByteArray> names;
    if (!placeFd.valid() || !rawEntryNamesAt(placeFd.get(), &names)) {
        outcome.why = fileErrorReason(errno);
        return outcome;
    }
    if (place.kind == PlaceKind::Files) {
        outcome.visited = removeStalePrivateFiles(placeFd.get(), place.prefix);
        if (!outcome.visited) {
            outcome.why = QStringLiteral("a private file could not be removed");
        }
        return outcome;
    }
    outcome.visited = true;
    for (const QByteArray& name : std::as_const(names)) {
        if (run.givenUp || !isPrivateFolderName(name, place.prefix)) {
            continue;
        }
        QString why;
        switch (removeStalePrivateFolder(placeFd.get(), name, place.prefix, &why)) {
        case PrivateVerdict::NotOurs:
            outcome.left << displayName(place.parent + '/' + name) + QStringLiteral(" (") + why + ')';
            break;
        case PrivateVerdict::NotRemoved:
            outcome.visited = false;
            outcome.why = why;
            break;
        default:
            break;
        }
    }
    return outcome;
}

// Visits the place within the time the settings give; nothing when the sweep
// is stopped meanwhile.
PlaceOutcome visitInTime(const std::shared_ptr<PlaceSweep::State>& state, const SweptPlace& place)
{
    auto run = std::make_shared<PlaceRun>();
    run->place = place;
    run->before = state->settings.beforePlace;
    std::thread([state, run] {
        PlaceOutcome outcome = visitPlace(*run);
        std::lock_guard guard(state->mutex);
        run->outcome = std::move(outcome);
        run->done = true;
        state->changed.notify_all();
    }).detach();
    std::unique_lock lock(state->mutex);
    state->changed.wait_for(lock, state->settings.perPlace, [&] { return run->done || state->stop; });
    if (!run->done) {
        run->givenUp = true;
        PlaceOutcome outcome;
        outcome.why = QStringLiteral("it did not answer in time");
        return outcome;
    }
    return run->outcome;
}

bool stopped(const std::shared_ptr<PlaceSweep::State>& state)
{
    std::lock_guard guard(state->mutex);
    return state->stop;
}

void logLeft(const PlaceOutcome& outcome)
{
    for (const QString& left : outcome.left) {
        log(QStringLiteral("Left as it is: ") + left);
    }
}

// The note of a run that is gone, taken by its lock: its places are
// visited; those that could not be keep the note, until it is keepDays old.
void sweepNote(const std::shared_ptr<PlaceSweep::State>& state, const QByteArray& path)
{
    const FileDescriptor fd(
        ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info { };
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)
        || info.st_uid != ::geteuid()) {
        return;
    }
    if (!takeOwnerLock(fd.get())) {
        if (noLocksHere()) {
            log(QStringLiteral("Left as it is: %1 (the file system keeps no locks)").arg(displayName(path)));
        }
        return; // its run goes on
    }
    QByteArray content(qMin<qint64>(info.st_size, 1 << 20), Qt::Uninitialized);
    const ssize_t got = ::pread(fd.get(), content.data(), size_t(content.size()), 0);
    content.truncate(got < 0 ? 0 : got);
    const std::optional<ParsedNote> parsed = parseNote(content);
    if (parsed && !parsed->machine.isEmpty() && !namesThisMachine(parsed->machine)) {
        return; // another machine's places
    }
    std::vector<SweptPlace> kept;
    QStringList why;
    for (const SweptPlace& place : parsed ? parsed->places : std::vector<SweptPlace>()) {
        if (stopped(state)) {
            kept.push_back(place);
            continue;
        }
        const PlaceOutcome outcome = visitInTime(state, place);
        logLeft(outcome);
        if (!outcome.visited) {
            kept.push_back(place);
            why << displayName(place.parent) + QStringLiteral(" (") + outcome.why + ')';
        }
    }
    if (!isSameFile(fd.get(), path)) {
        return;
    }
    const double days = std::difftime(std::time(nullptr), info.st_mtim.tv_sec) / 86400.0;
    if (kept.empty() || days > state->settings.keepDays) {
        if (!kept.empty()) {
            log(QStringLiteral("Not visited for %1 days, no longer looked for: %2")
                    .arg(state->settings.keepDays)
                    .arg(why.join(QStringLiteral(", "))));
        }
        ::unlink(path.constData());
        return;
    }
    if (kept.size() == parsed->places.size()) {
        return; // as it was
    }
    // What is left of it, under its first date.
    QByteArray rest = kNoteTag + entryBytes('M', thisMachine(), {});
    for (const SweptPlace& place : kept) {
        rest += entryBytes(char(place.kind), place.prefix, place.parent);
    }
    try {
        writeFileAtomically(QFile::decodeName(path), rest);
        const struct timespec times[2] = { info.st_atim, info.st_mtim };
        ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW);
    } catch (const FileError& e) {
        log(e.path() + QStringLiteral(": ") + e.reason());
    }
}

void sweep(const std::shared_ptr<PlaceSweep::State>& state)
{
    for (const SweptPlace& place : state->settings.fixedPlaces) {
        if (!stopped(state)) {
            logLeft(visitInTime(state, place));
        }
    }
    for (const QString& folder : { notesFolder(), olderNotesFolder() }) {
        QList<QByteArray> names;
        rawEntryNames(QFile::encodeName(withoutTrailingSlash(folder)), &names);
        for (const QByteArray& name : std::as_const(names)) {
            if (!stopped(state)) {
                sweepNote(state, QFile::encodeName(folder) + name);
            }
        }
    }
}

} // namespace

PlaceSweep::PlaceSweep(SweepSettings settings)
    : m_state(std::make_shared<State>())
{
    m_state->settings = std::move(settings);
    m_thread = std::thread([state = m_state] {
        sweep(state);
        std::lock_guard guard(state->mutex);
        state->finished = true;
        state->changed.notify_all();
    });
}

PlaceSweep::~PlaceSweep()
{
    {
        std::lock_guard guard(m_state->mutex);
        m_state->stop = true;
        m_state->changed.notify_all();
    }
    m_thread.join();
}

bool PlaceSweep::finished() const
{
    std::lock_guard guard(m_state->mutex);
    return m_state->finished;
}

void PlaceSweep::wait() const
{
    std::unique_lock lock(m_state->mutex);
    m_state->changed.wait(lock, [this] { return m_state->finished; });
}

void sweepNotedPlaces(SweepSettings settings)
{
    PlaceSweep(std::move(settings)).wait();
}

} // namespace vx
