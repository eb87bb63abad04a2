#pragma once

#include "video/VideoExport.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QCloseEvent;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace vx {

class TAnweisungForm;
class TFVideoPreview;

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
    // Completion actions after a completed video: the burn (when the format
    // page's burn box is enabled and BurnAfterMake is set) and the power
    // action (when ChkShutPC is ticked). They run in this window's thread
    // once the run's thread has ended, so that the window never waits for a
    // thread that waits for it; closing the program while they run returns.
    std::function<void(const QString& videoFile, bool useTao)> burn;
    std::function<void(int action)> powerAction;
    // The video button: plays the finished video in the preview window,
    // shown modally through ExecModal (tests replace it). When the preview
    // is closed with its close button, this window's close follows.
    std::function<int(QDialog*)> ExecModal = [](QDialog* dialog) { return dialog->exec(); };
    TFVideoPreview* FVideoPreview = nullptr;
    void VideoBitBtnClick();
    // Called in the window's thread when a run has ended.
    std::function<void(ExportEnd)> onFinished;

    // The photo-archive mode names the result differently.
    bool FKestrovianMode = false;
    // The result dialog the close button and the abort fill and show.
    TAnweisungForm* AnweisungForm = nullptr;
    // Set by the main window: select its step page (0 = first step, 3 = the
    // fourth), lay it out again, whether the first wizard page chose the
    // video portal, and whether the format page's burn box is enabled.
    std::function<void(int)> showMainPage;
    std::function<void()> relayoutMainWindow;
    std::function<bool()> videoPortalChosen;
    std::function<bool()> burnBoxEnabled;

    // Starts an export of the snapshot; the window shows its progress.
    void MakeVideo(const ShowModel::Snapshot& show, const ExportFormat& format);
    bool isRunning() const;
    bool MakeFailed() const { return m_makeFailed; }
    bool Finished() const { return m_finished; }

    // The abort button: asks (confirmAbort), then AbortRun.
    void AbortBitBtnClick();
    // Gives the running video up without asking and, with tellUser, shows
    // the abort result.
    void AbortRun(bool tellUser = true);
    // Closes the window and tells the user what became of the video; nothing
    // while the video is still being made.
    void CloseBitBtnClick();
    // The window's part of a run's end (called in the window's thread):
    // buttons, cursor and MakeFailed.
    void RunEnded(ExportEnd end);

signals:
    void finished(vx::ExportEnd end);

protected:
    // While the encoder runs the window stays: closing it asks, as the abort
    // button does.
    void closeEvent(QCloseEvent* event) override;

private:
    // P of the result texts: the video output folder with a leading blank.
    QString resultPathText() const;
    void selectMainPage(int index);
    // Shows the result dialog modally unless it is up already.
    void showResultDialog();

    // Burning and the power action of a completed run.
    void runCompletionActions();

    std::unique_ptr<VideoExport> m_run;
    // What the completion needs of the run's format and show.
    bool m_burnEnabled = false;
    bool m_burnUsesTao = false;
    int m_shutdownAction = 0;
    QString m_workFolder;
    // The completion actions are running (a new run waits for them).
    bool m_completing = false;
    bool m_makeFailed = false;
    bool m_finished = false;
    bool m_abortRequested = false;
};

} // namespace vx
