#pragma once

#include "video/VideoExport.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace vx {

// The export window: shows the progress of one export run (status line, bar,
// percentage, log memo) and offers the abort; the run itself is the
// VideoExport engine working on its own thread.
class TDVDForm : public QWidget {
    Q_OBJECT
public:
    explicit TDVDForm(QWidget* parent = nullptr);
    ~TDVDForm() override;

    QLabel* StatusLabel = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* ProzentLabel = nullptr;
    QLabel* ArbeiteLabel = nullptr;
    QPushButton* VideoBitBtn = nullptr;
    QPushButton* CloseBitBtn = nullptr;
    QPushButton* AbortBitBtn = nullptr;
    QCheckBox* ChkShutPC = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    QString TargetName = QStringLiteral("DVD");
    int FrameWidth = 720;
    int FrameHeight = 576;
    bool BurnAfterMake = false;
    QString VideoFile;

    // Asked before an abort (the main window's question); no question: yes.
    std::function<bool()> confirmAbort;
    // Completion actions; they are called on the export's own thread and the
    // run waits for them.
    std::function<void(const QString& videoFile, bool useTao)> burn;
    std::function<void(int action)> powerAction;
    // Called in the window's thread when a run has ended.
    std::function<void(ExportEnd)> onFinished;

    // Starts an export of the snapshot; the window shows its progress.
    void MakeVideo(const ShowModel::Snapshot& show, const ExportFormat& format);
    bool isRunning() const;
    bool MakeFailed() const { return m_makeFailed; }
    bool Finished() const { return m_finished; }

    void AbortBitBtnClick();

signals:
    void finished(vx::ExportEnd end);

private:
    void runEnded(ExportEnd end);

    std::unique_ptr<VideoExport> m_run;
    bool m_makeFailed = false;
    bool m_finished = false;
};

} // namespace vx
