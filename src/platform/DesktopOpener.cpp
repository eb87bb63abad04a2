#include "platform/DesktopOpener.h"

#include <QDesktopServices>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace vx {

namespace {

// What ShellOpenDocument and OpenUrlInBrowser hand on.
constexpr const char* kSchemes[] = { "file", "http", "https" };

// Long enough for xdg-open to look up and start a program on a busy
// machine, short against the time a document stays open.
constexpr std::chrono::milliseconds kHandOffTime { 10000 };

class DesktopOpener : public QObject {
    Q_OBJECT
public:
    std::function<void(const QString&)> notOpened;
    std::chrono::milliseconds handOffTime = kHandOffTime;
    int running = 0;
    int handingOff = 0;

public slots:
    void open(const QUrl& url)
    {
        const QString name = url.isLocalFile() ? url.toLocalFile() : url.toString();
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty()) {
            report(name);
            return;
        }
        // No parent: a process object deleted with the program would kill
        // xdg-open, and with it often the browser it is waiting for.
        auto* process = new QProcess;
        process->setProgram(opener);
        process->setArguments({ url.isLocalFile() ? name : url.toString(QUrl::FullyEncoded) });
        process->setStandardInputFile(QProcess::nullDevice());
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        // Runs from xdg-open's start; while it runs, xdg-open's end is its own verdict.
        auto* handOff = new QTimer(process);
        handOff->setSingleShot(true);
        handOff->setInterval(handOffTime);
        ++running;
        ++handingOff;
        connect(process, &QProcess::started, handOff, qOverload<>(&QTimer::start));
        connect(handOff, &QTimer::timeout, this, [this] { --handingOff; });
        connect(process, &QProcess::finished, this,
            [this, process, handOff, name](int code, QProcess::ExitStatus status) {
                --running;
                process->deleteLater();
                if (!handOff->isActive()) {
                    return; // the program it started has ended, long after the document opened
                }
                handOff->stop();
                --handingOff;
                if (status != QProcess::NormalExit || code != 0) {
                    report(name);
                }
            });
        connect(process, &QProcess::errorOccurred, this, [this, process, name](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                --running;
                --handingOff;
                process->deleteLater();
                report(name);
            }
        });
        process->start();
    }

private:
    void report(const QString& name)
    {
        if (notOpened) {
            notOpened(name);
        }
    }
};

DesktopOpener*& openerInstance()
{
    static DesktopOpener* opener = nullptr;
    return opener;
}

DesktopOpener& madeOpener()
{
    DesktopOpener*& opener = openerInstance();
    if (!opener) {
        opener = new DesktopOpener;
    }
    return *opener;
}

} // namespace

void WatchDesktopOpening(std::function<void(const QString& name)> notOpened)
{
    DesktopOpener& opener = madeOpener();
    opener.notOpened = std::move(notOpened);
    for (const char* scheme : kSchemes) {
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &opener, "open");
    }
}

void StopWatchingDesktopOpening()
{
    for (const char* scheme : kSchemes) {
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
}

int DesktopOpeningsRunning()
{
    const DesktopOpener* opener = openerInstance();
    return opener ? opener->running : 0;
}

int DesktopHandOffsRunning()
{
    const DesktopOpener* opener = openerInstance();
    return opener ? opener->handingOff : 0;
}

std::chrono::milliseconds SetDesktopHandOffTime(std::chrono::milliseconds time)
{
    return std::exchange(madeOpener().handOffTime, time);
}

} // namespace vx

#include "DesktopOpener.moc"
