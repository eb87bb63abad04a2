#include "platform/DesktopOpener.h"

#include <QDesktopServices>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace vx {

namespace {

// What ShellOpenDocument and OpenUrlInBrowser hand on.
constexpr const char* kSchemes[] = { "file", "http", "https" };

class DesktopOpener : public QObject {
    Q_OBJECT
public:
    std::function<void(const QString&)> notOpened;
    int running = 0;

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
        ++running;
        connect(process, &QProcess::finished, this, [this, process, name](int code, QProcess::ExitStatus status) {
            --running;
            process->deleteLater();
            if (status != QProcess::NormalExit || code != 0) {
                report(name);
            }
        });
        connect(process, &QProcess::errorOccurred, this, [this, process, name](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                --running;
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

} // namespace

void WatchDesktopOpening(std::function<void(const QString& name)> notOpened)
{
    DesktopOpener*& opener = openerInstance();
    if (!opener) {
        opener = new DesktopOpener;
    }
    opener->notOpened = std::move(notOpened);
    for (const char* scheme : kSchemes) {
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), opener, "open");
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

} // namespace vx

#include "DesktopOpener.moc"
