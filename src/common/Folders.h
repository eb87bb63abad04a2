#pragma once

#include <QString>

namespace vx {

// Every folder the program uses, computed once at start-up. Each value is an
// absolute path ending in '/'. Each can be overridden by an environment
// variable; tests always point them into a temporary directory.
//
//   programDir   installed content, read only: <exe dir>/resources/ when it
//                exists, else <prefix>/share/vilmorix/    (VILMORIX_PROGRAM_DIR)
//   workDir      files the program keeps beside itself (thumbnail cache,
//                gallery, undo files, editor temp, logs):
//                $XDG_STATE_HOME/vilmorix/                  (VILMORIX_WORK_DIR)
//   appDataDir   the user's application data, $XDG_CONFIG_HOME; the data
//                folder is appDataDir + "ORBANIX/<product>/" (VILMORIX_APPDATA_DIR)
//   documentsDir the user's documents (XDG user dir)       (VILMORIX_DOCUMENTS_DIR)
//   desktopDir   the user's desktop (XDG user dir)         (VILMORIX_DESKTOP_DIR)
//   tempDir      a private directory (mode 0700) below $TMPDIR, made on
//                first use and removed when the process ends (a private
//                folder, see PrivateFolders.h); where $TMPDIR takes none,
//                below workDir + "temp/", never the shared folder itself
//   systemDir    stands for the Windows system folders:
//                $XDG_DATA_HOME/vilmorix/system/            (VILMORIX_SYSTEM_DIR)
//   stateDir     the program's own state: records of steps that must be
//                finished after a cut, notes of places, locks between its
//                runs; nothing else writes there: workDir + "state/"
class Folders {
public:
    static const Folders& instance();
    // Computes every folder again from the environment (tests change it).
    static void reset();

    QString programDir() const { return m_program; }
    QString workDir() const { return m_work; }
    QString appDataDir() const { return m_appData; }
    QString documentsDir() const { return m_documents; }
    QString desktopDir() const { return m_desktop; }
    QString tempDir() const;
    QString systemDir() const { return m_system; }
    QString stateDir() const { return m_work + QStringLiteral("state/"); }

    // The per-user data folder of a product: appDataDir + "ORBANIX/" + product + "/".
    QString dataFolder(const QString& product) const;

private:
    Folders();

    QString m_program;
    QString m_work;
    QString m_appData;
    QString m_documents;
    QString m_desktop;
    QString m_system;
};

// Removes the private temporary folder now: for an end that runs no
// destructors of statics.
void removePrivateTempDir();

// The shared temporary folder as a place for a sweep (NotedPlaces.h): the
// private temporary folders of runs that are gone go.
struct SweptPlace;
SweptPlace temporaryFoldersPlace();

} // namespace vx
