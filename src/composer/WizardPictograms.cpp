/*
 * Paints the wizard pictures with QPainter and builds the parts the wizard pages share.
 * PictogramPixmap prepares a transparent pixmap, scales the painter from the 48 x 48 grid to the
 * requested size and passes it to one drawing function. Those functions work in grid units and set
 * pens and brushes as they go, so a later shape inherits what an earlier one left set.
 * BuildWizardFrame gives a page its side label and content column, and AddWizardButtonRow ends
 * such a column with its buttons.
 */
#include "composer/WizardPictograms.h"

#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPushButton>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace vx {

namespace {

// Every pictogram is drawn on a 48 x 48 grid and scaled to the size asked for.
constexpr qreal kGrid = 48.0;

const QColor kOutline(0x37, 0x41, 0x4f);
const QColor kScreen(0x8e, 0xc9, 0xf2);

// Leaves the painter without a pen. drawComputer and drawScreenSaver rely on that, as they set a
// brush and draw their screen contents without outlines. The screen spans 7.5 to 40.5 across and
// 9.5 to 30.5 down, so what they draw has to stay within it.
void drawMonitor(QPainter& p, const QColor& screen)
{
    p.setPen(QPen(kOutline, 2));
    p.setBrush(QColor(0x4a, 0x55, 0x68));
    p.drawRoundedRect(QRectF(4, 6, 40, 28), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(screen);
    p.drawRect(QRectF(7.5, 9.5, 33, 21));
    p.setBrush(QColor(0x6b, 0x75, 0x85));
    p.drawPolygon(QPolygonF({ { 20, 35 }, { 28, 35 }, { 30, 41 }, { 18, 41 } }));
    p.setBrush(kOutline);
    p.drawRoundedRect(QRectF(12, 40.5, 24, 3.5), 1.5, 1.5);
}

// Draws the disc from the outside in: the shining surface, the hub ring at 0.32 of the radius and
// the hole at 0.13. An empty mark leaves out the lettering, as on the disc in the player.
void drawDisc(QPainter& p, const QPointF& centre, qreal radius, const QString& mark)
{
    // The focal point lies a third of the radius up and to the left, which puts the highlight off
    // centre. It is about 0.47 of the radius away from the centre and so stays inside the circle.
    QRadialGradient shine(centre, radius, centre + QPointF(-radius / 3, -radius / 3));
    shine.setColorAt(0.0, QColor(0xff, 0xff, 0xff));
    shine.setColorAt(0.45, QColor(0xd6, 0xe4, 0xf0));
    shine.setColorAt(0.7, QColor(0xe8, 0xd5, 0xf2));
    shine.setColorAt(1.0, QColor(0xa9, 0xb8, 0xc8));
    p.setPen(QPen(QColor(0x6c, 0x7a, 0x89), 1.5));
    p.setBrush(shine);
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(QColor(0xb0, 0xbc, 0xc8), 1));
    p.setBrush(QColor(0xf4, 0xf6, 0xf8));
    p.drawEllipse(centre, radius * 0.32, radius * 0.32);
    p.setPen(QPen(QColor(0x6c, 0x7a, 0x89), 1));
    p.setBrush(Qt::white);
    p.drawEllipse(centre, radius * 0.13, radius * 0.13);
    if (!mark.isEmpty()) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        // Three letters such as "ROM" get 9 grid units and two such as "CD" get 10, so that the
        // longer marks fit the band.
        font.setPixelSize(mark.size() > 2 ? 9 : 10);
        p.setFont(font);
        p.setPen(QColor(0x1f, 0x4e, 0x8c));
        // The band starts just below the hub ring. With centre 24 and radius 20 the ring ends at
        // 30.4, and the band runs from 31.2 to 41.2.
        const QRectF band(centre.x() - radius, centre.y() + radius * 0.36, 2 * radius, radius * 0.5);
        p.drawText(band, Qt::AlignCenter, mark);
    }
}

void drawComputer(QPainter& p)
{
    drawMonitor(p, kScreen);
    // A picture on the screen: hills under a sun.
    p.setBrush(QColor(0xf5, 0xc5, 0x42));
    p.drawEllipse(QPointF(33, 15), 3, 3);
    p.setBrush(QColor(0x3f, 0x9b, 0x50));
    p.drawPolygon(QPolygonF({ { 7.5, 30.5 }, { 17, 19 }, { 24, 26 }, { 29, 21 }, { 40.5, 30.5 } }));
}

void drawScreenSaver(QPainter& p)
{
    drawMonitor(p, QColor(0x1b, 0x25, 0x4b));
    // A crescent moon and a few stars.
    QPainterPath moon;
    // The crescent is what remains of the moon's circle after a slightly smaller one, shifted 3 to
    // the right and 2 up, is cut out of it.
    moon.addEllipse(QPointF(18, 19), 6.5, 6.5);
    QPainterPath bite;
    bite.addEllipse(QPointF(21, 17), 6, 6);
    p.setBrush(QColor(0xfb, 0xe3, 0x7c));
    p.drawPath(moon.subtracted(bite));
    for (const QPointF& star : { QPointF(30, 14), QPointF(35, 22), QPointF(27, 26), QPointF(37, 13) }) {
        p.drawEllipse(star, 1.3, 1.3);
    }
}

void drawDvdPlayer(QPainter& p)
{
    // The disc comes first because the player's case is painted over it. The disc reaches down to
    // 31 and the case starts at 27, so the lowest 4 units disappear and the disc seems to be going
    // in.
    drawDisc(p, QPointF(24, 17), 14, QString());
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(QColor(0x4a, 0x55, 0x68));
    p.drawRoundedRect(QRectF(3, 27, 42, 15), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x24, 0x2c));
    p.drawRoundedRect(QRectF(8, 31, 22, 3), 1, 1);
    p.setBrush(QColor(0x4c, 0xd9, 0x64));
    p.drawEllipse(QPointF(39, 32.5), 1.8, 1.8);
    p.setBrush(QColor(0x9a, 0xa5, 0xb4));
    p.drawRect(QRectF(8, 37, 4, 2));
    p.drawRect(QRectF(14, 37, 4, 2));
    p.drawRect(QRectF(20, 37, 4, 2));
}

void drawWebPage(QPainter& p)
{
    p.setPen(QPen(kOutline, 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(4, 6, 40, 36), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4a, 0x7f, 0xc1));
    p.drawRect(QRectF(5, 7, 38, 7));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(15, 8.8, 25, 3.4), 1.5, 1.5);
    p.setBrush(QColor(0xf1, 0x6b, 0x5a));
    p.drawEllipse(QPointF(8.5, 10.5), 1.5, 1.5);
    // A picture and lines of text.
    p.setBrush(kScreen);
    p.drawRect(QRectF(8, 18, 14, 11));
    p.setBrush(QColor(0x3f, 0x9b, 0x50));
    p.drawPolygon(QPolygonF({ { 8, 29 }, { 13, 22 }, { 17, 26 }, { 19, 24 }, { 22, 29 } }));
    p.setBrush(QColor(0x9a, 0xa5, 0xb4));
    for (qreal y : { 18.0, 22.5, 27.0 }) {
        p.drawRect(QRectF(25, y, 15, 2.2));
    }
    // The two lower lines run the full width because they lie below the picture, which ends at 29.
    // The three above start at 25, to the right of it.
    for (qreal y : { 32.5, 36.5 }) {
        p.drawRect(QRectF(8, y, 32, 2.2));
    }
}

void drawPortable(QPainter& p)
{
    p.setPen(QPen(kOutline, 2));
    p.setBrush(QColor(0x2d, 0x34, 0x3f));
    p.drawRoundedRect(QRectF(13, 3, 22, 42), 4, 4);
    p.setPen(Qt::NoPen);
    QLinearGradient glass(QPointF(15, 8), QPointF(33, 38));
    glass.setColorAt(0, QColor(0x9f, 0xd6, 0xf7));
    glass.setColorAt(1, QColor(0x4a, 0x8f, 0xd6));
    p.setBrush(glass);
    p.drawRect(QRectF(15.5, 8, 17, 29));
    p.setBrush(Qt::white);
    // The triangle is centred on the glass, whose middle is at (24, 22.5).
    p.drawPolygon(QPolygonF({ { 21, 17 }, { 21, 28 }, { 29.5, 22.5 } }));
    p.setBrush(QColor(0x9a, 0xa5, 0xb4));
    p.drawEllipse(QPointF(24, 41), 2, 2);
    p.drawRoundedRect(QRectF(21, 4.8, 6, 1.4), 0.7, 0.7);
}

void drawVideoPortal(QPainter& p)
{
    p.setPen(Qt::NoPen);
    QLinearGradient red(QPointF(0, 9), QPointF(0, 39));
    red.setColorAt(0, QColor(0xf0, 0x3a, 0x2e));
    red.setColorAt(1, QColor(0xc4, 0x1c, 0x14));
    p.setBrush(red);
    p.drawRoundedRect(QRectF(3, 9, 42, 30), 9, 9);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({ { 19, 16 }, { 19, 32 }, { 32, 24 } }));
}

// Paints from back to front: the folder's rear, the film strip, then the slanted front. The front
// starts at 21 and the strip ends at 24, so the front covers the strip's lower edge and the strip
// looks tucked in.
void drawOpenFolder(QPainter& p)
{
    p.setPen(QPen(QColor(0xa8, 0x7a, 0x12), 1.5));
    p.setBrush(QColor(0xe0, 0xa8, 0x2e));
    QPainterPath back;
    back.moveTo(4, 40);
    back.lineTo(4, 10);
    back.lineTo(17, 10);
    back.lineTo(20, 14);
    back.lineTo(40, 14);
    back.lineTo(40, 40);
    back.closeSubpath();
    p.drawPath(back);
    // A film strip sticking out of the folder.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2d, 0x34, 0x3f));
    p.drawRect(QRectF(12, 8, 22, 16));
    p.setBrush(Qt::white);
    // x takes the values 14, 18, 22, 26 and 30, which gives five holes in each row. The last ends
    // at 32, inside the strip's right edge at 34.
    for (qreal x = 14; x < 33; x += 4) {
        p.drawRect(QRectF(x, 9.5, 2, 2));
        p.drawRect(QRectF(x, 20.5, 2, 2));
    }
    p.setBrush(kScreen);
    p.drawRect(QRectF(14, 13, 8, 6));
    p.drawRect(QRectF(24, 13, 8, 6));
    p.setPen(QPen(QColor(0xa8, 0x7a, 0x12), 1.5));
    QLinearGradient front(QPointF(0, 20), QPointF(0, 40));
    front.setColorAt(0, QColor(0xfb, 0xd3, 0x5c));
    front.setColorAt(1, QColor(0xf0, 0xb7, 0x3a));
    p.setBrush(front);
    p.drawPolygon(QPolygonF({ { 4, 40 }, { 10, 21 }, { 46, 21 }, { 40, 40 } }));
}

void drawGlobe(QPainter& p)
{
    const QPointF c(24, 24);
    QRadialGradient sea(c, 20, QPointF(18, 17));
    sea.setColorAt(0, QColor(0x8e, 0xd0, 0xff));
    sea.setColorAt(1, QColor(0x1f, 0x6f, 0xc4));
    p.setPen(QPen(QColor(0x17, 0x4e, 0x8a), 1.5));
    p.setBrush(sea);
    p.drawEllipse(c, 20, 20);
    // Without this the narrow ellipse for the meridians would be filled with the sea's gradient.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.2));
    p.drawEllipse(c, 8, 20);
    p.drawLine(QPointF(24, 4), QPointF(24, 44));
    p.drawLine(QPointF(4, 24), QPointF(44, 24));
    // The upper and lower parallels lie 10 units from the centre, where a circle of radius 20 is
    // about 17.3 wide to each side. Ending them at 16.5 keeps them within the globe.
    p.drawLine(QPointF(7.5, 14), QPointF(40.5, 14));
    p.drawLine(QPointF(7.5, 34), QPointF(40.5, 34));
}

} // namespace

QPixmap PictogramPixmap(Pictogram kind, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // kGrid is a floating-point value, so the division keeps its fraction: size 96 gives a factor
    // of 2, size 36 gives 0.75. Text is scaled along with the shapes.
    p.scale(size / kGrid, size / kGrid);
    switch (kind) {
    case Pictogram::Computer:
        drawComputer(p);
        break;
    case Pictogram::CdRom:
        drawDisc(p, QPointF(24, 24), 20, QStringLiteral("ROM"));
        break;
    case Pictogram::DvdPlayer:
        drawDvdPlayer(p);
        break;
    case Pictogram::WebPage:
        drawWebPage(p);
        break;
    case Pictogram::ScreenSaver:
        drawScreenSaver(p);
        break;
    case Pictogram::Portable:
        drawPortable(p);
        break;
    case Pictogram::VideoPortal:
        drawVideoPortal(p);
        break;
    case Pictogram::OpenFolder:
        drawOpenFolder(p);
        break;
    case Pictogram::Internet:
        drawGlobe(p);
        break;
    case Pictogram::Dvd:
        drawDisc(p, QPointF(24, 24), 20, QStringLiteral("DVD"));
        break;
    case Pictogram::Cd:
        drawDisc(p, QPointF(24, 24), 20, QStringLiteral("CD"));
        break;
    }
    return pixmap;
}

WizardFrame BuildWizardFrame(QDialog* page, const char* sideName)
{
    auto* outer = new QHBoxLayout(page);
    // The dialog keeps to the layout's size hint, so it follows its content and the user cannot
    // resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    WizardFrame frame;
    frame.side = new QLabel(page);
    frame.side->setObjectName(QLatin1String(sideName));
    frame.side->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    outer->addWidget(frame.side);
    // The column has no parent until addLayout hands it to the outer layout. The returned frame
    // holds plain pointers, and the page owns what they point to.
    frame.column = new QVBoxLayout;
    outer->addLayout(frame.column);
    return frame;
}

QPushButton* NamedButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

void AddWizardButtonRow(
    QVBoxLayout* column, std::initializer_list<QPushButton*> left, QPushButton* cancel, QPushButton* next)
{
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : left) {
        buttons->addWidget(button);
        // A push button in a QDialog is auto-default and would take over the Enter key when it has
        // the focus. With this turned off here and for Cancel, Enter goes to Next.
        button->setAutoDefault(false);
    }
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(next);
    cancel->setAutoDefault(false);
    next->setDefault(true);
    column->addLayout(buttons);
}

} // namespace vx
