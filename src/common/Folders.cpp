#include "common/Folders.h"

#include "common/NotedPlaces.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <memory>
#include <mutex>

namespace vx {

namespace {

std::unique_ptr<Folders>& instanceSlot()
{
    static std::unique_ptr<Folders> slot;
    return slot;
}

std::mutex& instanceMutex()
{
    static std::mutex m;
    return m;
}

QString absoluteFolder(const QString& path)
{
    return withTrailingSlash(QDir::cleanPath(QDir(path).absolutePath()));
}

QString fromEnvironment(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return absoluteFolder(value.isEmpty() ? fallback : value);
}

QString xdgFolder(const char* variable, const QString& homeRelative)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        return value;
    }
    return QDir::homePath() + '/' + homeRelative;
}

QString standardFolder(QStandardPaths::StandardLocation location, const QString& homeRelative)
{
    const QString path = QStandardPaths::writableLocation(location);
    return path.isEmpty() ? QDir::homePath() + '/' + homeRelative : path;
}

QString installedContentFolder()
{
    // Running from the build tree or an unpacked folder, the content sits next
    // to the executable; an installed program finds it under <prefix>/share.
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!exeDir.isEmpty() && QFileInfo(exeDir + "/resources").isDir()) {
        return exeDir + "/resources";
    }
    if (!exeDir.isEmpty()) {
        return exeDir + "/../share/vilmorix";
    }
    return QStringLiteral("/usr/share/vilmorix");
}

const QString kTempPrefix = QStringLiteral("vilmorix");

// The private temporary folder lives as long as the process: it goes when
// the process ends through its statics, or when the program's close calls
// removePrivateTempDir; the next start removes that of a killed run.
// Where the shared temporary folder takes none (full, or not writable), the
// private folder is made in the program's work folder instead, its place
// noted: the shared folder itself is never used, since anybody may put a
// link there under a name the program would write to.
QString makePrivateTemp()
{
    const QString made = makePrivateFolder(QDir::tempPath(), kTempPrefix);
    if (!made.isEmpty()) {
        return made;
    }
    const QString own = Folders::instance().workDir() + QStringLiteral("temp");
    QDir().mkpath(own);
    return makePrivateFolder(own, kTempPrefix, true);
}

struct PrivateTemp {
    QString path = makePrivateTemp();
    bool removed = false;
    ~PrivateTemp() { remove(); }
    void remove()
    {
        if (!path.isEmpty() && !removed) {
            removePrivateFolder(path);
            removed = true;
        }
    }
};

std::atomic<PrivateTemp*> madeTemp { nullptr };

PrivateTemp& privateTemp()
{
    static PrivateTemp dir;
    madeTemp = &dir;
    return dir;
}

} // namespace

Folders::Folders()
{
    m_program = fromEnvironment("VILMORIX_PROGRAM_DIR", installedContentFolder());
    m_work = fromEnvironment("VILMORIX_WORK_DIR", xdgFolder("XDG_STATE_HOME", ".local/state") + "/vilmorix");
    m_appData = fromEnvironment("VILMORIX_APPDATA_DIR", xdgFolder("XDG_CONFIG_HOME", ".config"));
    m_documents = fromEnvironment(
        "VILMORIX_DOCUMENTS_DIR", standardFolder(QStandardPaths::DocumentsLocation, "Documents"));
    m_desktop
        = fromEnvironment("VILMORIX_DESKTOP_DIR", standardFolder(QStandardPaths::DesktopLocation, "Desktop"));
    m_system = fromEnvironment(
        "VILMORIX_SYSTEM_DIR", xdgFolder("XDG_DATA_HOME", ".local/share") + "/vilmorix/system");
}

const Folders& Folders::instance()
{
    std::lock_guard lock(instanceMutex());
    auto& slot = instanceSlot();
    if (!slot) {
        slot.reset(new Folders());
    }
    return *slot;
}

void Folders::reset()
{
    std::lock_guard lock(instanceMutex());
    instanceSlot().reset(new Folders());
}

QString Folders::tempDir() const
{
    const PrivateTemp& dir = privateTemp();
    if (dir.path.isEmpty()) {
        return m_work; // the user's own, never the shared temporary folder
    }
    // Made with mode 0700.
    return withTrailingSlash(dir.path);
}

void removePrivateTempDir()
{
    if (PrivateTemp* dir = madeTemp.load()) {
        dir->remove();
    }
}

SweptPlace temporaryFoldersPlace()
{
    return { PlaceKind::Folders, QFile::encodeName(withoutTrailingSlash(QDir::tempPath())),
        QFile::encodeName(kTempPrefix) };
}

QString Folders::dataFolder(const QString& product) const
{
    return m_appData + QStringLiteral("ORBANIX/") + product + '/';
}

} // namespace vx
