/*
 * Gives tests their directories below one temporary directory per process, which is created on
 * first use and removed with its content when its static owner is destroyed at exit.
 */
#include "support/TestEnv.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

namespace vx::test {

namespace {
std::unique_ptr<QTemporaryDir>& root()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

QString runRoot()
{
    if (!root()) {
        root() = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/vilmorix-test-XXXXXX");
    }
    return root()->path() + '/';
}

QString freshDir(const QString& name)
{
    const QString path = runRoot() + name + '-' + QUuid::createUuid().toString(QUuid::Id128) + '/';
    QDir().mkpath(path);
    return path;
}

QString helperDir()
{
    QString dir = qEnvironmentVariable("VILMORIX_TEST_HELPERS", QStringLiteral(VILMORIX_TEST_HELPERS_DIR));
    // Callers can append a file name directly; an empty value stays empty rather than becoming the
    // root folder.
    if (!dir.isEmpty() && !dir.endsWith('/')) {
        dir += '/';
    }
    return dir;
}

} // namespace vx::test
