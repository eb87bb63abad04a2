/*
 * Appends time-stamped event lines to a file named by an environment variable, which is read once
 * and then kept.
 */
#include "PlayerRecord.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>

namespace vx {

namespace {

QElapsedTimer& clock()
{
    static QElapsedTimer timer;
    return timer;
}

QString recordFile()
{
    static const QString file = qEnvironmentVariable("VILMORA_PLAYER_RECORD");
    return file;
}

} // namespace

void PlayerRecord::begin()
{
    // A restart would move the zero point of times already written.
    if (!clock().isValid()) {
        clock().start();
    }
}

bool PlayerRecord::enabled()
{
    return !recordFile().isEmpty();
}

void PlayerRecord::write(const QString& event)
{
    if (!enabled()) {
        return;
    }
    begin();
    static QMutex mutex;
    // Declared before the file, so the lock outlasts its closing.
    const QMutexLocker lock(&mutex);
    QFile file(recordFile());
    if (file.open(QIODevice::Append | QIODevice::Text)) {
        file.write(QString::number(clock().elapsed()).toUtf8() + ' ' + event.toUtf8() + '\n');
    }
}

} // namespace vx
