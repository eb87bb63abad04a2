/*
 * Holds a picture, passes mouse input on to the paint tools and applies numbered effects to a
 * working copy of the picture. A request copies the picture into the work bitmap, binds the
 * current parameters into a routine and hands it to run(), which computes small pictures at once
 * and larger ones on a single worker thread. Results come back through deliver(), which stores the
 * work bitmap, shows the preview and calls a waiting callback. A generation number ties each
 * result to its request, so an outdated one is dropped. The selection, its copy mode and the
 * effects dialog are shared by all controls.
 */
#include "editor/VekDrawImage.h"

#include "editor/BildModulVekEffects.h"
#include "imaging/BitmapEffects.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMouseEvent>

#include <cmath>
#include <numbers>

namespace vx {

namespace {

// The working dialog, shared by every control; made by the first one.
QPointer<TBildModulVekEffects> VekEffectsForm;

// Half to even; a value within rounding noise of a half counts as the half.
int nearest(long double value)
{
    // Doubling turns a half into a whole number, so one comparison finds it. 127.5 gives 255, is
    // set back to exactly 127.5 and rounds to the even 128; 2.5 rounds to 2.
    const long double twice = value * 2;
    const long double whole = std::nearbyint(twice);
    if (std::fabs(twice - whole) < 1e-9L) {
        value = whole / 2;
    }
    return int(std::nearbyint(value));
}

// Sends red, green and blue through the curve count times and keeps alpha. A count of zero or
// less, or a null image, changes nothing.
void mapChannels(QImage& image, const std::array<uchar, 256>& curve, int count)
{
    if (count <= 0 || image.isNull()) {
        return;
    }
    // The loop below reads rows as QRgb, which needs a format with 32 bits per pixel.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) {
        image.convertTo(QImage::Format_RGB32);
    }
    // n applications of the curve are one table.
    std::array<uchar, 256> table {};
    for (int v = 0; v < 256; ++v) {
        int mapped = v;
        // The cap of 256 loses nothing for the sine curve: it never lowers a value, so each one
        // settles within 255 steps. With count 2, the value 1 goes to 2 and then to 3.
        for (int i = 0; i < count && i < 256; ++i) {
            mapped = curve[size_t(mapped)];
        }
        table[size_t(v)] = uchar(mapped);
    }
    for (int y = 0; y < image.height(); ++y) {
        // scanLine() detaches an image that shares its data, so the picture behind a shared work
        // bitmap stays unchanged.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x];
            row[x]
                = qRgba(table[size_t(qRed(p))], table[size_t(qGreen(p))], table[size_t(qBlue(p))], qAlpha(p));
        }
    }
}

} // namespace

// Both corners are inclusive: the width is right - left + 1. Being static, the rectangle is one
// for all controls, and a change by one control is seen by the others.
SelectionRect TvekDrawImage::SelRect { 0, 0, 256, 256 };

// What the paint tools see of the control.
class TvekDrawImage::ToolHost final : public VekDrawToolHost {
public:
    // Keeps only a reference to the control, so it must not be used after the control is gone.
    explicit ToolHost(TvekDrawImage& control)
        : c(control)
    {
    }

    QImage& Picture() override { return c.m_picture; }
    TvekCanvasTools& Canvas() override { return c.m_canvas; }
    QImage& WorkBitmap() override { return c.FWorkBitmap; }
    QImage& Snapshot() override { return c.FSnapshot; }
    TzyAirBrush& AirBrush() override { return *c.FAirBrush; }
    QString Shape() const override { return c.Shape(); }
    void SetShape(const QString& shape) override { c.SetShape(shape); }
    bool polygonchecked() const override { return c.polygonchecked(); }
    int stars() const override { return c.stars(); }
    int starpoints() const override { return c.starpoints(); }
    int blocks() const override { return c.blocks(); }
    int spirals() const override { return c.spirals(); }
    QRect SelRect() const override
    {
        const SelectionRect& r = TvekDrawImage::SelRect;
        // The constructor taking two points treats both as inside the rectangle, and
        // QRect::right() and bottom() return inclusive edges as well. The selection therefore
        // passes through here and SetSelRect without growing or shrinking.
        return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    }
    void SetSelRect(const QRect& rect) override
    {
        TvekDrawImage::SelRect = { rect.left(), rect.top(), rect.right(), rect.bottom() };
    }
    void SetSelCopyMode(QPainter::CompositionMode mode) override { TvekDrawImage::SelCopyMode = mode; }
    void PrepareWorkBitmap() override { c.PrepareWorkBitmap(); }
    void FillWorkBitmap(const QColor& colour) override { c.FillWorkBitmap(colour.rgb()); }
    void CopySelectionToWorkBitmap() override { c.CopySelectionToWorkBitmap(); }
    void DoColorPicked(const QColor& colour) override { c.DoColorPicked(colour.rgb()); }
    void MoveCursorTo(const QPoint& point) override { QCursor::setPos(c.mapToGlobal(point)); }
    // update() only schedules a paint event, so several changes by a tool can be merged into one
    // repaint.
    void Repaint() override { c.update(); }

private:
    TvekDrawImage& c;
};
QPainter::CompositionMode TvekDrawImage::SelCopyMode = QPainter::CompositionMode_Source;

TvekDrawImage::TvekDrawImage(QWidget* owner)
    : QWidget(owner)
{
    setObjectName(QStringLiteral("VekDrawImage"));
    setGeometry(104, 247, 256, 256);
    setVisible(false);
    // One thread means one routine at a time; startWorker relies on this together with
    // m_workerRunning.
    m_pool.setMaxThreadCount(1);
    FAirBrush = std::make_unique<TzyAirBrush>();
    // Must exist before the tools, which are given a reference to it.
    m_toolHost = std::make_unique<ToolHost>(*this);
    // The tool state starts afresh with every control.
    m_tools = std::make_unique<VekDrawTools>(*m_toolHost);
    SelRect = { 0, 0, 256, 256 };
    BuildSineCurve();
    FShapeNames = VekDrawTools::ShapeNames();
    m_picture = QImage(256, 256, QImage::Format_RGB32);
    m_picture.fill(Qt::white);
    // The QPointer becomes null when the dialog is deleted, so a control created after that makes
    // a new dialog and attaches itself to it.
    if (!VekEffectsForm) {
        auto* form = new TBildModulVekEffects(this);
        form->SetDrawImage(this);
        VekEffectsForm = form;
    }
}

TvekDrawImage::~TvekDrawImage()
{
    // Destruction can block for as long as the running routine takes. The result it posts is then
    // no longer handled, because Qt discards events posted to a destroyed object.
    m_waiting.reset();
    // A running routine posts its result to this control: let it end first.
    m_pool.waitForDone();
}

void TvekDrawImage::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    m_tools->MouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void TvekDrawImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    m_tools->MouseMove(event->modifiers(), at.x(), at.y());
}

void TvekDrawImage::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    m_tools->MouseUp(event->button(), event->modifiers(), at.x(), at.y());
}

// Replaces only the picture. The work bitmap and a routine already under way keep the earlier one
// until a new effect is run; DiscardPending drops a result that is still due.
void TvekDrawImage::SetPicture(const QImage& picture)
{
    m_picture = picture.convertToFormat(QImage::Format_RGB32);
}

void TvekDrawImage::DoColorPicked(QRgb colour)
{
    if (onColorPicked) {
        onColorPicked(this, colour);
    }
}

TBildModulVekEffects* TvekDrawImage::EffectsForm() const
{
    return VekEffectsForm;
}

// Parameters set for this control take precedence over the shared dialog. The result can be null
// once the dialog is gone, so callers test it.
EffectParameters* TvekDrawImage::Parameters() const
{
    if (m_parameters) {
        return m_parameters;
    }
    return VekEffectsForm.data();
}

void TvekDrawImage::SetEditor(EffectsEditor* editor)
{
    // Only the control the shared dialog is attached to may set its editor; the call does nothing
    // for the others.
    TBildModulVekEffects* form = VekEffectsForm.data();
    if (form && form->DrawImage() == this) {
        form->SetEditor(editor);
    }
}

// Makes a new bitmap the size of the selection. A selection without area leaves a null bitmap,
// which run() treats as nothing to show.
void TvekDrawImage::FillWorkBitmap(QRgb colour)
{
    const int width = SelRect.right - SelRect.left + 1;
    const int height = SelRect.bottom - SelRect.top + 1;
    if (width <= 0 || height <= 0) {
        FWorkBitmap = QImage();
        return;
    }
    FWorkBitmap = QImage(width, height, QImage::Format_RGB32);
    FWorkBitmap.fill(colour);
}

void TvekDrawImage::CopySelectionToWorkBitmap()
{
    const int width = SelRect.right - SelRect.left + 1;
    const int height = SelRect.bottom - SelRect.top + 1;
    if (width <= 0 || height <= 0) {
        FWorkBitmap = QImage();
        return;
    }
    if (FWorkBitmap.size() != QSize(width, height)) {
        // A resized bitmap keeps what it held at its top left; the rest is white.
        QImage sized(width, height, QImage::Format_RGB32);
        sized.fill(Qt::white);
        if (!FWorkBitmap.isNull()) {
            QPainter keep(&sized);
            keep.setCompositionMode(QPainter::CompositionMode_Source);
            keep.drawImage(0, 0, FWorkBitmap);
        }
        FWorkBitmap = sized;
    }
    FWorkBitmap.convertTo(QImage::Format_RGB32);
    {
        // The inner block ends the painter before the bitmap is converted, since an image must not
        // change its data under an active painter.
        QPainter painter(&FWorkBitmap);
        painter.setCompositionMode(SelCopyMode);
        painter.drawImage(QPoint(0, 0), m_picture, QRect(SelRect.left, SelRect.top, width, height));
    }
    // Nothing of the picture's alpha is kept.
    FWorkBitmap.convertTo(QImage::Format_RGB32);
}

// Every effect starts here from the untouched picture, so effects do not add up. It also resets
// the shared selection and copy mode, so a selection made with the tools is lost.
void TvekDrawImage::PrepareWorkBitmap()
{
    SelRect = { 0, 0, m_picture.width() - 1, m_picture.height() - 1 };
    SelCopyMode = QPainter::CompositionMode_Source;
    if (!m_picture.isNull()) {
        // The plain copy of the whole picture covers the white fill
        // completely: the working bitmap is the picture (shared until the
        // first routine writes to it).
        FWorkBitmap = m_picture;
        return;
    }
    // Reached only with a null picture. SelRect is then 0, 0, -1, -1, its width -1 - 0 + 1 = 0,
    // and both calls leave a null work bitmap.
    FillWorkBitmap(qRgb(255, 255, 255));
    CopySelectionToWorkBitmap();
}

// Shifts each row in proportion to its y and scales it so that the slanted picture fits the old
// width. At 200 by 100 and 50 percent, f is 200 / 250 = 0.8: the top row fills columns 0 to 159,
// the bottom row, shifted by 50, columns 40 to 199. Uncovered pixels stay white.
void TvekDrawImage::Skew(QImage& bitmap, int percent)
{
    if (bitmap.isNull()) {
        return;
    }
    bitmap.convertTo(QImage::Format_RGB32);
    const int width = bitmap.width();
    const int height = bitmap.height();
    const long double share = percent / 100.0L;
    const long double divisor = share * height + width;
    // A negative percentage can use up the whole width, as -100 does on a square picture. The
    // bitmap is then left as it is instead of dividing by zero.
    if (!(divisor > 0)) {
        return;
    }
    const long double f = width / divisor;
    QImage target(width, height, QImage::Format_RGB32);
    target.fill(Qt::white);
    for (int y = 0; y < height; ++y) {
        const long double offset = std::nearbyint(share * y);
        const auto* source = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
        auto* row = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Pixels are pushed from source to target. With f below 1 several can land on one
            // column and the rightmost source pixel wins; with f above 1 white columns remain
            // between them.
            const long double column = std::nearbyint((offset + x) * f);
            if (column < 0) {
                continue;
            }
            // A picture at most half as wide as high can reach one past the
            // last column; the last column takes it.
            row[column >= width ? width - 1 : int(column)] = source[x];
        }
    }
    bitmap = target;
}

// The first quarter of a sine wave, scaled to bytes: 0 and 255 stay, values between are raised,
// for example 128 to 181.
void TvekDrawImage::BuildSineCurve()
{
    for (int i = 0; i < 256; ++i) {
        FSineCurve[size_t(i)]
            = uchar(nearest(255.0L * std::sin(i / 255.0L * std::numbers::pi_v<long double> / 2)));
    }
}

// Changes the work bitmap directly, without run(), so no preview is shown and no generation is
// counted.
void TvekDrawImage::ApplySineCurve(int count)
{
    mapChannels(FWorkBitmap, FSineCurve, count);
}

bool TvekDrawImage::HasEffect(int number)
{
    return number >= 0 && number < kEffectCount;
}

// Reads the parameters here, in the caller's thread, and captures them by value, so the routine
// can run on the worker without touching the dialog. Without parameters they all count as 0. An
// empty routine means there is nothing to do.
TvekDrawImage::Routine TvekDrawImage::routineOf(int number)
{
    EffectParameters* parameters = Parameters();
    const int S = parameters ? parameters->strength() : 0;
    int X = parameters ? parameters->extra() : 0;
    const int CX = parameters ? parameters->centreX() : 0;
    const int CY = parameters ? parameters->centreY() : 0;
    using namespace fx;
    switch (number) {
    case 0:
        return [S](QImage& w) { Contrast(w, S); };
    case 1:
        return [S](QImage& w) { Saturation(w, S); };
    case 2:
        return [S](QImage& w) { Lightness(w, S); };
    case 3:
        return [S](QImage& w) { MultiPassBlur(w, S); };
    case 4:
        return [S](QImage& w) { FourPointBlur(w, S); };
    case 5:
        return [S](QImage& w) { ColorNoise(w, S); };
    case 6:
        return [S](QImage& w) { MonoNoise(w, S); };
    case 7:
        return [S](QImage& w) { Void(w, S); };
    case 8:
        return [S](QImage& w) { SeamlessEdges(w, S); };
    case 9:
        return [S](QImage& w) { Mosaic(w, S); };
    // The remapping operations read an unchanged copy of the working bitmap.
    case 10:
        return [S](QImage& w) {
            const QImage source = w;
            Twist(source, w, S);
        };
    case 11:
        return [S](QImage& w) {
            const QImage source = w;
            FishEye(source, w, S / 100.0L);
        };
    case 12:
        return [S](QImage& w) { Wave(w, S, 0, 0); };
    case 13:
        return [S](QImage& w) { Wave(w, S, 0, 1); };
    case 14:
        // Here the extra value comes first and the strength second; the two wave cases above pass
        // the strength first.
        return [S, X](QImage& w) { Wave(w, X, S, 2); };
    case 15:
        return [S, CX, CY](QImage& w) {
            const QImage source = w;
            SmoothRotate(source, w, CX, CY, S);
        };
    case 16:
        // The strength is the number of times the curve is applied. The table is copied into the
        // routine, so the worker does not read the control's member.
        return [S, curve = FSineCurve](QImage& w) { mapChannels(w, curve, S); };
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24: {
        using Ripple = void (*)(const QImage&, QImage&, long double, int);
        // The order has to follow the effect numbers: 17 picks Ripple1 and 24 picks Ripple8.
        static constexpr Ripple ripples[]
            = { Ripple1, Ripple2, Ripple3, Ripple4, Ripple5, Ripple6, Ripple7, Ripple8 };
        return [S, X, ripple = ripples[number - 17]](QImage& w) {
            const QImage source = w;
            ripple(source, w, X, S);
        };
    }
    case 25:
        return [](QImage& w) { Emboss(w); };
    case 26:
        return [S, X](QImage& w) { FilterRed(w, X, S); };
    case 27:
        return [S, X](QImage& w) { FilterGreen(w, X, S); };
    case 28:
        return [S, X](QImage& w) { FilterBlue(w, X, S); };
    case 29:
        return [S, X](QImage& w) { FilterXRed(w, X, S); };
    case 30:
        return [S, X](QImage& w) { FilterXGreen(w, X, S); };
    case 31:
        return [S, X](QImage& w) { FilterXBlue(w, X, S); };
    case 32:
    case 33:
    case 34:
    case 36:
    case 37:
    case 38:
        // Numbers 32 to 38 become kinds 7 to 13. Number 35 has its own case because it ignores the
        // strength; its kind, 10, follows the same rule.
        return [S, kind = number - 25](QImage& w) {
            const QImage source = w;
            SqueezeRows(source, w, S, kind);
        };
    case 35: // the diamond always squeezes by 10
        return [](QImage& w) {
            const QImage source = w;
            SqueezeRows(source, w, 10, 10);
        };
    case 39:
    case 40:
        return [S, kind = number - 25](QImage& w) {
            const QImage source = w;
            SplitRows(source, w, S, kind);
        };
    case 41:
        return [S](QImage& w) { Skew(w, S); };
    case 42:
        if (X < 10) {
            // The raised turbulence stays on the extra bar for later operations.
            X = 10;
            if (parameters) {
                parameters->setExtra(10);
            }
        }
        return [S, X](QImage& w) {
            const QImage index = w;
            Plasma(index, index, w, S, X);
        };
    case 43:
    case 44:
        return [S, X, mandelbrot = number == 43](QImage& w) {
            // Strength and extra are mapped linearly: strength 0 gives -2.25 and 100 gives 0.55,
            // extra 0 gives -1.5 and 100 gives -0.6.
            DrawFractal(w, 16, 0.028L * S - 2.25L, 0.009L * X - 1.5L, 0.75L, 1.5L, mandelbrot);
        };
    case 45:
        return [S](QImage& w) { Smear(w, S); };
    case 46:
    case 47:
        return [S](QImage& w) { ShiftDown(w, S); };
    case 48:
        return [S](QImage& w) { ShiftDownRandom(w, S); };
    case 49:
        return [S](QImage& w) { TileSplit(w, S); };
    case 50:
        return [S](QImage& w) { TileOverlapping(w, S); };
    case 51:
        return [S](QImage& w) { LiftByBrightness(w, S); };
    case 52: {
        // Another program's picture: only one of exactly the picture's size
        // is used, in the working format.
        const QClipboard* clipboard = QGuiApplication::clipboard();
        // The clipboard belongs to the GUI thread, so it is read now and the image travels with
        // the routine. Later clipboard changes do not affect a job that is waiting.
        QImage second = clipboard ? clipboard->image() : QImage();
        if (second.isNull() || second.size() != m_picture.size()) {
            return {};
        }
        second.convertTo(QImage::Format_RGB32);
        return [S, second](QImage& w) {
            const QImage first = w;
            Blend(first, second, w, S / 100.0L);
        };
    }
    case 53:
        return [S](QImage& w) { Solarize(w, w, S); };
    case 54:
        return [S](QImage& w) { Posterize(w, w, S); };
    default:
        return {};
    }
}

// The work bitmap has to be prepared before run(), which takes it as the routine's input.
void TvekDrawImage::RunEffect(int number)
{
    if (!HasEffect(number)) {
        return;
    }
    PrepareWorkBitmap();
    run(routineOf(number));
}

void TvekDrawImage::EffectBrightnessColorContrast(int Brightness, int Colour, int Contrast)
{
    // Position 250 is the neutral colour: it leaves the colours as they are
    // (factor 255 / 255), and the positions keep their proportion around it.
    const int saturation = nearest(Colour * 255.0L / 250.0L);
    PrepareWorkBitmap();
    // Each step works on the output of the one before, so their order is part of the result.
    run([Brightness, saturation, Contrast](QImage& w) {
        fx::Lightness(w, Brightness);
        fx::Saturation(w, saturation);
        fx::Contrast(w, Contrast);
    });
}

// Starts a new generation, which makes every earlier request outdated. At most one job waits: if
// generation 5 is running and 6, 7 and 8 arrive, only 8 runs next and the result of 5 is dropped.
void TvekDrawImage::run(Routine routine)
{
    const quint64 generation = ++m_generation;
    m_waiting.reset();
    if (!routine || FWorkBitmap.isNull()) {
        // Nothing to show: the preview keeps its picture.
        m_delivered = generation;
        setBusy(false);
        return;
    }
    // The product is taken in 64 bits so that large dimensions cannot overflow an int. Below the
    // limit the result is delivered before run() returns, even if the worker is still busy with an
    // older job.
    if (qint64(FWorkBitmap.width()) * FWorkBitmap.height() < workerPixels) {
        routine(FWorkBitmap);
        deliver(generation, FWorkBitmap);
        return;
    }
    // The job's image shares its pixels with the work bitmap, which keeps the unprocessed picture
    // until deliver() replaces it.
    m_waiting = Job { generation, FWorkBitmap, std::move(routine) };
    setBusy(true);
    // A running worker is not interrupted; when its result arrives, startWorker is called again
    // and takes the waiting job.
    if (!m_workerRunning) {
        startWorker();
    }
}

void TvekDrawImage::startWorker()
{
    if (!m_waiting) {
        return;
    }
    Job job = std::move(*m_waiting);
    // A moved-from optional still counts as filled. Without the reset the next startWorker call
    // would start the emptied job.
    m_waiting.reset();
    m_workerRunning = true;
    m_pool.start([this, job = std::move(job)]() mutable {
        job.routine(job.image);
        // The destructor waits for this task, so the control is still there.
        QMetaObject::invokeMethod(
            this,
            [this, generation = job.generation, image = std::move(job.image)] {
                // Runs in the control's thread, as do all other uses of m_workerRunning and
                // m_waiting, so neither needs a lock. The flag is cleared first because the
                // callback in deliver() may request another effect and start the worker itself;
                // the last call then finds nothing waiting.
                m_workerRunning = false;
                deliver(generation, image);
                startWorker();
            },
            Qt::QueuedConnection);
    });
}

void TvekDrawImage::deliver(quint64 generation, const QImage& result)
{
    // A newer request or DiscardPending has raised the generation since this job began, so its
    // result must not replace the current state.
    if (generation != m_generation) {
        return;
    }
    FWorkBitmap = result;
    m_delivered = generation;
    if (EffectParameters* parameters = Parameters()) {
        parameters->showPreview(FWorkBitmap);
    }
    setBusy(false);
    if (m_onReady) {
        // The callback is taken out before it is called, so it runs once and may register a new
        // one through WhenResultReady without having it cleared here.
        auto callback = std::move(m_onReady);
        m_onReady = {};
        callback();
    }
}

void TvekDrawImage::setBusy(bool busy)
{
    if (EffectParameters* parameters = Parameters()) {
        parameters->setBusy(busy);
    }
}

// Calls back at once if no result is due, otherwise from deliver(). Only one callback is kept: a
// second replaces the first, and DiscardPending drops it uncalled.
void TvekDrawImage::WhenResultReady(std::function<void()> callback)
{
    if (!IsBusy()) {
        callback();
        return;
    }
    m_onReady = std::move(callback);
}

void TvekDrawImage::DiscardPending()
{
    m_onReady = {};
    m_waiting.reset();
    // A running routine cannot be stopped, but with the generation raised deliver() ignores its
    // result. Setting m_delivered to the same number marks nothing as outstanding.
    ++m_generation;
    m_delivered = m_generation;
    setBusy(false);
}

// Returns the dialog's result, or 0, the value of QDialog::Rejected, when there is no dialog.
// ExecModal, if set, takes the place of exec().
int TvekDrawImage::ShowEffectsDialog(bool Brightness)
{
    TBildModulVekEffects* form = VekEffectsForm.data();
    if (!form) {
        return 0;
    }
    form->PrepareShowing(
        Brightness ? TBildModulVekEffects::Panel::Brightness : TBildModulVekEffects::Panel::Effects);
    return ExecModal ? ExecModal(form) : form->exec();
}

int TvekDrawImage::ShowAutoEnhance()
{
    TBildModulVekEffects* form = VekEffectsForm.data();
    if (!form) {
        return 0;
    }
    // The panel has to be chosen before the dialog runs, because the modal call returns only after
    // it is closed.
    form->PrepareShowing(TBildModulVekEffects::Panel::Automatic);
    // Modal, so that nothing changes the editor's picture meanwhile.
    return ExecModal ? ExecModal(form) : form->exec();
}

} // namespace vx
