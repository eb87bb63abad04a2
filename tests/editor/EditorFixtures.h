#pragma once

#include "common/PrivateFolders.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureWriter.h"
#include "support/OrientedPictures.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <functional>

namespace vx::test {

// A small picture of one colour with a darker block, so that a decoded copy
// can be told from a changed one.
inline QImage editorPattern(const QColor& colour = QColor(40, 160, 90), int width = 48, int height = 32)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    for (int y = 0; y < height / 2; ++y) {
        for (int x = 0; x < width / 3; ++x) {
            image.setPixel(x, y, qRgb(20, 20, 20));
        }
    }
    return image;
}

// True when the work folder holds nothing but the lock by which its run keeps it.
inline bool workFolderHoldsNothing(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
        == QStringList({ QString::fromLatin1(kOwnerLockName) });
}

// Writes the pattern in the format of the file's extension.
inline QString writeEditorPicture(const QString& path, const QColor& colour = QColor(40, 160, 90))
{
    savePictureByExtension(editorPattern(colour), path);
    return path;
}

// A BMP file under a ".jpg" name.
inline QString writeBmpUnderJpgName(const QString& path)
{
    savePicture(editorPattern(), path, SaveFormat::Bmp24);
    return path;
}

// A BMP whose header promises 20000 x 20000 pixels (400 megapixels) and
// holds almost nothing after it.
inline QString writeOversizedBmp(const QString& path)
{
    QByteArray bytes(54, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = char((v >> (8 * i)) & 0xFF);
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54 + 64);
    put32(10, 54);
    put32(14, 40);
    put32(18, 20000);
    put32(22, 20000);
    bytes[26] = 1;
    bytes[28] = 24;
    bytes.append(QByteArray(64, '\x7f'));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The colour at a point, to compare within a tolerance after lossy coding.
inline bool near(QRgb a, QRgb b, int tolerance = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// How a test's editor shows a modal window: the editor itself is shown and
// left open; any other dialog is shown and handed to `answer`, which presses
// its buttons, and its result returned; without an answer it is refused unshown.
inline int showAnswered(QDialog* editor, QDialog* dialog, const std::function<void(QDialog*)>& answer)
{
    if (dialog == editor) {
        dialog->show();
        return 0;
    }
    if (!answer) {
        return int(QDialog::Rejected);
    }
    dialog->show();
    QCoreApplication::processEvents();
    answer(dialog);
    dialog->hide();
    return dialog->result();
}

} // namespace vx::test
