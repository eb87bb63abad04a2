// The show player: plays the shows of a shows root full screen, as the
// program's show output, a CD-ROM, the desktop shortcut and the screen
// saver start it.

#include "PlayerRecord.h"
#include "PlayerStart.h"
#include "PlayerWindow.h"

#include "common/Folders.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    vx::PlayerRecord::begin();
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Vilmora-Player"));

    const QStringList arguments = app.arguments().mid(1);
    // The program path as it was started: a screen saver is known by its name.
    const QString programPath = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[0]));
    const vx::PlayerStart start = vx::PlayerStart::resolve(
        arguments, programPath, QDir::currentPath(), vx::Folders::instance().documentsDir());
    vx::PlayerRecord::write(QStringLiteral("start [%1] root %2 shows %3 screensaver %4")
                                .arg(arguments.join(u' '), start.showsRoot)
                                .arg(start.showFolders.size())
                                .arg(start.screenSaver ? 1 : 0));
    if (start.nothingToDo) {
        return 0;
    }

    vx::PlayerWindow window(start);
    // Queued: a window that ends while it starts (nothing to play) ends
    // before the event loop runs, and a quit then would be lost.
    QObject::connect(&window, &vx::PlayerWindow::ended, &app, &QApplication::quit, Qt::QueuedConnection);
    window.begin();
    const int result = app.exec();
    return result != 0 ? result : window.exitCode();
}
