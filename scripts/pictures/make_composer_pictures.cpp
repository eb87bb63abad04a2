// Draws the picture composer's installed content: the effect masks that cut
// a picture out (white keeps, black removes, grey lets it shine through) and
// a few pieces of clip-art, each as "<name>.jpg" with "<name>-thumb.jpg".
//
//   make_composer_pictures <resources folder>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

namespace {

// Each picture is a square painted by draw, which prepares the canvas and hands its painter to a
// small function, and then written by save together with its thumbnail. The heart and star
// outlines are built as paths, and the heart serves both a mask and a piece of clip-art. The
// results are gathered in one flag, so a failed picture does not stop the others, and main returns
// 1 at the end if one could not be written.
constexpr int kSide = 400;
constexpr int kThumb = 78;

// Starts in the notch 28 % down the box, runs round the left lobe to the tip at the bottom middle
// and returns up the right side with mirrored control points. The upper control points lie on the
// top edge, but a curve does not reach them: the lobes peak about 7.5 % of the height below it.
QPainterPath heart(const QRectF& box)
{
    QPainterPath path;
    const double w = box.width();
    const double h = box.height();
    const double x = box.left();
    const double y = box.top();
    path.moveTo(x + w / 2, y + h * 0.28);
    path.cubicTo(x + w * 0.5, y, x, y, x, y + h * 0.32);
    path.cubicTo(x, y + h * 0.6, x + w * 0.35, y + h * 0.75, x + w / 2, y + h);
    path.cubicTo(x + w * 0.65, y + h * 0.75, x + w, y + h * 0.6, x + w, y + h * 0.32);
    path.cubicTo(x + w, y, x + w * 0.5, y, x + w / 2, y + h * 0.28);
    return path;
}

// Corners alternate between the outer and inner radius, half a spike apart. With 5 spikes the step
// is 36 degrees, and the eleventh point falls on the first again.
QPainterPath star(const QPointF& c, double outer, double inner, int spikes)
{
    QPainterPath path;
    for (int i = 0; i <= 2 * spikes; ++i) {
        // The y axis points down, so minus 90 degrees puts the first spike at the top.
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / spikes;
        const double r = i % 2 == 0 ? outer : inner;
        const QPointF p(c.x() + std::cos(a) * r, c.y() + std::sin(a) * r);
        // An empty path would begin its first line at the origin, hence the move for the first
        // corner.
        i == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// The folder must end with a slash, because the name is simply appended. The thumbnail is only
// tried once the full picture has been written.
bool save(const QImage& image, const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    return image.save(folder + name + ".jpg", "JPEG", 95)
        && image.scaled(kThumb, kThumb, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
               .save(folder + name + "-thumb.jpg", "JPEG", 90);
}

// The pen is off when paint is called, so shapes come out filled without an outline unless paint
// sets a pen itself.
QImage draw(const QColor& background, const std::function<void(QPainter&)>& paint)
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    paint(painter);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_composer_pictures <resources folder>\n");
        return 2;
    }
    // The absolute path comes back without a trailing slash, so one is added for the names that
    // follow.
    const QString resources = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + "/";
    const QString masks = resources + "masks/";
    const QString cliparts = resources + "cliparts/";
    bool ok = true;

    // The &= form runs save even when ok is already false.
    ok &= save(draw(Qt::black,
                   [](QPainter& p) {
                       QRadialGradient soft(QPointF(kSide / 2.0, kSide / 2.0), kSide / 2.0);
                       soft.setColorAt(0.0, Qt::white);
                       // White holds to 60 % of the radius, 120 pixels, then falls to black at
                       // 200, where the ellipse meets the black background without a visible edge.
                       soft.setColorAt(0.6, Qt::white);
                       soft.setColorAt(1.0, Qt::black);
                       p.setBrush(soft);
                       p.drawEllipse(QRectF(0, 0, kSide, kSide));
                   }),
        masks, "soft-oval");
    ok &= save(draw(Qt::black,
                   [](QPainter& p) {
                       p.setBrush(Qt::white);
                       p.drawEllipse(QRectF(20, 20, kSide - 40, kSide - 40));
                   }),
        masks, "circle");
    ok &= save(draw(Qt::black,
                   [](QPainter& p) {
                       p.setBrush(Qt::white);
                       p.drawPath(heart(QRectF(20, 30, kSide - 40, kSide - 60)));
                   }),
        masks, "heart");
    ok &= save(draw(Qt::black,
                   [](QPainter& p) {
                       p.setBrush(Qt::white);
                       // A five-pointed star reaches less far down than up. Moved down by 15, its
                       // top is at 215 - 195 = 20 and its lower points at about 373, which leaves
                       // similar margins.
                       p.drawPath(star(QPointF(kSide / 2.0, kSide / 2.0 + 15), 195, 80, 5));
                   }),
        masks, "star");
    ok &= save(draw(Qt::black,
                   [](QPainter& p) {
                       p.setBrush(Qt::white);
                       p.drawRoundedRect(QRectF(25, 25, kSide - 50, kSide - 50), 60, 60);
                   }),
        masks, "rounded");
    ok &= save(draw(Qt::black,
                   [](QPainter& p) {
                       // Fades from the left edge to the right.
                       QLinearGradient fade(0, 0, kSide, 0);
                       fade.setColorAt(0, Qt::white);
                       // The left half stays fully white; the fade only begins at x = 200.
                       fade.setColorAt(0.5, Qt::white);
                       fade.setColorAt(1, Qt::black);
                       p.setBrush(fade);
                       p.drawRect(0, 0, kSide, kSide);
                   }),
        masks, "fade-right");

    ok &= save(
        draw(Qt::white,
            [](QPainter& p) {
                p.setBrush(QColor(250, 200, 40));
                for (int i = 0; i < 12; ++i) {
                    // Saved and restored for each ray, otherwise the shifts and turns would add up
                    // from one ray to the next.
                    p.save();
                    p.translate(kSide / 2.0, kSide / 2.0);
                    p.rotate(i * 30);
                    // The ray's base is 110 from the centre and the disc's radius is 100, which
                    // leaves a gap between them.
                    p.drawPolygon(QPolygonF({ QPointF(-18, -110), QPointF(18, -110), QPointF(0, -185) }));
                    p.restore();
                }
                p.drawEllipse(QPointF(kSide / 2.0, kSide / 2.0), 100, 100);
            }),
        cliparts, "sun");
    ok &= save(draw(Qt::white,
                   [](QPainter& p) {
                       p.setBrush(QColor(210, 30, 60));
                       p.drawPath(heart(QRectF(40, 50, kSide - 80, kSide - 100)));
                   }),
        cliparts, "heart");
    ok &= save(draw(Qt::white,
                   [](QPainter& p) {
                       // The string is a line and needs a pen, which draw has switched off. It is
                       // drawn first so that the knot, from y = 255 to 275, covers its upper end
                       // at 270.
                       p.setPen(QPen(QColor(90, 90, 90), 3));
                       p.drawLine(QPointF(200, 270), QPointF(190, 390));
                       // Without this the balloon and its knot would get the string's grey
                       // outline.
                       p.setPen(Qt::NoPen);
                       p.setBrush(QColor(40, 120, 220));
                       p.drawEllipse(QRectF(110, 20, 180, 240));
                       p.drawPolygon(QPolygonF({ QPointF(190, 255), QPointF(210, 255), QPointF(200, 275) }));
                   }),
        cliparts, "balloon");

    if (!ok) {
        std::fprintf(stderr, "could not write the pictures into %s\n", qPrintable(resources));
        return 1;
    }
    return 0;
}
