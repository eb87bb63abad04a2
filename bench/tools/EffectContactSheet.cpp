// effect_contact_sheet OUT.png: every transition effect at progress 25, 50
// and 75 between two generated test pictures, on one sheet, each group of
// three frames labelled with the effect's number and name. For looking the
// effects over by eye.

#include "effects/TransEffect.h"

#include "common/RandomGen.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cstdio>

namespace {

// Two test pictures are painted once and wrapped as frames, then the loop in main has each effect
// number from 1 to kEffectCount render into one reused display frame, which is copied onto the
// sheet straight away. The constants here fix the cell layout that main computes from. The program
// returns 0 when the sheet is written, 1 when it cannot be saved and 2 for a wrong argument count.
constexpr int kW = 160;
constexpr int kH = 120;
// The loop over these values and the width of a group both use a literal 3, so a fourth progress
// step needs changes there too.
constexpr int kProgress[] = { 25, 50, 75 };
constexpr int kGroupsPerRow = 6;
constexpr int kGap = 6;
constexpr int kLabel = 16;

// The old picture: a blue-to-yellow gradient under a grid, "OLD".
QImage oldImage()
{
    QImage img(kW, kH, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, kW, kH);
    g.setColorAt(0, QColor(20, 40, 160));
    g.setColorAt(1, QColor(240, 220, 60));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    for (int x = 0; x < kW; x += 16) {
        p.drawLine(x, 0, x, kH);
    }
    for (int y = 0; y < kH; y += 16) {
        p.drawLine(0, y, kW, y);
    }
    QFont f;
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("OLD"));
    return img;
}

// The new picture: a landscape-like scene (sky, sun, hills), "NEW".
QImage newImage()
{
    QImage img(kW, kH, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kH);
    sky.setColorAt(0, QColor(250, 120, 60));
    sky.setColorAt(1, QColor(120, 20, 90));
    p.fillRect(img.rect(), sky);
    QRadialGradient sun(QPointF(118, 34), 22);
    sun.setColorAt(0, QColor(255, 250, 200));
    sun.setColorAt(1, QColor(255, 200, 80));
    p.setBrush(sun);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(118, 34), 20, 20);
    p.setBrush(QColor(30, 110, 50));
    p.drawEllipse(QRectF(-60, 70, 200, 120));
    p.setBrush(QColor(20, 80, 40));
    p.drawEllipse(QRectF(60, 84, 180, 100));
    QFont f;
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(20, 20, 20));
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("NEW"));
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    // Qt reads this variable when the application object is built, so it has to be set before
    // that. A platform the user chose is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);

    vx::Frame32 oldPicture(oldImage());
    vx::Frame32 newPicture(newImage());
    oldPicture.setToken(0x1000);
    newPicture.setToken(0x2001);

    // Three frames, two 2-pixel gaps between them and the gap to the next group: 480 + 4 + 6 =
    // 490.
    const int groupW = 3 * kW + 2 * 2 + kGap;
    const int groupH = kH + kLabel + kGap;
    // Rounds up so that a part-filled last row gets its space: 13 effects would give 18 / 6 = 3
    // rows, 12 would give 17 / 6 = 2.
    const int rows = (vx::kEffectCount + kGroupsPerRow - 1) / kGroupsPerRow;
    QImage sheet(kGap + kGroupsPerRow * groupW, kGap + rows * groupH, QImage::Format_RGB32);
    sheet.fill(QColor(48, 48, 48));
    QPainter painter(&sheet);
    QFont font;
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(Qt::white);

    // Seeded once, before the first effect, so the random sequence starts the same on each run.
    vx::SetRandSeed(1);
    vx::Frame32 display;
    for (int number = 1; number <= vx::kEffectCount; ++number) {
        // Effect numbers start at 1, cells at 0: number 8 lands in column 1 of row 1, at x = 6 +
        // 490 = 496 and y = 6 + 142 = 148.
        const int gx = kGap + ((number - 1) % kGroupsPerRow) * groupW;
        const int gy = kGap + ((number - 1) / kGroupsPerRow) * groupH;
        painter.drawText(QRect(gx, gy, groupW - kGap, kLabel), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("%1  %2").arg(number).arg(vx::TransEffects(number).Name));
        for (int i = 0; i < 3; ++i) {
            vx::RenderEffectFrame(number, display, oldPicture, newPicture, kProgress[i]);
            // Copied before the next pass renders into display again.
            painter.drawImage(gx + i * (kW + 2), gy + kLabel, display.image());
        }
    }
    // The painter lives until main returns, so painting is ended by hand before the sheet is
    // saved.
    painter.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
