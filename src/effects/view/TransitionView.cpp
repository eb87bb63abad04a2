#include "effects/view/TransitionView.h"

#include "common/Colors.h"
#include "common/ErrorLog.h"
#include "common/NumberUtils.h"
#include "effects/TransEffect.h"
#include "effects/view/TransitionClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <new>

namespace vx {

namespace {

// Windows system colour indexes of the control's default colours.
constexpr ColorRef kButtonFace = kSystemColorFlag | 15;
constexpr ColorRef kActiveBorder = kSystemColorFlag | 10;

// Stands in for the bitmap handle of the new picture: a different number for
// each transition, the seed of the effects that draw one pattern per
// transition.
std::atomic<quint32> g_nextToken { 1 };

qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The picture drawn at (0, 0) on a W x H area of `color` (at the picture's
// own size), so that transparent parts show the colour.
Frame32 pictureOnColor(const QImage& picture, const QColor& color)
{
    QImage canvas(picture.size(), QImage::Format_RGB32);
    if (canvas.isNull()) {
        throw std::bad_alloc();
    }
    canvas.fill(color.rgb());
    {
        QPainter painter(&canvas);
        painter.drawImage(0, 0, picture);
    }
    Frame32 frame(canvas);
    if (frame.isEmpty()) {
        throw std::bad_alloc();
    }
    return frame;
}

Frame32 makeFrame(int w, int h, quint32 fill)
{
    Frame32 frame(w, h, fill);
    if (frame.isEmpty()) {
        throw std::bad_alloc();
    }
    return frame;
}

} // namespace

TTransitionView::TTransitionView(QWidget* parent)
    : QWidget(parent)
    , m_picture(new TPicture(this))
    , m_bgPicture(new TPicture(this))
    , m_color(colorRefToQColor(kButtonFace))
    , m_frameColor(colorRefToQColor(kActiveBorder))
{
    // Opaque: every pixel is painted by paintEvent, so nothing is erased
    // first and frames do not flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(m_picture, &TPicture::changed, this, &TTransitionView::PictureChanged);
    connect(m_bgPicture, &TPicture::changed, this, &TTransitionView::BgPictureChanged);
    resize(100, 100);
}

TTransitionView::~TTransitionView()
{
    m_destroying = true;
    Stop();
    // A timer without a transition (cannot normally remain) must not call
    // into a destroyed control either.
    StopTimer();
}

// ---------------------------------------------------------------------------
// Look

void TTransitionView::setBgMode(TBackgroundMode value)
{
    if (value == m_bgMode) {
        return;
    }
    m_bgMode = value;
    if (m_bgPicture->hasGraphic()) {
        RepaintOldBackground();
    }
}

void TTransitionView::setColor(const QColor& value)
{
    if (value == m_color) {
        return;
    }
    m_color = value;
    update();
}

void TTransitionView::setFrameColor(const QColor& value)
{
    if (value == m_frameColor) {
        return;
    }
    m_frameColor = value;
    if (m_frameWidth > 0 && hasFrame()) {
        update();
    }
}

void TTransitionView::setFrameWidth(int value)
{
    value = std::max(value, 0);
    if (value == m_frameWidth) {
        return;
    }
    m_frameWidth = value;
    if (m_autoSize) {
        AdjustSize();
    }
    if (hasFrame()) {
        CalcDisplayRect();
        update();
    }
}

void TTransitionView::setCenter(bool value)
{
    if (value == m_center) {
        return;
    }
    m_center = value;
    CalcDisplayRect();
    if (hasFrame()) {
        update();
    }
}

void TTransitionView::setStretch(bool value)
{
    if (value == m_stretch) {
        return;
    }
    m_stretch = value;
    CalcDisplayRect();
    if (hasFrame()) {
        update();
    }
}

void TTransitionView::setProportional(bool value)
{
    if (value == m_proportional) {
        return;
    }
    m_proportional = value;
    CalcDisplayRect();
    if (hasFrame()) {
        update();
    }
}

void TTransitionView::setAutoSize(bool value)
{
    if (value == m_autoSize) {
        return;
    }
    m_autoSize = value;
    if (m_autoSize) {
        AdjustSize();
    }
}

void TTransitionView::AdjustSize()
{
    if (!m_picture->hasGraphic()) {
        return;
    }
    resize(m_picture->width() + 2 * m_frameWidth, m_picture->height() + 2 * m_frameWidth);
}

void TTransitionView::PictureChanged()
{
    if (m_destroying) {
        return;
    }
    if (m_picture->hasGraphic() && m_autoSize) {
        AdjustSize();
    }
    DoChange();
}

void TTransitionView::BgPictureChanged()
{
    if (m_bgMode != bmNone) {
        RepaintOldBackground();
    }
}

void TTransitionView::RepaintOldBackground()
{
    {
        std::lock_guard lock(m_lock);
        if (m_oldBlank && m_oldPicture) {
            PaintOldBackground();
        }
    }
    update();
}

// ---------------------------------------------------------------------------
// Transition settings

void TTransitionView::setStyle(int value)
{
    // Also ignores the -1 (formerly a byte 255) of a failed name lookup.
    if (value < 0 || value > kMaxStyle || value == m_style) {
        return;
    }
    m_style = value;
    if (m_busy && m_manual && !m_stopping) {
        RenderFrame();
        update(m_displayRect);
    }
}

QString TTransitionView::StyleName() const
{
    const int style = m_style;
    if (style == 0) {
        return QStringLiteral("Custom");
    }
    return TransEffects(style).Name;
}

void TTransitionView::setStyleName(const QString& value)
{
    if (value.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0) {
        setStyle(0);
        return;
    }
    for (int i = 1; i <= kMaxStyle; ++i) {
        if (TransEffects(i).Name.compare(value, Qt::CaseInsensitive) == 0) {
            setStyle(i);
            return;
        }
    }
}

void TTransitionView::setDelay(int value)
{
    m_delay = std::clamp(value, 0, 65535);
}

void TTransitionView::setStep(int value)
{
    if (value <= 0) {
        value = 1;
    } else if (value > 100) {
        value = 99;
    }
    m_step = value;
}

void TTransitionView::setManual(bool value)
{
    if (value == m_manual) {
        return;
    }
    m_manual = value;
    StopTimer();
    if (!m_busy) {
        // A plain write: setProgress ignores writes while idle.
        m_progress = m_reverse ? 100 : 0;
    } else if (!value) {
        Animate();
    }
}

void TTransitionView::setOnCustomDraw(TCustomDrawEvent handler)
{
    std::lock_guard lock(m_lock);
    m_onCustomDraw = std::move(handler);
}

void TTransitionView::setOnBeforeNewFrame(TCustomDrawEvent handler)
{
    std::lock_guard lock(m_lock);
    m_onBeforeNewFrame = std::move(handler);
}

void TTransitionView::setOnAfterNewFrame(TCustomDrawEvent handler)
{
    std::lock_guard lock(m_lock);
    m_onAfterNewFrame = std::move(handler);
}

// ---------------------------------------------------------------------------
// Running a transition

void TTransitionView::Execute()
{
    if (m_picture->isEmpty() || m_busy) {
        return;
    }
    const qint64 pixels = qint64(m_picture->width()) * qint64(m_picture->height());
    if (pixels > kMaxPicturePixels) {
        ProgramErrorLog().add(ProgramErrorLog().category(),
            QStringLiteral("TTransitionView.Execute: picture of %1 x %2 pixels is larger than %3 pixels; "
                           "transition not started")
                .arg(m_picture->width())
                .arg(m_picture->height())
                .arg(kMaxPicturePixels));
        return;
    }
    m_busy = true;
    ++m_runId;
    QPointer<TTransitionView> guard(this);
    try {
        Prepare();
        if (!guard) {
            return;
        }
        if (!m_manual && !m_stopping) {
            Animate();
        }
    } catch (...) {
        if (guard) {
            StopTimer();
            {
                std::lock_guard lock(m_lock);
                m_newPicture.reset();
                m_oldPicture.reset();
                m_back = Frame32();
                m_preparing = false;
            }
            m_busy = false;
        }
        throw;
    }
}

void TTransitionView::Prepare()
{
    const QImage& graphic = m_picture->graphic();
    const int W = graphic.width();
    const int H = graphic.height();
    std::shared_ptr<Frame32> oldPicture;
    std::shared_ptr<Frame32> newPicture;
    {
        std::lock_guard lock(m_lock);
        m_preparing = true;
        if (m_overDraw && !m_display.isEmpty() && m_display.width() == W && m_display.height() == H) {
            oldPicture = std::make_shared<Frame32>(makeFrame(W, H, 0xFF000000u));
            blit(*oldPicture, 0, 0, W, H, m_display, 0, 0);
            m_oldBlank = false;
        } else {
            // Painted with the background behind the display rectangle below.
            oldPicture = std::make_shared<Frame32>(makeFrame(W, H, m_color.rgb()));
            m_oldBlank = true;
        }
        newPicture = std::make_shared<Frame32>(pictureOnColor(graphic, m_color));
        newPicture->setToken(g_nextToken.fetch_add(1));
        // Everything that can fail is allocated before the control changes,
        // so that a failure leaves the display as it was.
        Frame32 first = makeFrame(W, H, 0xFF000000u);
        m_back = makeFrame(W, H, 0xFF000000u);
        m_oldPicture = oldPicture;
        m_newPicture = newPicture;

        {
            std::lock_guard front(m_frontLock);
            m_pictureRect = QRect(0, 0, W, H);
        }
        CalcDisplayRect(); // paints the background into a blank old picture

        // The first frame: the old picture, or the new one when running
        // backwards (progress starts at 100). A plain write, because
        // setProgress would ignore an equal value and leave a stale frame.
        blit(first, 0, 0, W, H, m_reverse ? *newPicture : *oldPicture, 0, 0);
        {
            std::lock_guard front(m_frontLock);
            m_display = std::move(first);
        }
        m_progress = m_reverse ? 100 : 0;
        m_preparing = false;
    }
    update();
    DoStart(*newPicture, *oldPicture);
}

void TTransitionView::Animate()
{
    // Nothing to animate when the transition has already ended (a handler
    // of OnStart may have stopped it); a timer started now would never end.
    if (!m_busy) {
        return;
    }
    m_lastTick = nowMs();
    if (m_threaded) {
        StartTimer();
        return;
    }

    // The GUI-thread loop. Events are handled between the steps, and any of
    // them may stop the transition, start another one, hand it to the
    // caller (Manual) or delete this control: after every wait the loop
    // checks that it still owns the transition, and touches nothing once
    // the control is gone.
    QPointer<TTransitionView> guard(this);
    const quint64 run = m_runId;
    const quint64 loop = ++m_loopId;
    const auto ownsRun = [&] { return guard && m_busy && m_runId == run && m_loopId == loop; };

    bool more = NextStep();
    while (more) {
        if (!ownsRun() || m_manual) {
            return;
        }
        QElapsedTimer waited;
        waited.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (!ownsRun() || m_manual) {
                return;
            }
            if (waited.elapsed() < m_delay) {
                QThread::msleep(1);
            }
        } while (waited.elapsed() < m_delay);
        more = NextStep();
    }
    if (ownsRun()) {
        Finish();
    }
}

void TTransitionView::StartTimer()
{
    if (m_timerId != 0) {
        return;
    }
    TransitionClock& clock = TransitionClock::instance();
    const TransitionClock::Caps caps = clock.caps();
    int delay = m_delay;
    if (delay > caps.maxPeriod) {
        delay = caps.maxPeriod;
    }
    // The clock needs no resolution of its own (a tenth of Delay, at least
    // the minimum period); what remains is that Delay is at least that
    // minimum.
    if (delay < caps.minPeriod) {
        delay = caps.minPeriod;
    }
    m_delay = delay;
    if (delay > 0) {
        m_timerId = clock.start(delay, [this] { TimerTick(); });
    }
}

void TTransitionView::StopTimer()
{
    const unsigned id = m_timerId.exchange(0);
    if (id != 0) {
        TransitionClock::instance().kill(id);
    }
    // A tick that stopped its own timer may still be inside its locked
    // section; wait until it has left before the caller frees anything.
    std::lock_guard lock(m_lock);
}

void TTransitionView::TimerTick()
{
    std::lock_guard lock(m_lock);
    const quint64 run = m_runId;
    bool more = false;
    bool failed = false;
    try {
        more = m_busy && NextStep();
    } catch (const std::exception& e) {
        failed = true;
        ProgramErrorLog().add(ProgramErrorLog().category(),
            QStringLiteral("TTransitionView: transition stopped: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        failed = true;
        ProgramErrorLog().add(
            ProgramErrorLog().category(), QStringLiteral("TTransitionView: transition stopped"));
    }
    if (more) {
        return;
    }
    StopTimer();
    // Finishing fires events and frees the frames: that belongs to the GUI
    // thread. The call is dropped if this transition has meanwhile been
    // stopped and perhaps a new one started.
    QMetaObject::invokeMethod(
        this,
        [this, run, failed] {
            if (m_runId != run || !m_busy) {
                return;
            }
            if (failed) {
                Stop();
            } else {
                Finish();
            }
        },
        Qt::QueuedConnection);
}

int TTransitionView::ExactStep(int step, qint64 elapsedMs, int delay)
{
    if (delay <= 0) {
        return step;
    }
    const int elapsed = int(std::clamp<qint64>(elapsedMs, 0, std::numeric_limits<int>::max()));
    const int scaled = MulDiv(step, elapsed, delay);
    // MulDiv only fails here on overflow: far more than a whole transition.
    return scaled < 0 ? 100 : std::min(scaled, 100);
}

int TTransitionView::NextProgress(int progress, int step, bool reverse)
{
    if (reverse) {
        return step < progress ? progress - step : 0;
    }
    return progress < 100 - step ? progress + step : 100;
}

bool TTransitionView::NextStep()
{
    int step = m_step;
    const qint64 now = nowMs();
    if (m_exactTiming) {
        step = ExactStep(step, now - m_lastTick, m_delay);
    }
    m_lastTick = now;
    const bool reverse = m_reverse;
    const int next = NextProgress(m_progress, step, reverse);
    const bool more = reverse ? next != 0 : next != 100;
    // Decided before the write: its OnProgress handler may delete the control.
    setProgress(next);
    return more;
}

void TTransitionView::setProgress(int value)
{
    value = std::clamp(value, 0, 100);
    if (!m_busy || value == m_progress) {
        return;
    }
    m_progress = value;
    RenderFrame();
    if (onGuiThread()) {
        // On screen before the write returns, so that a caller stepping by
        // hand can take the window's image right after it.
        if (isVisible()) {
            repaint(m_displayRect);
        }
        DoProgress();
        return;
    }
    // On the clock thread no widget may be touched: the frame is shown and
    // OnProgress fired from the GUI thread. Frames that arrive faster than
    // they can be shown are shown once.
    m_repaintPending = true;
    const quint64 run = m_runId;
    QMetaObject::invokeMethod(
        this,
        [this, run] {
            if (m_repaintPending.exchange(false) && isVisible()) {
                repaint(m_displayRect);
            }
            if (m_runId == run && m_busy) {
                DoProgress();
            }
        },
        Qt::QueuedConnection);
}

void TTransitionView::RenderFrame()
{
    std::lock_guard lock(m_lock);
    const std::shared_ptr<Frame32> oldPicture = m_oldPicture;
    const std::shared_ptr<Frame32> newPicture = m_newPicture;
    if (!oldPicture || !newPicture) {
        return;
    }
    const int W = m_pictureRect.width();
    const int H = m_pictureRect.height();
    // Composed in the back frame and then swapped in, so that painting
    // never waits for an effect or a frame handler.
    if (m_back.width() != W || m_back.height() != H) {
        m_back = makeFrame(W, H, 0xFF000000u);
    }
    blit(m_back, 0, 0, W, H, *oldPicture, 0, 0);
    DoBeforeNewFrame(*newPicture, m_back);
    const int progress = m_progress;
    if (progress >= 100) {
        blit(m_back, 0, 0, W, H, *newPicture, 0, 0);
    } else if (progress > 0) {
        const int style = m_style;
        if (style != 0) {
            const QPoint extents = EffectExtents(W, H, progress);
            TransEffects(style).Proc(m_back, *newPicture, W, H, extents.x(), extents.y(), progress);
        } else {
            DoCustomDraw(*newPicture, m_back);
        }
    }
    DoAfterNewFrame(*newPicture, m_back);
    std::lock_guard front(m_frontLock);
    std::swap(m_display, m_back);
}

void TTransitionView::Finish()
{
    m_busy = false;
    {
        std::lock_guard lock(m_lock);
        m_newPicture.reset();
        m_oldPicture.reset();
        m_back = Frame32();
    }
    if (m_destroying) {
        return;
    }
    QPointer<TTransitionView> guard(this);
    if (!m_stopping) {
        DoComplete();
    }
    if (guard) {
        DoStop();
    }
}

void TTransitionView::Stop()
{
    if (!m_busy || m_stopping) {
        return;
    }
    m_stopping = true;
    QPointer<TTransitionView> guard(this);
    try {
        StopTimer();
        Finish();
    } catch (...) {
        if (guard) {
            m_stopping = false;
        }
        throw;
    }
    if (guard) {
        m_stopping = false;
    }
}

void TTransitionView::Clear()
{
    if (m_busy) {
        return;
    }
    {
        std::lock_guard lock(m_lock);
        std::lock_guard front(m_frontLock);
        if (m_display.isEmpty()) {
            return;
        }
        m_display = Frame32();
        m_displayRect = QRect(0, 0, 0, 0);
        m_pictureRect = QRect(0, 0, 0, 0);
    }
    update();
}

bool TTransitionView::hasFrame() const
{
    std::lock_guard front(m_frontLock);
    return !m_display.isEmpty();
}

bool TTransitionView::onGuiThread() const
{
    return QThread::currentThread() == thread();
}

// ---------------------------------------------------------------------------
// Render API

QImage TTransitionView::currentFrame() const
{
    std::lock_guard front(m_frontLock);
    return m_display.image().copy();
}

QRect TTransitionView::displayRect() const
{
    std::lock_guard front(m_frontLock);
    return m_displayRect;
}

QRect TTransitionView::pictureRect() const
{
    std::lock_guard front(m_frontLock);
    return m_pictureRect;
}

QImage RenderTransitionFrame(const QImage& oldPicture, const QImage& newPicture, int style, int progress,
    const QColor& color, QSize size, quint32 token)
{
    if (newPicture.isNull()) {
        return QImage();
    }
    const int W = newPicture.width();
    const int H = newPicture.height();
    Frame32 image = pictureOnColor(newPicture, color);
    image.setToken(token);
    const Frame32 old = oldPicture.size() == newPicture.size() ? pictureOnColor(oldPicture, color)
                                                               : makeFrame(W, H, color.rgb());
    progress = std::clamp(progress, 0, 100);
    Frame32 display;
    if (style >= 1 && style <= TTransitionView::kMaxStyle) {
        RenderEffectFrame(style, display, old, image, progress);
    } else {
        display = progress >= 100 ? image : old;
    }
    if (!size.isValid() || size.isEmpty() || size == QSize(W, H)) {
        return display.image().copy();
    }
    Frame32 scaled = makeFrame(size.width(), size.height(), color.rgb());
    stretchBlit(scaled, 0, 0, size.width(), size.height(), display, 0, 0, W, H);
    return scaled.image();
}

// ---------------------------------------------------------------------------
// Display rectangle and painting

QRect TTransitionView::CalcDisplayRect(
    QSize client, int frameWidth, QSize picture, bool proportional, bool stretch, bool center)
{
    const int cw = client.width() - 2 * frameWidth;
    const int ch = client.height() - 2 * frameWidth;
    int w = picture.width();
    int h = picture.height();
    if (proportional && w > 0 && h > 0 && (stretch || cw < w || ch < h)) {
        if (double(ch) / double(h) > double(cw) / double(w)) {
            h = MulDiv(h, cw, w);
            w = cw;
        } else {
            w = MulDiv(w, ch, h);
            h = ch;
        }
    } else if (stretch) {
        w = cw;
        h = ch;
    }
    // A client area smaller than the frame leaves no room (a negative size
    // would mirror the picture).
    w = std::max(w, 0);
    h = std::max(h, 0);
    const int dx = center ? frameWidth + (cw - w) / 2 : frameWidth;
    const int dy = center ? frameWidth + (ch - h) / 2 : frameWidth;
    return QRect(dx, dy, w, h);
}

void TTransitionView::CalcDisplayRect()
{
    std::lock_guard lock(m_lock);
    {
        std::lock_guard front(m_frontLock);
        m_displayRect = CalcDisplayRect(
            size(), m_frameWidth, m_pictureRect.size(), m_proportional, m_stretch, m_center);
    }
    if (m_oldBlank && m_oldPicture) {
        PaintOldBackground();
    }
}

void TTransitionView::PaintOldBackground()
{
    std::lock_guard lock(m_lock);
    if (!m_oldPicture) {
        return;
    }
    if (!m_displayRect.isEmpty()) {
        // What the background looks like behind the display rectangle,
        // stretched onto the old picture.
        QImage behind(m_displayRect.size(), QImage::Format_RGB32);
        behind.fill(m_color.rgb());
        {
            QPainter painter(&behind);
            painter.translate(-m_displayRect.left(), -m_displayRect.top());
            painter.setClipRect(m_displayRect);
            PaintBackground(painter, rect());
        }
        const Frame32 source(behind);
        stretchBlit(*m_oldPicture, 0, 0, m_pictureRect.width(), m_pictureRect.height(), source, 0, 0,
            source.width(), source.height());
    }
    if (m_busy && m_manual && !m_stopping && !m_preparing) {
        RenderFrame();
    }
}

void TTransitionView::PaintBackground(QPainter& painter, const QRect& rect)
{
    const QImage& graphic = m_bgPicture->graphic();
    const TBackgroundMode mode = m_bgPicture->isEmpty() ? bmNone : m_bgMode;
    switch (mode) {
    case bmTiled:
        TileDraw(painter, rect, graphic);
        break;
    case bmStretched:
        painter.drawImage(rect, graphic);
        break;
    case bmCentered: {
        // The offsets are taken from 0, not from the rectangle's corner.
        const QRect picture((rect.width() - graphic.width()) / 2, (rect.height() - graphic.height()) / 2,
            graphic.width(), graphic.height());
        painter.drawImage(picture.topLeft(), graphic);
        painter.save();
        const QRegion rest = QRegion(rect).subtracted(QRegion(picture));
        for (const QRect& part : rest) {
            painter.fillRect(part, m_color);
        }
        painter.restore();
        break;
    }
    case bmNone:
        painter.fillRect(rect, m_color);
        break;
    }
}

void TTransitionView::TileDraw(QPainter& painter, const QRect& rect, const QImage& graphic)
{
    const int gw = graphic.width();
    const int gh = graphic.height();
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    const QRect box = painter.clipBoundingRect().toAlignedRect().intersected(rect);
    if (!box.isEmpty() && gw > 0 && gh > 0) {
        // The tile grid starts at the rectangle's corner.
        const int left = box.left() - (box.left() - rect.left()) % gw;
        const int top = box.top() - (box.top() - rect.top()) % gh;
        for (int y = top; y <= box.bottom(); y += gh) {
            for (int x = left; x <= box.right(); x += gw) {
                painter.drawImage(x, y, graphic);
            }
        }
    }
    painter.restore();
}

void TTransitionView::PaintDisplay(QPainter& painter)
{
    if (m_display.isEmpty()) {
        PaintBackground(painter, rect());
        return;
    }
    painter.drawImage(m_displayRect, m_display.image(), m_pictureRect);
    QRect outer = m_displayRect;
    if (m_frameWidth > 0) {
        outer.adjust(-m_frameWidth, -m_frameWidth, m_frameWidth, m_frameWidth);
        const QRegion ring = QRegion(outer).subtracted(QRegion(m_displayRect));
        for (const QRect& part : ring) {
            painter.fillRect(part, m_frameColor);
        }
    }
    painter.save();
    painter.setClipRegion(QRegion(rect()).subtracted(QRegion(outer)));
    PaintBackground(painter, rect());
    painter.restore();
}

void TTransitionView::paintEvent(QPaintEvent* event)
{
    // Only the frame on screen is needed; the lock that guards composing
    // frames is not taken, so a frame being composed never holds up painting.
    std::lock_guard front(m_frontLock);
    QPainter painter(this);
    // Nearest neighbour when the frame is stretched.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!m_display.isEmpty() && m_displayRect.contains(event->rect())) {
        painter.drawImage(m_displayRect, m_display.image(), m_pictureRect);
        return;
    }
    PaintDisplay(painter);
}

void TTransitionView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    CalcDisplayRect();
    if (hasFrame()) {
        update();
    }
}

void TTransitionView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (m_onMouseEnter) {
        m_onMouseEnter(*this);
    }
}

void TTransitionView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_onMouseLeave) {
        m_onMouseLeave(*this);
    }
}

// ---------------------------------------------------------------------------
// Events

void TTransitionView::DoChange()
{
    if (m_onChange) {
        m_onChange(*this);
    }
}

void TTransitionView::DoProgress()
{
    if (m_onProgress) {
        m_onProgress(*this);
    }
}

void TTransitionView::DoCustomDraw(const Frame32& picture, Frame32& screen)
{
    if (m_onCustomDraw) {
        m_onCustomDraw(*this, picture, screen);
    }
}

void TTransitionView::DoBeforeNewFrame(const Frame32& picture, Frame32& screen)
{
    if (m_onBeforeNewFrame) {
        m_onBeforeNewFrame(*this, picture, screen);
    }
}

void TTransitionView::DoAfterNewFrame(const Frame32& picture, Frame32& screen)
{
    if (m_onAfterNewFrame) {
        m_onAfterNewFrame(*this, picture, screen);
    }
}

void TTransitionView::DoComplete()
{
    if (m_onComplete) {
        m_onComplete(*this);
    }
}

void TTransitionView::DoStart(const Frame32& picture, Frame32& screen)
{
    if (m_onStart) {
        m_onStart(*this, picture, screen);
    }
}

void TTransitionView::DoStop()
{
    if (m_onStop) {
        m_onStop(*this);
    }
}

} // namespace vx
