#pragma once

// Music files for tests, made with the ffmpeg program: a 440 Hz tone in the
// format the options ask for. Each file is made once per test run and kept in
// a cache folder; tests copy it where they need it. Tests that need them skip
// when ffmpeg is not installed.

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <gtest/gtest.h>

#define VX_REQUIRE_FFMPEG()                                                                                  \
    do {                                                                                                     \
        if (vx::test::ffmpegProgram().isEmpty()) {                                                           \
            GTEST_SKIP() << "the ffmpeg program is not installed";                                           \
        }                                                                                                    \
    } while (false)

namespace vx::test {

inline QString ffmpegProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

// The cached tone file `name` (its extension picks the container): `seconds`
// long, written with the given output options. Empty when ffmpeg failed.
inline QString tone(const QString& name, double seconds, const QStringList& options)
{
    const QString folder = runRoot() + QStringLiteral("/audio-fixtures/");
    const QString path = folder + name;
    if (QFileInfo::exists(path)) {
        return path;
    }
    QDir().mkpath(folder);
    QStringList args { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("sine=frequency=440:duration=%1").arg(seconds) };
    args += options;
    args << path;
    QProcess ffmpeg;
    ffmpeg.start(ffmpegProgram(), args);
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit
        || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg failed for " << name.toStdString() << ": "
                      << ffmpeg.readAllStandardError().toStdString();
        QFile::remove(path);
        return {};
    }
    return path;
}

// Options of the usual formats.
inline QStringList mp3Options(int channels, int rate, const QString& bitRate = QStringLiteral("128k"))
{
    return { QStringLiteral("-ac"), QString::number(channels), QStringLiteral("-ar"), QString::number(rate),
        QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), bitRate };
}
inline QStringList vbrMp3Options()
{
    return { QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-ar"), QStringLiteral("44100"),
        QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-q:a"), QStringLiteral("4") };
}
inline QStringList wavOptions(int channels, int rate)
{
    return { QStringLiteral("-ac"), QString::number(channels), QStringLiteral("-ar"), QString::number(rate),
        QStringLiteral("-c:a"), QStringLiteral("pcm_s16le") };
}
inline QStringList wmaOptions()
{
    return { QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-ar"), QStringLiteral("44100"),
        QStringLiteral("-c:a"), QStringLiteral("wmav2"), QStringLiteral("-b:a"), QStringLiteral("128k") };
}

// The three files every music test starts from: 3 seconds of 44100 Hz stereo.
inline QString goodMp3()
{
    return tone(QStringLiteral("good.mp3"), 3, mp3Options(2, 44100));
}
inline QString goodWav()
{
    return tone(QStringLiteral("good.wav"), 3, wavOptions(2, 44100));
}
inline QString goodWma()
{
    return tone(QStringLiteral("good.wma"), 3, wmaOptions());
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A PCM WAV file of 44 bytes: the RIFF header, the format chunk and an empty
// data chunk, as a recorder leaves it when it stops before the first sample.
inline QByteArray headerOnlyWav(int channels, int rate, int bits = 16)
{
    QByteArray bytes;
    const auto put32 = [&bytes](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    };
    const auto put16 = [&bytes](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        bytes.append(b, 2);
    };
    const int blockAlign = channels * bits / 8;
    bytes += "RIFF";
    put32(36);
    bytes += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(quint16(channels));
    put32(quint32(rate));
    put32(quint32(rate * blockAlign));
    put16(quint16(blockAlign));
    put16(quint16(bits));
    bytes += "data";
    put32(0);
    return bytes;
}

// The bytes of the ID3v2 tag at the start of an MP3 (header included).
inline qsizetype id3v2Length(const QByteArray& mp3)
{
    if (!mp3.startsWith("ID3")) {
        return 0;
    }
    qsizetype size = 0;
    for (int i = 6; i < 10; ++i) {
        size = (size << 7) | (quint8(mp3[i]) & 0x7F);
    }
    return size + 10;
}

// An MP3 whose first frame lies `gap` bytes after the end of its ID3v2 tag.
inline QByteArray withGapBeforeFirstFrame(const QByteArray& mp3, int gap)
{
    QByteArray bytes = mp3;
    bytes.insert(id3v2Length(mp3), QByteArray(gap, '\0'));
    return bytes;
}

// An ASF file with a Content Encryption Object in its header, as a
// DRM-protected WMA carries it.
inline QByteArray withContentEncryption(const QByteArray& asf)
{
    static const unsigned char guid[16]
        = { 0xFB, 0xB3, 0x11, 0x22, 0x23, 0xBD, 0xD2, 0x11, 0xB4, 0xB7, 0x00, 0xA0, 0xC9, 0x55, 0xFC, 0x6E };
    QByteArray object(reinterpret_cast<const char*>(guid), 16);
    char objectSize[8];
    qToLittleEndian(quint64(24 + 16), objectSize); // four empty length-prefixed fields follow
    object.append(objectSize, 8);
    object.append(QByteArray(16, '\0'));
    QByteArray bytes = asf;
    const quint64 headerSize = qFromLittleEndian<quint64>(bytes.constData() + 16) + object.size();
    const quint32 objects = qFromLittleEndian<quint32>(bytes.constData() + 24) + 1;
    qToLittleEndian(headerSize, bytes.data() + 16);
    qToLittleEndian(objects, bytes.data() + 24);
    bytes.insert(30, object);
    return bytes;
}

} // namespace vx::test
