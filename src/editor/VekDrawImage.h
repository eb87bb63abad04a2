#pragma once

#include "editor/EffectParameters.h"
#include "editor/VekDrawTools.h"
#include "editor/ZyAirBrush.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QDialog;

namespace vx {

class TBildModulVekEffects;

// A rectangle with inclusive corners.
struct SelectionRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The image editor's effect engine: it holds a picture and a working bitmap.
// Each effect operation cuts a fresh working bitmap out of the picture,
// applies one routine and shows the result in the effects dialog's preview;
// the editor takes the working bitmap back when the user confirms. The
// control itself stays hidden.
//
// It is also a paint control: its mouse handlers draw on the picture with the
// tool named by Shape, the canvas pen and brush, and its air brush. No window
// of the program shows the control, so the tools are reached only through
// this interface.
class TvekDrawImage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEffectCount = 55;

    explicit TvekDrawImage(QWidget* owner = nullptr);
    ~TvekDrawImage() override;

    // The picture the operations start from (kept as Format_RGB32).
    const QImage& Picture() const { return m_picture; }
    void SetPicture(const QImage& picture);
    // The working bitmap: the last operation's result.
    const QImage& WorkBitmap() const { return FWorkBitmap; }

    // Published properties; their setters only store the value.
    QString Shape() const { return FShape; }
    void SetShape(const QString& shape) { FShape = shape; }
    bool polygonchecked() const { return Fpolygonchecked; }
    void Setpolygonchecked(bool checked) { Fpolygonchecked = checked; }
    int stars() const { return Fstars; }
    void Setstars(int stars) { Fstars = stars; }
    int starpoints() const { return Fstarpoints; }
    void Setstarpoints(int points) { Fstarpoints = points; }
    int blocks() const { return Fblocks; }
    void Setblocks(int blocks) { Fblocks = blocks; }
    int spirals() const { return Fspirals; }
    void Setspirals(int spirals) { Fspirals = spirals; }
    std::function<void(TvekDrawImage*, QRgb)> onColorPicked;
    void DoColorPicked(QRgb colour);

    // The paint side: the canvas pen and brush the tools draw with, the copy
    // of the picture the zoom brushes show, the air brush and the 100 tool
    // names.
    TvekCanvasTools& Canvas() { return m_canvas; }
    const QImage& Snapshot() const { return FSnapshot; }
    TzyAirBrush& AirBrush() { return *FAirBrush; }
    const QStringList& ShapeNames() const { return FShapeNames; }

    // The part of the picture the working bitmap is cut from, and the raster
    // operation it is copied with; shared by every control.
    static SelectionRect SelRect;
    static QPainter::CompositionMode SelCopyMode;

    // Working bitmap helpers.
    void FillWorkBitmap(QRgb colour);
    void CopySelectionToWorkBitmap();
    void PrepareWorkBitmap();

    // Each row shifted right by percent of its row number and compressed so
    // that the picture keeps its width; what no pixel reaches is white.
    static void Skew(QImage& bitmap, int percent);
    // Every channel of the working bitmap mapped through the sine curve,
    // count times.
    void ApplySineCurve(int count);
    void BuildSineCurve();
    const std::array<uchar, 256>& SineCurve() const { return FSineCurve; }

    // Runs effect operation 0..54 with the parameters' bars; other numbers
    // do nothing.
    void RunEffect(int number);
    // Lightness, then saturation, then contrast, with the brightness panel's
    // track-bar positions (colour 0..500, 250 neutral).
    void EffectBrightnessColorContrast(int Brightness, int Colour, int Contrast);
    // True for the effect numbers 0..54.
    static bool HasEffect(int number);

    // Opens the effects dialog modally on the brightness panel (true) or the
    // effects list (false); the automatic enhancement on its own panel.
    int ShowEffectsDialog(bool Brightness);
    int ShowAutoEnhance();

    // Where the parameters come from; the effects dialog unless set.
    void SetParameters(EffectParameters* parameters) { m_parameters = parameters; }
    EffectParameters* Parameters() const;
    void SetEditor(EffectsEditor* editor);
    TBildModulVekEffects* EffectsForm() const;

    // How the dialog is shown modally; the editor's tests replace it.
    std::function<int(QDialog*)> ExecModal;

    // Operations on pictures with at least this many pixels run on a worker
    // thread; a newer request supersedes one that is still waiting or running.
    qint64 workerPixels = 1'000'000;
    // True while the result of the newest request is not in the working bitmap.
    bool IsBusy() const { return m_delivered != m_generation; }
    // Calls back once the newest result is in the working bitmap (at once
    // when it is there already); a later call replaces an earlier one.
    void WhenResultReady(std::function<void()> callback);
    // Forgets requests still running or waiting; their results are dropped.
    void DiscardPending();

protected:
    // The tools of the paint side.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class ToolHost;
    using Routine = std::function<void(QImage&)>;
    // The routine of an operation with the parameters read now; empty when
    // the operation has nothing to do.
    Routine routineOf(int number);
    void run(Routine routine);
    void startWorker();
    void deliver(quint64 generation, const QImage& result);
    void setBusy(bool busy);

    QImage m_picture;
    std::array<uchar, 256> FSineCurve {};
    QString FShape = QStringLiteral("line");
    bool Fpolygonchecked = false;
    int Fblocks = 32;
    int Fstars = 1;
    int Fstarpoints = 5;
    int Fspirals = 3;
    QImage FWorkBitmap;
    QImage FSnapshot;
    std::unique_ptr<TzyAirBrush> FAirBrush;
    QStringList FShapeNames;
    TvekCanvasTools m_canvas;
    std::unique_ptr<ToolHost> m_toolHost;
    std::unique_ptr<VekDrawTools> m_tools;
    EffectParameters* m_parameters = nullptr;

    struct Job {
        quint64 generation = 0;
        QImage image;
        Routine routine;
    };
    QThreadPool m_pool;
    std::optional<Job> m_waiting;
    bool m_workerRunning = false;
    quint64 m_generation = 0;
    quint64 m_delivered = 0;
    std::function<void()> m_onReady;
};

} // namespace vx
