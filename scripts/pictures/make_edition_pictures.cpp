// Draws the pictures the program shows around its windows: the start-up
// splash per edition, the dialogs' side picture, the program picture of the
// start page and of step 4 and the image editor's header (one set per
// resources folder), the effect strip's two sample pictures and the video
// preview's position bar (groove and slider).
//
// Only the splash carries words: the product name of its edition. Everything
// shown in every language is drawn without words.
//
//   make_edition_pictures <resources folder> [<folder for PNG copies to look at>]

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <algorithm>
#include <cstdio>

namespace {

// Pictures are layered from a few shared painters that take their colours from a palette. The
// landscape painter is the base: photo cards and film frames call it again inside their own
// rectangles, and the picture functions stack these pieces on a canvas, later ones covering
// earlier ones. The shared painters save and restore the painter's state, so their clips, turns
// and brushes do not leak into the next piece. Finished images go through save, and main carries
// on after a failed write but then returns 1. Palettes are filled by position, so the order of the
// colours here must match the constants below.
struct Palette {
    QColor skyTop;
    QColor skyBottom;
    QColor sun;
    QColor farHills;
    QColor nearHills;
    QColor water;
};

// Daylight blue and green: the German edition and the photo archive.
const Palette kDay { QColor(43, 92, 158), QColor(160, 206, 232), QColor(250, 214, 110), QColor(94, 150, 120),
    QColor(52, 112, 76), QColor(96, 160, 204) };
// Evening light: the other languages' edition.
const Palette kDusk { QColor(52, 54, 128), QColor(242, 164, 104), QColor(255, 226, 150), QColor(126, 84, 120),
    QColor(70, 48, 88), QColor(204, 132, 120) };
// Soft morning for the photo-archive splash.
const Palette kMorning { QColor(88, 128, 170), QColor(236, 220, 200), QColor(255, 240, 200),
    QColor(150, 162, 150), QColor(96, 120, 100), QColor(170, 196, 214) };

// A landscape: sky, sun, two rows of hills and a strip of water.
void drawLandscape(QPainter& p, const QRectF& r, const Palette& c, double sunX = 0.72, double sunY = 0.32)
{
    p.save();
    // Keeps the glow inside the rectangle when the sun stands near an edge. On a turned card the
    // clip turns with it.
    p.setClipRect(r);
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, c.skyTop);
    // The lower sky colour is reached at 75 % of the height, about where the water begins at 74 %.
    sky.setColorAt(0.75, c.skyBottom);
    p.fillRect(r, sky);

    // Sizes follow the shorter side, so the sun stays round and in proportion on wide and tall
    // pictures alike: for 440 x 130 the disc's radius is 11.7 and the glow's 45.5.
    const double unit = std::min(r.width(), r.height());
    const QPointF sun(r.left() + r.width() * sunX, r.top() + r.height() * sunY);
    QRadialGradient glow(sun, unit * 0.35);
    QColor halo = c.sun;
    halo.setAlpha(110);
    glow.setColorAt(0, halo);
    // Only the opacity changes, so the glow keeps the sun's colour while it fades out.
    halo.setAlpha(0);
    glow.setColorAt(1, halo);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(sun, unit * 0.35, unit * 0.35);
    p.setBrush(c.sun);
    p.drawEllipse(sun, unit * 0.09, unit * 0.09);

    // Base and height are shares of the rectangle's height, counted from the top. The ridge has
    // three spans: the outer two bulge upwards, the middle one dips by 40 % as much. Each curve
    // goes three quarters of the way to its control points, so base 0.62 with height 0.16 peaks at
    // 0.50. The phase does not shift the ridge; it moves the two control points of a span towards
    // each other.
    auto hills = [&](double base, double height, double phase, const QColor& color) {
        QPainterPath path;
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top() + r.height() * base);
        const int waves = 3;
        for (int i = 0; i < waves; ++i) {
            const double x0 = r.left() + r.width() * i / waves;
            const double x1 = r.left() + r.width() * (i + 1) / waves;
            const double up = (i % 2 == 0) ? -height : height * 0.4;
            path.cubicTo(QPointF(x0 + (x1 - x0) * (0.3 + phase), r.top() + r.height() * (base + up)),
                QPointF(x0 + (x1 - x0) * (0.7 - phase), r.top() + r.height() * (base + up)),
                QPointF(x1, r.top() + r.height() * base));
        }
        // The shape is closed along the bottom edge, so it fills everything below the ridge.
        path.lineTo(r.right(), r.bottom());
        path.closeSubpath();
        p.setBrush(color);
        p.drawPath(path);
    };
    // Painted from back to front. The far hills fill down to the bottom and the water covers their
    // lower part; the near hills, peaking at about 0.88, leave a strip of water in view.
    hills(0.62, 0.16, 0.05, c.farHills);
    QLinearGradient water(QPointF(r.left(), r.top() + r.height() * 0.74), r.bottomLeft());
    water.setColorAt(0, c.water.lighter(115));
    water.setColorAt(1, c.water.darker(110));
    p.setBrush(water);
    p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.74, r.width(), r.height() * 0.26));
    hills(0.93, 0.07, 0.15, c.nearHills);
    p.restore();
}

// A photo print: white border, soft shadow, a landscape inside.
void drawPhotoCard(
    QPainter& p, const QPointF& center, const QSizeF& size, double angle, const Palette& c, double sunX = 0.7)
{
    p.save();
    // The origin moves to the card's centre before the turn, and the card is laid out around that
    // origin, so it turns about its own middle.
    p.translate(center);
    p.rotate(angle);
    const QRectF card(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    p.setPen(Qt::NoPen);
    // Four faint layers, the largest and furthest first: layer 4 is shifted by 3.2 and 4 and grown
    // by 2 on each side. Where all four overlap they add up to about 25 % black, so the shadow
    // softens outwards.
    for (int i = 4; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 18));
        p.drawRoundedRect(
            card.translated(i * 0.8, i * 1.0).adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5), 3, 3);
    }
    p.setBrush(QColor(252, 252, 250));
    p.drawRoundedRect(card, 2, 2);
    // The border is 6 % of the width, but at least 2, and the lower one is 2.2 times as wide. A
    // card 78 wide gets 4.68 and about 10.3.
    const double border = std::max(2.0, size.width() * 0.06);
    drawLandscape(p, card.adjusted(border, border, -border, -border * 2.2), c, sunX, 0.35);
    p.restore();
}

// A strip of film along a rectangle's long side.
void drawFilmStrip(QPainter& p, const QRectF& r, int frames, const Palette& c)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 32, 40, 220));
    p.drawRect(r);
    // The hole size sets the rest of the strip's layout: the holes' spacing, their rows and the
    // room left for the frames.
    const double hole = r.height() * 0.12;
    p.setBrush(QColor(235, 235, 235, 200));
    // Ends early enough that the last hole stays within the strip.
    for (double x = r.left() + hole; x < r.right() - hole; x += hole * 2.4) {
        p.drawRoundedRect(QRectF(x, r.top() + hole * 0.5, hole, hole * 0.9), 1, 1);
        p.drawRoundedRect(QRectF(x, r.bottom() - hole * 1.4, hole, hole * 0.9), 1, 1);
    }
    // For a strip of 150 x 40 with 3 frames the hole is 4.8 and a frame's share (150 - 9.6) / 3 =
    // 46.8, of which 2 on each side stay free.
    const double frameW = (r.width() - hole * 2) / frames;
    for (int i = 0; i < frames; ++i) {
        const QRectF f(
            r.left() + hole + i * frameW + 2, r.top() + hole * 2, frameW - 4, r.height() - hole * 4);
        // The sun moves 15 % further right from frame to frame, 0.30, 0.45, 0.60 and so on; a
        // sixth frame would have it past the right edge.
        drawLandscape(p, f, c, 0.3 + 0.15 * i, 0.35);
    }
    p.restore();
}

// The triangle reaches further right than left, 0.5 against 0.32 of the radius, because its weight
// lies at the flat side; this makes it look centred. With radius 30 the tip is 15 to the right of
// the centre.
void drawPlayButton(QPainter& p, const QPointF& center, double radius)
{
    p.save();
    p.setPen(QPen(QColor(255, 255, 255, 230), radius * 0.08));
    p.setBrush(QColor(30, 60, 110, 190));
    p.drawEllipse(center, radius, radius);
    QPainterPath triangle;
    triangle.moveTo(center + QPointF(-radius * 0.32, -radius * 0.45));
    triangle.lineTo(center + QPointF(radius * 0.5, 0));
    triangle.lineTo(center + QPointF(-radius * 0.32, radius * 0.45));
    triangle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 240));
    p.drawPath(triangle);
    p.restore();
}

// A new image holds undefined pixels, so it is filled at once. The transparent kind has to be
// saved as PNG, since JPEG keeps no transparency.
QImage canvas(int w, int h, bool transparent = false)
{
    QImage image(w, h, transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(transparent ? Qt::transparent : Qt::white);
    return image;
}

// The palette colours only the background. The three cards have fixed palettes, so they look the
// same in each edition, and the sun is placed far right, away from them.
QImage splash(const QString& productName, const Palette& c)
{
    QImage image = canvas(440, 130);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawLandscape(p, image.rect(), c, 0.88, 0.3);
    drawPhotoCard(p, QPointF(62, 70), QSizeF(78, 60), -9, kDusk, 0.3);
    drawPhotoCard(p, QPointF(104, 64), QSizeF(78, 60), 5, kDay, 0.6);
    drawPhotoCard(p, QPointF(146, 72), QSizeF(78, 60), 14, kMorning, 0.8);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    const QRectF textArea(190, 22, 240, 70);
    p.setPen(QColor(0, 0, 0, 70));
    // The shadow is the same text drawn three times in faint black, darker where the copies
    // overlap. It has to come before the white text.
    for (const QPointF& offset : { QPointF(1, 1), QPointF(2, 2), QPointF(3, 2) }) {
        p.drawText(textArea.translated(offset), Qt::AlignLeft | Qt::AlignVCenter, productName);
    }
    p.setPen(QColor(255, 255, 255));
    p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, productName);
    return image;
}

// Laid out from top to bottom by fixed coordinates for 150 x 320: the sun at about y = 38, two
// overlapping cards, and the film strip from 262 to 302 across the full width.
QImage sidePicture(const Palette& c)
{
    QImage image = canvas(150, 320);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawLandscape(p, image.rect(), c, 0.68, 0.12);
    drawPhotoCard(p, QPointF(66, 132), QSizeF(96, 74), -8, kDay, 0.3);
    drawPhotoCard(p, QPointF(84, 188), QSizeF(96, 74), 7, kDusk, 0.7);
    drawFilmStrip(p, QRectF(0, 262, 150, 40), 3, c);
    return image;
}

// Uses the transparent canvas so that the window shows between the cards, and is therefore written
// as PNG in main. Only the front card and the film strip follow the palette, and the play button
// comes last to lie on top.
QImage programPicture(const Palette& c)
{
    QImage image = canvas(360, 300, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawPhotoCard(p, QPointF(130, 150), QSizeF(190, 146), -12, kMorning, 0.25);
    drawPhotoCard(p, QPointF(230, 138), QSizeF(190, 146), 10, kDusk, 0.8);
    drawPhotoCard(p, QPointF(180, 160), QSizeF(210, 160), -1, c, 0.65);
    drawFilmStrip(p, QRectF(40, 250, 280, 40), 4, c);
    drawPlayButton(p, QPointF(180, 150), 30);
    return image;
}

QImage headerPicture(const Palette& c)
{
    QImage image = canvas(640, 60);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 640, 0);
    band.setColorAt(0, c.skyTop);
    band.setColorAt(1, c.skyBottom);
    p.fillRect(image.rect(), band);
    drawLandscape(p, QRectF(420, 0, 220, 60), c, 0.6, 0.3);
    // The landscape fades in from the band's own colour at its left edge.
    const double t = 420.0 / 640.0;
    // The band's colour at x = 420, mixed by hand with t = 0.65625. For the day palette red is 43
    // + 117 * t, about 120. It must follow the band's two end colours and width, or a seam appears
    // where the landscape begins.
    const QColor edge = QColor::fromRgbF(c.skyTop.redF() + (c.skyBottom.redF() - c.skyTop.redF()) * t,
        c.skyTop.greenF() + (c.skyBottom.greenF() - c.skyTop.greenF()) * t,
        c.skyTop.blueF() + (c.skyBottom.blueF() - c.skyTop.blueF()) * t);
    QLinearGradient blend(420, 0, 520, 0);
    blend.setColorAt(0, edge);
    QColor clear = edge;
    // The same colour made fully clear, so over 100 pixels the band gives way to the landscape
    // without a change of tint.
    clear.setAlpha(0);
    blend.setColorAt(1, clear);
    p.fillRect(QRectF(420, 0, 100, 60), blend);
    // The cards come after the blend, which reaches to x = 520 and would otherwise veil them.
    drawPhotoCard(p, QPointF(480, 31), QSizeF(52, 40), -8, kDay, 0.3);
    drawPhotoCard(p, QPointF(530, 29), QSizeF(52, 40), 6, kDusk, 0.7);
    return image;
}

// The effect strip plays its transitions between these two: a day and an
// evening landscape, different enough that every transition shows.
QImage samplePicture(bool evening)
{
    QImage image = canvas(320, 240);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (!evening) {
        drawLandscape(p, image.rect(), kDay, 0.25, 0.28);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 210));
        for (const QPointF& cloud : { QPointF(210, 50), QPointF(250, 70) }) {
            // Two overlapping ellipses make one cloud.
            p.drawEllipse(cloud, 26, 11);
            p.drawEllipse(cloud + QPointF(18, -6), 18, 12);
        }
    } else {
        // The sun stands at half height here, y = 120 against about 67 in the day picture, and on
        // the other side.
        drawLandscape(p, image.rect(), kDusk, 0.7, 0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 250, 230, 200));
        for (const QPointF& star : { QPointF(40, 30), QPointF(90, 18), QPointF(140, 42), QPointF(60, 64),
                 QPointF(280, 24), QPointF(300, 58) }) {
            p.drawEllipse(star, 1.6, 1.6);
        }
        // A small sailing boat on the water.
        QPainterPath hull;
        // Fixed to the 320 x 240 canvas: the hull, from y = 196 to 204, sits below the water's
        // upper edge at 177.6 and above the near hills, which peak at about 210.
        hull.moveTo(96, 196);
        hull.lineTo(140, 196);
        hull.lineTo(132, 204);
        hull.lineTo(104, 204);
        hull.closeSubpath();
        p.setBrush(QColor(60, 36, 52));
        p.drawPath(hull);
        QPainterPath sail;
        sail.moveTo(118, 160);
        sail.lineTo(118, 193);
        sail.lineTo(138, 193);
        sail.closeSubpath();
        p.setBrush(QColor(250, 236, 214));
        p.drawPath(sail);
    }
    return image;
}

// The video preview's position bar: a sunken groove over the whole width,
// and the slider, a small raised knob as high as the groove's picture.
QImage trackBarBack()
{
    QImage image(350, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offsets put the one-pixel outline on whole pixels, so antialiasing does not
    // blur its straight edges.
    const QRectF groove(1.5, 6.5, 347, 7);
    QLinearGradient fill(groove.topLeft(), groove.bottomLeft());
    // Dark above and light below makes the groove look sunken.
    fill.setColorAt(0, QColor(70, 78, 92));
    fill.setColorAt(1, QColor(150, 160, 176));
    p.setPen(QPen(QColor(52, 58, 70), 1));
    p.setBrush(fill);
    p.drawRoundedRect(groove, 3.5, 3.5);
    p.setPen(QPen(QColor(130, 140, 156), 1));
    // Nine marks, from 35 to 315, divide the 350 pixels into ten equal parts.
    for (int x = 35; x < 350; x += 35) {
        p.drawLine(QPointF(x + 0.5, 15.5), QPointF(x + 0.5, 18.5));
    }
    return image;
}

// The knob's outline runs along the outermost pixels of the 10 x 20 picture, and the line at x = 5
// marks its middle.
QImage trackBarSlider()
{
    QImage image(10, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF knob(0.5, 0.5, 9, 19);
    QLinearGradient fill(knob.topLeft(), knob.topRight());
    fill.setColorAt(0, QColor(250, 252, 255));
    fill.setColorAt(1, QColor(168, 186, 214));
    p.setPen(QPen(QColor(40, 64, 110), 1));
    p.setBrush(fill);
    p.drawRoundedRect(knob, 3, 3);
    p.setPen(QPen(QColor(40, 64, 110, 150), 1));
    p.drawLine(QPointF(5, 5), QPointF(5, 15));
    return image;
}

// The file extension decides the format: PNG for ".png", otherwise JPEG at quality 88. The parent
// folder is created when needed. The result speaks for the main file alone; the extra PNG copy
// does not affect it.
bool save(const QImage& image, const QString& path, const QString& reviewFolder)
{
    const bool png = path.endsWith(QLatin1String(".png"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    const bool ok = image.save(path, png ? "PNG" : "JPEG", png ? -1 : 88);
    if (!ok) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
    if (!reviewFolder.isEmpty()) {
        // The last two parts of the path form the copy's name, so files of the same name from
        // different sets stay apart: "recom_GR/wizard.jpg" becomes "recom_GR-wizard.png".
        QString name = path.section(QLatin1Char('/'), -2).replace(QLatin1Char('/'), QLatin1Char('-'));
        name = name.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".png");
        image.save(reviewFolder + QLatin1Char('/') + name, "PNG");
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_edition_pictures <resources folder> [<review folder>]\n");
        return 2;
    }
    QString out = QString::fromLocal8Bit(argv[1]);
    if (!out.endsWith(QLatin1Char('/'))) {
        out += QLatin1Char('/');
    }
    // Left empty without a second argument, which makes save skip the copies.
    const QString review = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (!review.isEmpty()) {
        QDir().mkpath(review);
    }
    bool ok = true;
    ok &= save(splash(QStringLiteral("Vilmorix"), kDay), out + QStringLiteral("splash_GR.jpg"), review);
    ok &= save(splash(QStringLiteral("Brindelix"), kDusk), out + QStringLiteral("splash_EN.jpg"), review);
    ok &= save(
        splash(QStringLiteral("Kestrovix"), kMorning), out + QStringLiteral("splash_foto.jpg"), review);
    // Both sets write the same three file names; only the folder and the palette differ. The
    // palettes are held by reference to the constants above.
    const struct {
        const char* folder;
        const Palette& palette;
    } sets[] = { { "recom_GR/", kDay }, { "recom_EN/", kDusk } };
    for (const auto& set : sets) {
        const QString folder = out + QLatin1String(set.folder);
        ok &= save(sidePicture(set.palette), folder + QStringLiteral("wizard.jpg"), review);
        // Needs the ".png" ending, because save picks the format from it and this picture has a
        // transparent background.
        ok &= save(programPicture(set.palette), folder + QStringLiteral("m_program.png"), review);
        ok &= save(headerPicture(set.palette), folder + QStringLiteral("m_header.jpg"), review);
    }
    ok &= save(samplePicture(false), out + QStringLiteral("preview1.jpg"), review);
    ok &= save(samplePicture(true), out + QStringLiteral("preview2.jpg"), review);
    ok &= save(trackBarBack(), out + QStringLiteral("trackbar_back.png"), review);
    ok &= save(trackBarSlider(), out + QStringLiteral("trackbar_slider.png"), review);
    return ok ? 0 : 1;
}
