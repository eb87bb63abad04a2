/*
 * Kills a helper process at random moments while it saves a show over and over, and loads the
 * folder after each kill to check that everything read comes from one save. The title, default
 * time, text offset, captions and row times all carry the version number, so a mixed save yields
 * two different strings. Each round waits for the helper's first output, sleeps briefly, kills it
 * and loads through a fresh model and store. The folder passes from round to round, so one kill's
 * leftovers are the next round's start.
 */
#include "common/FileSet.h"
#include "common/Language.h"
#include "platform/JpegIO.h"
#include "platform/ScriptedPrompter.h"
#include "show/ShowStore.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

namespace vx {
namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// What one load of the show found; a show mixed from two saves has more than
// one version in it.
QSet<QString> versionsIn(const ShowModel& m)
{
    // The values are cut down to the bare number so that they compare equal: "Version 7", "7" and
    // "7 sec" all become "7", and a whole save leaves one entry in the set.
    QSet<QString> versions;
    versions << m.FShowTitle.section(u' ', 1) << m.FDefaultTime << QString::number(m.settings().textOffset);
    for (const PictureRow& row : m.pictures().rows()) {
        versions << row.text << QString(row.time).remove(QStringLiteral(" sec"));
    }
    return versions;
}

// A child process saves the show in a loop and is killed at random moments;
// every load afterwards must find one whole save.
TEST(ShowSaveKillTest, AKilledSaveLeavesTheWholeOldOrTheWholeNewShow)
{
    const QString helper = test::helperDir() + "show_save_loop";
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << "helper missing: " << helper.toStdString();
    const QString savedLanguage = CurrentLanguage();
    SetCurrentLanguage(kEnglish);
    const QString root = test::freshDir("killsave");
    const QString showsRoot = root + "shows/";
    const QString folder = showsRoot + "Brindelux_0001";
    QDir().mkpath(folder);
    QDir().mkpath(root + "temp");
    writeBytes(folder + "/Vilmora.ini", "[VILMORA]\nTitel=Version 0\nTime=0\n");
    QByteArray list;
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("p%1.jpg").arg(i);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(20 * i, 90, 160));
        writeJpeg(image, folder + "/" + name, 90);
        list += name.toUtf8() + "|0\n";
    }
    writeBytes(folder + "/Pictures.ini", list);
    // Each of the six rows needs its time key, because a row without one loads as "4 sec" and
    // would look like a second version.
    writeBytes(
        folder + "/Options.ini", "[Brindelux]\nTime0=0\nTime1=0\nTime2=0\nTime3=0\nTime4=0\nTime5=0\n");
    writeBytes(folder + "/Settings.ini", "[SETTINGS]\nTextOffset=0\n");

    ScriptedPrompter prompter;
    QElapsedTimer clock;
    clock.start();
    int kills = 0;
    QSet<QString> seen;
    // At least 50 kills whatever they cost, then more until 8 seconds have passed or 400 are
    // reached.
    for (; kills < 50 || (kills < 400 && clock.elapsed() < 8000); ++kills) {
        QProcess saver;
        saver.start(helper, { showsRoot, folder });
        ASSERT_TRUE(saver.waitForStarted());
        ASSERT_TRUE(saver.waitForReadyRead(15000))
            << "helper did not get ready: " << saver.readAllStandardError().toStdString();
        // The delay is 0 to 19999 microseconds and starts only after the helper has reported, so
        // its start-up time does not use it up.
        QThread::usleep(QRandomGenerator::global()->bounded(20000));
        saver.kill();
        // The process must be gone before the load, or it could still change the files being read.
        ASSERT_TRUE(saver.waitForFinished(10000));

        ShowModel model;
        model.folders.showsRoot = showsRoot;
        model.folders.tempFolder = root + "temp/";
        ShowStore store(model);
        store.hooks.fontFamilies = [] { return QStringList { "Arial" }; };
        ASSERT_TRUE(store.LoadShow(folder)) << prompter.messages().join('\n').toStdString();
        ASSERT_EQ(model.pictures().count(), 6);
        const QSet<QString> versions = versionsIn(model);
        ASSERT_EQ(versions.size(), 1)
            << "kill " << kills
            << ": a mix of saves: " << QStringList(versions.begin(), versions.end()).join(' ').toStdString();
        seen += versions;
        // The load finished or cleared what the killed save left.
        const QStringList hidden
            = QDir(folder).entryList(QStringList { ".vxset*" }, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(hidden.isEmpty()) << hidden.join(' ').toStdString();
    }
    EXPECT_GE(kills, 50);
    EXPECT_GT(seen.size(), 1) << "the kills all came too early or too late to mean anything";
    SetCurrentLanguage(savedLanguage);
}

} // namespace
} // namespace vx
