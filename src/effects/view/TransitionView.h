#pragma once

#include "effects/Raster.h"
#include "effects/view/Picture.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace vx {

// How the background picture fills the area outside the display rectangle.
enum TBackgroundMode { bmNone, bmTiled, bmStretched, bmCentered };

// The picture-show control: shows one picture and animates the change from
// what is on screen to the next picture with one of the 176 numbered
// transition effects (Style 1..176) or with custom drawing (Style 0).
//
// Every frame is composed off-screen at the picture's own size and shown
// stretched (nearest neighbour) into the display rectangle. A transition runs
// in one of three ways:
// - Threaded (the default): the shared transition clock steps it on its own
//   thread; Execute returns at once.
// - Threaded off: a loop on the GUI thread steps it, keeping events flowing
//   between steps; Execute returns when the transition has ended.
// - Manual: the caller writes Progress; each write renders the frame and
//   paints it before it returns. The transition ends only with Stop, another
//   Execute, or Manual set back to false (the next step then ends it).
//
// Threads. Every method is for the GUI thread. The frame events
// (OnBeforeNewFrame, OnAfterNewFrame, OnCustomDraw) run on the thread that
// renders the frame: the transition clock's thread in a threaded animated
// run, the GUI thread otherwise, always with the control's lock held. Their
// handlers may only work on the two frames passed in (no widget, no other
// control, no Stop/Execute/Manual of this control) and must not resize them.
// All other events always run on the GUI thread. Assign handlers while the
// control is idle.
class TTransitionView : public QWidget {
    Q_OBJECT
public:
    // The effect number range; 0 is custom drawing.
    static constexpr int kMaxStyle = 176;
    // Pictures with more pixels than this are refused by Execute (four work
    // frames of four bytes a pixel are held during a transition).
    static constexpr qint64 kMaxPicturePixels = 50'000'000;

    // Sender, the new picture, and the frame (OnStart: the old picture).
    using TCustomDrawEvent
        = std::function<void(TTransitionView& sender, const Frame32& picture, Frame32& screen)>;
    using TNotifyEvent = std::function<void(TTransitionView& sender)>;

    explicit TTransitionView(QWidget* parent = nullptr);
    // Stops a running transition (no events fire).
    ~TTransitionView() override;

    // --- pictures and look --------------------------------------------------

    // The picture to show next; a change fires OnChange (and resizes the
    // control with AutoSize).
    TPicture* Picture() const { return m_picture; }
    void setPicture(const QImage& image) { m_picture->setGraphic(image); }
    // The background around the display rectangle, and behind the first frame
    // of a transition that does not start from the frame on screen.
    TPicture* BgPicture() const { return m_bgPicture; }
    void setBgPicture(const QImage& image) { m_bgPicture->setGraphic(image); }
    TBackgroundMode BgMode() const { return m_bgMode; }
    void setBgMode(TBackgroundMode value);
    // Fills the background without a background picture, and shows through
    // transparent parts of the picture.
    QColor Color() const { return m_color; }
    void setColor(const QColor& value);
    QColor FrameColor() const { return m_frameColor; }
    void setFrameColor(const QColor& value);
    // Width in pixels of the frame drawn around the display rectangle; 0 = none.
    int FrameWidth() const { return m_frameWidth; }
    void setFrameWidth(int value);
    bool Center() const { return m_center; }
    void setCenter(bool value);
    bool Stretch() const { return m_stretch; }
    void setStretch(bool value);
    bool Proportional() const { return m_proportional; }
    void setProportional(bool value);
    // Sizes the control to the picture plus the frame on every picture change.
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool value);

    // --- the transition -----------------------------------------------------

    // 0 = custom drawing, 1..176 = effect number. Other values are ignored.
    int Style() const { return m_style; }
    void setStyle(int value);
    // "Custom" for Style 0, else the effect's library name. Writing looks the
    // name up ignoring letter case; an unknown name changes nothing.
    QString StyleName() const;
    void setStyleName(const QString& value);
    // Milliseconds between steps (0..65535). An animated threaded run brings
    // it into the clock's period range and keeps the adjusted value.
    int Delay() const { return m_delay; }
    void setDelay(int value);
    // Progress points per step: 0 becomes 1, values above 100 become 99.
    int Step() const { return m_step; }
    void setStep(int value);
    // The transition runs from 100 down to 0.
    bool Reverse() const { return m_reverse; }
    void setReverse(bool value) { m_reverse = value; }
    bool Manual() const { return m_manual; }
    void setManual(bool value);
    bool Threaded() const { return m_threaded; }
    void setThreaded(bool value) { m_threaded = value; }
    // Scales each step by the time that really passed since the last one.
    bool ExactTiming() const { return m_exactTiming; }
    void setExactTiming(bool value) { m_exactTiming = value; }
    // Starts a transition from the frame on screen when it has the new
    // picture's size (else from the background).
    bool OverDraw() const { return m_overDraw; }
    void setOverDraw(bool value) { m_overDraw = value; }

    // 0..100. Writing renders and shows that frame (only while Busy; values
    // above 100 count as 100, below 0 as 0).
    int Progress() const { return m_progress; }
    void setProgress(int value);
    // A transition is prepared and not yet finished.
    bool Busy() const { return m_busy; }
    // Picture has no image.
    bool Empty() const { return m_picture->isEmpty(); }

    // Starts a transition from what is shown now to Picture. Does nothing
    // when Picture is empty, the control is Busy, or the picture is larger
    // than kMaxPicturePixels (logged). Blocks until the end when not
    // Threaded and not Manual. Errors while preparing or starting end the
    // transition and are passed on.
    virtual void Execute();
    // Ends a running transition at once: OnStop fires, OnComplete does not.
    virtual void Stop();
    // When idle: drops the frame shown; only the background remains.
    virtual void Clear();

    // --- render API ---------------------------------------------------------

    // A copy of the frame shown now at the picture's size (null when empty).
    QImage currentFrame() const;
    // Where the frame is drawn in the control, and the frame's own rectangle.
    QRect displayRect() const;
    QRect pictureRect() const;

    // The display rectangle for a picture of `picture` size in a client area
    // of `client` size: Proportional shrinks large pictures to fit (and
    // enlarges small ones with Stretch), Stretch alone fills the area, Center
    // centres; all inside a frame of frameWidth pixels.
    static QRect CalcDisplayRect(
        QSize client, int frameWidth, QSize picture, bool proportional, bool stretch, bool center);
    // The step a timed step adds after `elapsedMs` with ExactTiming: Step
    // scaled by the elapsed time over Delay; with Delay 0 Step itself.
    static int ExactStep(int step, qint64 elapsedMs, int delay);
    // The progress after one step from `progress`.
    static int NextProgress(int progress, int step, bool reverse);

    // --- events ---------------------------------------------------------------

    // GUI thread: Picture changed.
    void setOnChange(TNotifyEvent handler) { m_onChange = std::move(handler); }
    // GUI thread: after each frame is on screen (from a threaded run it comes
    // later through the event queue, and Progress may be ahead by then).
    void setOnProgress(TNotifyEvent handler) { m_onProgress = std::move(handler); }
    // GUI thread: the transition reached its end (not after Stop).
    void setOnComplete(TNotifyEvent handler) { m_onComplete = std::move(handler); }
    // GUI thread: the transition ended, completed or stopped.
    void setOnStop(TNotifyEvent handler) { m_onStop = std::move(handler); }
    // GUI thread: the transition is prepared; screen is the old picture.
    void setOnStart(TCustomDrawEvent handler) { m_onStart = std::move(handler); }
    // Rendering thread, lock held: draws frames 1..99 when Style is 0.
    void setOnCustomDraw(TCustomDrawEvent handler);
    // Rendering thread, lock held: before the effect draws the frame (the
    // frame holds the old picture) and after it.
    void setOnBeforeNewFrame(TCustomDrawEvent handler);
    void setOnAfterNewFrame(TCustomDrawEvent handler);
    // GUI thread: the mouse entered or left the control.
    void setOnMouseEnter(TNotifyEvent handler) { m_onMouseEnter = std::move(handler); }
    void setOnMouseLeave(TNotifyEvent handler) { m_onMouseLeave = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    virtual void PaintBackground(QPainter& painter, const QRect& rect);
    virtual void PaintDisplay(QPainter& painter);
    virtual void DoChange();
    virtual void DoProgress();
    virtual void DoCustomDraw(const Frame32& picture, Frame32& screen);
    virtual void DoBeforeNewFrame(const Frame32& picture, Frame32& screen);
    virtual void DoAfterNewFrame(const Frame32& picture, Frame32& screen);
    virtual void DoComplete();
    virtual void DoStart(const Frame32& picture, Frame32& screen);
    virtual void DoStop();

private:
    void Prepare();
    void Animate();
    void StartTimer();
    void StopTimer();
    void TimerTick();
    bool NextStep();
    void RenderFrame();
    void Finish();
    void CalcDisplayRect();
    void PaintOldBackground();
    void TileDraw(QPainter& painter, const QRect& rect, const QImage& graphic);
    void RepaintOldBackground();
    void AdjustSize();
    void PictureChanged();
    void BgPictureChanged();
    bool hasFrame() const;
    bool onGuiThread() const;

    TPicture* m_picture;
    TPicture* m_bgPicture;
    TBackgroundMode m_bgMode = bmTiled;
    QColor m_color;
    QColor m_frameColor;
    int m_frameWidth = 0;
    bool m_center = false;
    bool m_stretch = false;
    bool m_proportional = false;
    bool m_autoSize = false;
    bool m_overDraw = true;

    // Read by the clock thread while the GUI thread may write them.
    std::atomic<bool> m_threaded { true };
    std::atomic<bool> m_manual { false };
    std::atomic<int> m_style { 51 };
    std::atomic<int> m_step { 4 };
    std::atomic<int> m_delay { 40 };
    std::atomic<int> m_progress { 0 };
    std::atomic<bool> m_reverse { false };
    std::atomic<bool> m_busy { false };
    std::atomic<bool> m_exactTiming { false };
    std::atomic<bool> m_stopping { false };
    std::atomic<bool> m_destroying { false };
    std::atomic<qint64> m_lastTick { 0 };
    std::atomic<unsigned> m_timerId { 0 };
    // Counts transitions, so that a finish or progress call still queued from
    // an earlier transition is recognised and dropped.
    std::atomic<quint64> m_runId { 0 };
    // Counts GUI-thread stepping loops, so that only the newest one steps.
    quint64 m_loopId = 0;
    std::atomic<bool> m_repaintPending { false };

    // Guards the work frames and the frame handlers between the GUI thread
    // and the clock thread; held while a frame is composed.
    mutable std::recursive_mutex m_lock;
    // Guards what painting needs: the frame on screen and the rectangles
    // (taken after m_lock when both are needed).
    mutable std::mutex m_frontLock;
    Frame32 m_display; // the frame on screen
    Frame32 m_back; // the frame being composed
    QRect m_displayRect;
    QRect m_pictureRect;
    bool m_oldBlank = false;
    bool m_preparing = false;
    // Shared so that a frame being rendered stays alive even if a handler
    // ends the transition meanwhile.
    std::shared_ptr<Frame32> m_oldPicture;
    std::shared_ptr<Frame32> m_newPicture;

    TNotifyEvent m_onChange;
    TNotifyEvent m_onProgress;
    TNotifyEvent m_onComplete;
    TNotifyEvent m_onStop;
    TNotifyEvent m_onMouseEnter;
    TNotifyEvent m_onMouseLeave;
    TCustomDrawEvent m_onStart;
    TCustomDrawEvent m_onCustomDraw;
    TCustomDrawEvent m_onBeforeNewFrame;
    TCustomDrawEvent m_onAfterNewFrame;
};

// The frame a transition from `oldPicture` to `newPicture` shows at
// `progress` with effect `style`, composed as the control does, without a
// control or a screen: the new picture is drawn on `color` (transparent parts
// show it); the old picture likewise when it has the new picture's size,
// else the frame starts from a plain `color` area. Style 0 (and any number
// outside 1..176) shows the old picture until 100. `token` seeds the effects
// that draw one random pattern per transition. With a valid `size` different
// from the picture's, the frame is stretched to it (nearest neighbour, as on
// screen). A null new picture gives a null image.
QImage RenderTransitionFrame(const QImage& oldPicture, const QImage& newPicture, int style, int progress,
    const QColor& color, QSize size = QSize(), quint32 token = 1);

} // namespace vx
