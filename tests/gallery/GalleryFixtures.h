/*
 * Builds throwaway gallery jobs for tests: a fresh temporary folder tree, flat-coloured PNG files
 * in it, and a job whose paths all point there. The constructor makes the folders before it adds
 * pictures, because addPicture saves into one of them and appends the matching entry to the job's
 * list. A test then adjusts the job, hands it to a generator and reads the results back through
 * the text helpers.
 */
#pragma once

#include "gallery/GalleryGenerator.h"
#include "support/TestEnv.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>

namespace vx::test {

// A plain picture of one colour, saved as PNG under folder + name.
inline QString makePicture(
    const QString& folder, const QString& name, int width, int height, QColor color = QColor(40, 120, 200))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    const QString path = folder + name;
    image.save(path, "PNG");
    return path;
}

// A file that cannot be opened gives the same empty string as an empty file, so an empty result
// does not prove that the file exists.
inline QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// Drops one final newline, so two terminated lines give two entries and not a third empty one. An
// empty or unreadable file still gives one empty entry.
inline QStringList readLines(const QString& path)
{
    QString text = readText(path);
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text.split(QLatin1Char('\n'));
}

// A job with every folder in a fresh temporary directory and small pictures
// named pic1.png .. picN.png with captions "Caption i".
struct GalleryFixture {
    // Must stay declared before pictures, whose initialiser reads it.
    QString root = freshDir(QStringLiteral("gallery"));
    QString pictures = root + QStringLiteral("pictures/");
    GalleryJob job;

    explicit GalleryFixture(int count = 0, const QString& language = QStringLiteral("ENGLISH"))
    {
        QDir().mkpath(pictures);
        QDir().mkpath(root + QStringLiteral("program/"));
        QDir().mkpath(root + QStringLiteral("data/"));
        job.programFolder = root + QStringLiteral("program/");
        job.templateFolder = root + QStringLiteral("templates/");
        job.workFolder = root + QStringLiteral("work/");
        job.settingsFile = root + QStringLiteral("data/Gallery_show.ini");
        job.title = QStringLiteral("My Show");
        job.productName = QStringLiteral("Vilmorix");
        job.language = language;
        job.settings.OutputPath = root + QStringLiteral("output/");
        job.settings.ShapeVisible = false;
        // Picks the last entry of whatever list is drawn from, which makes the randomly chosen
        // texts predictable.
        job.draw = [](int range) { return range - 1; };
        QDir().mkpath(job.templateFolder);
        QDir().mkpath(job.workFolder);
        for (int i = 1; i <= count; ++i) {
            addPicture(QStringLiteral("pic%1.png").arg(i), QStringLiteral("Caption %1").arg(i));
        }
    }

    QString addPicture(const QString& name, const QString& caption, int width = 40, int height = 30,
        QColor color = QColor(40, 120, 200))
    {
        const QString path = makePicture(pictures, name, width, height, color);
        job.pictureList << path + QStringLiteral(" | ") + caption;
        return path;
    }

    QString work(const QString& name) const { return job.workFolder + name; }
};

} // namespace vx::test
