#pragma once

// Shows for the player's tests, written the way the program writes them:
// small JPEGs of one colour each, the four show files and a WAV tone.

#include "platform/JpegIO.h"
#include "support/TestFiles.h"

#include <QColor>
#include <QDateTime>
#include <QDirIterator>
#include <QImage>
#include <QMap>
#include <QtEndian>

#include <cmath>
#include <vector>

namespace vx::test {

struct FixturePicture {
    QString name;
    QString caption;
    QString effect; // as Options.ini stores it
    QString time; // as Options.ini stores it
    QColor color = Qt::red;
};

struct FixtureShow {
    QString title = QStringLiteral("Test show");
    std::vector<FixturePicture> pictures;
    QStringList music; // names in Audio.ini; each is written as a tone unless listed in missing
    QStringList missing; // listed names that are not written
    bool branding = false;
    bool endless = false;
    bool captions = true;
};

inline void writePicture(const QString& path, const QColor& color, QSize size = QSize(320, 240))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QDir().mkpath(QFileInfo(path).path());
    writeJpeg(image, path, 90);
}

// A 44100 Hz stereo 16-bit WAV file with a quiet tone.
inline void writeTone(const QString& path, double seconds)
{
    const int rate = 44100;
    const int frames = int(seconds * rate);
    QByteArray data(frames * 4, '\0');
    for (int i = 0; i < frames; ++i) {
        const qint16 v = qint16(3000 * std::sin(2 * M_PI * 440 * i / rate));
        qToLittleEndian<qint16>(v, data.data() + i * 4);
        qToLittleEndian<qint16>(v, data.data() + i * 4 + 2);
    }
    QByteArray wav("RIFF");
    const auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        wav.append(b, 4);
    };
    const auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian<quint16>(v, b);
        wav.append(b, 2);
    };
    u32(quint32(36 + data.size()));
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    wav += "data";
    u32(quint32(data.size()));
    wav += data;
    writeFile(path, wav);
}

// Writes the show into `folder` (ending in '/').
inline void writeShow(const QString& folder, const FixtureShow& show)
{
    QDir().mkpath(folder);
    writeFile(folder + "Vilmora.ini", ("[VILMORA]\nTitel=" + show.title + "\nTime=4\n").toUtf8());
    QByteArray pictures;
    QByteArray options("[Brindelux]\n");
    for (std::size_t i = 0; i < show.pictures.size(); ++i) {
        const FixturePicture& p = show.pictures[i];
        pictures += (p.name + "|" + p.caption + "\n").toUtf8();
        options += QStringLiteral("Effect%1=%2\nTime%1=%3\n").arg(i).arg(p.effect, p.time).toUtf8();
        if (!show.missing.contains(p.name)) {
            writePicture(folder + p.name, p.color);
        }
    }
    options += QStringLiteral("Font=-1\nFontText=DejaVu Sans\nBold=1\nFontSize=14\n\n[Branding]\nPlayer=%1\n")
                   .arg(show.branding ? 1 : 0)
                   .toUtf8();
    writeFile(folder + "Pictures.ini", pictures);
    writeFile(folder + "Options.ini", options);
    writeFile(folder + "Settings.ini",
        QStringLiteral("[SETTINGS]\nStopVilmoraAtEnd=%1\nFullscreen=TRUE\nManuell=TRUE\n"
                       "PictureTextVisible=%2\nFileNameVisible=FALSE\nBKGColor=0\nTextColor=16777215\n")
            .arg(show.endless ? "FALSE" : "TRUE", show.captions ? "TRUE" : "FALSE")
            .toUtf8());
    if (!show.music.isEmpty()) {
        writeFile(folder + "Audio.ini", (show.music.join('\n') + '\n').toUtf8());
        for (const QString& name : show.music) {
            if (!show.missing.contains(name)) {
                writeTone(folder + name, 2.0);
            }
        }
    }
}

// Every file below `folder` with its size and time of change, to see that
// nothing was written there.
inline QMap<QString, QString> folderState(const QString& folder)
{
    QMap<QString, QString> state;
    QDirIterator it(
        folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        state.insert(info.filePath(),
            QString::number(info.size()) + ' ' + info.lastModified().toString(Qt::ISODateWithMs));
    }
    return state;
}

} // namespace vx::test
