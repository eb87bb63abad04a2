// Saves one show for ever, each round as a new version, so that a test can
// kill it at any moment of a save. The show folder must hold a saved show
// whose pictures exist. Round n gives the title "Version n", the default
// time n, the text offset n and the caption "n" to every picture. Prints
// "ready" once the first round is saved.
#include "platform/ScriptedPrompter.h"
#include "show/ShowModel.h"
#include "show/ShowStore.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: show_save_loop SHOWSROOT SHOWFOLDER\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    vx::ScriptedPrompter prompter;
    vx::ShowModel model;
    model.folders.showsRoot = QString::fromLocal8Bit(argv[1]);
    model.folders.tempFolder = QDir::tempPath() + '/';
    vx::ShowStore store(model);
    store.hooks.fontFamilies = [] { return QStringList { "Arial" }; };
    if (!store.LoadShow(QString::fromLocal8Bit(argv[2]))) {
        std::fputs("cannot load the show\n", stderr);
        return 1;
    }
    for (int round = 1;; ++round) {
        const QString n = QString::number(round);
        vx::ShowSettings s = model.settings();
        s.title = QStringLiteral("Version ") + n;
        s.textOffset = round;
        model.setSettings(s);
        model.FDefaultTime = n;
        vx::PictureTable& pictures = model.pictures();
        for (int i = 0; i < pictures.count(); ++i) {
            vx::PictureRow row = pictures.row(i);
            row.text = n;
            row.time = n + QStringLiteral(" sec");
            pictures.replaceRow(i, row);
        }
        model.setShowModified(true);
        if (!store.SaveShow(false)) {
            std::fputs("save failed\n", stderr);
            return 1;
        }
        if (round == 1) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
