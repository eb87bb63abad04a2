/*
 * Runs one video export at a time, shows its progress and leads on to the result. MakeVideo starts
 * a run from a snapshot of the show, and the run's callbacks return through the window's event
 * queue, ending with RunEnded. That fetches the video's path, does the burning and the power
 * action if wanted, and announces the end. The close button then fills the shared result dialog
 * from the flags and target name the run left. m_completing and m_abortRequested decide whether
 * closing asks first and whether a power action still follows the burner.
 */
#include "composer/DVDForm.h"

#include "common/Edition.h"
#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "common/PathUtils.h"
#include "composer/AnweisungForm.h"
#include "composer/VideoPreviewForm.h"
#include "platform/CompanionPrograms.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace vx {

namespace {

// Runs `f` in the window's thread; dropped when the window is gone.
template <class F> void inWindow(QWidget* window, F f)
{
    // The call is queued whichever thread makes it, so the run doesn't wait for the window to
    // repaint, and calls from one thread are carried out in the order they were made.
    QPointer<QWidget> guard(window);
    QMetaObject::invokeMethod(
        window,
        [guard, f = std::move(f)]() mutable {
            if (guard) {
                f();
            }
        },
        Qt::QueuedConnection);
}

// Languages other than the four tested get the English caption. The constructor reads it once, so
// an existing window keeps its caption when the language changes.
QString closeCaption()
{
    const QString& language = CurrentLanguage();
    if (language == kGerman) {
        return QStringLiteral("Fertig");
    }
    if (language == kItalian) {
        return QStringLiteral("Fatto");
    }
    if (language == kSpain) {
        return QStringLiteral("Finalizado");
    }
    if (language == kFrance) {
        return QStringLiteral("Opération terminée");
    }
    return QStringLiteral("Complete");
}

QString shutdownCaption()
{
    const QString& language = CurrentLanguage();
    if (language == kGerman) {
        return QStringLiteral("Computer nach Fertigstellung herunterfahren");
    }
    if (language == kItalian) {
        return QStringLiteral("Calcolatore di arresto dopo la rifinitura");
    }
    if (language == kSpain) {
        return QStringLiteral("Apagar el equipo después de terminar");
    }
    if (language == kFrance) {
        return QStringLiteral("Arrêt de l ordinateur après avoir terminé");
    }
    return QStringLiteral("Shutdown Computer after Finishing");
}

// Headlines of a finished video, in the show mode and in the photo-archive mode.
const LanguageLiterals kShowHeadline = {
    .german = QStringLiteral("Das Video Vilmora wurde fertig gestellt"),
    .english = QStringLiteral("Video Brindelux complete"),
    .italian = QStringLiteral("Brindelux video completo"),
    .spanish = QStringLiteral("Video Brindelux completa"),
    .french = QStringLiteral("Vidéo Diaporama complet"),
};
const LanguageLiterals kArchiveHeadline = {
    .german = QStringLiteral("Das Video Kestrovian wurde fertig gestellt"),
    .english = QStringLiteral("Video Pellucidor complete"),
    .italian = QStringLiteral("Pellucidor video completo"),
    .spanish = QStringLiteral("Video Pellucidor completa"),
    .french = QStringLiteral("Vidéo Diaporama complet"),
};
// What to do with a video for a DVD or DivX player; the location follows.
const LanguageLiterals kPlayerExplanation = {
    .german = QStringLiteral("Brennen Sie die erstellte Videodatei auf CD als DatenCd oder DatenDVD oder "
                             "übertragen Sie die Datei auf Ihren USB Stick oder per LAN auf einen anderen PC "
                             "oder DivX Player.  Pfad zur Datei: "),
    .english
    = QStringLiteral("Burn the Video File on CD, Format: Data CD or Data DVD or copy the File to your "
                     "USB Flash Drive or by LAN on another PC or DivX Player.  Location in "
                     "Filesystem: "),
    .italian
    = QStringLiteral("Masterizzare il file video su CD, Formato: dati su CD o DVD dati o copiare il "
                     "file sul tuo USB Flash Drive da LAN o su un altro PC o DivX Player.  Posizione "
                     "nel Filesystem: "),
    .spanish
    = QStringLiteral("Grabar el archivo de vídeo en CD, Formato: CD de datos o DVD de datos  o copiar "
                     "el archivo a la unidad flash USB o LAN en otro PC o DivX Player.  Localización "
                     "en el Sistema de Ficheros: "),
    .french
    = QStringLiteral("Graver le fichier Vidéo sur CD, Format: CD de données ou DVD de données ou "
                     "copiez le fichier sur votre clé USB ou par réseau local sur un autre PC ou DivX "
                     "Player.  Emplacement dans le Fichier Système: "),
};
// The same for portable and web videos: only the location.
const LanguageLiterals kLocationOnly = {
    .german = QStringLiteral("Pfad zur Datei: "),
    .english = QStringLiteral("Location in Filesystem: "),
    .italian = QStringLiteral("Posizione nel Filesystem: "),
    .spanish = QStringLiteral("Localización en el Sistema de Ficheros: "),
    .french = QStringLiteral("Emplacement dans le Fichier Système: "),
};

// Videos for portable devices and the web: a short explanation, no burning.
bool isPortableOrWebTarget(const QString& target)
{
    static const std::array<QString, 8> kTargets = {
        QStringLiteral("SWF"),
        QStringLiteral("FLV"),
        QStringLiteral("MP4"),
        QStringLiteral("3GP"),
        QStringLiteral("IPAD"),
        QStringLiteral("IPOD"),
        QStringLiteral("PSP"),
        QStringLiteral("WMV"),
    };
    // The match is exact and case-sensitive: "MP4" is found, while "DIVX" isn't and gets the long
    // explanation for players.
    return std::find(kTargets.begin(), kTargets.end(), target) != kTargets.end();
}

} // namespace

TDVDForm::TDVDForm(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DVDForm"));
    // A window of its own here, not a pane of the main window: it carries the program's name.
    setWindowTitle(ProductName());
    resize(592, 494);
    StatusLabel = new QLabel(LangText(2400), this);
    QFont bold = StatusLabel->font();
    bold.setBold(true);
    StatusLabel->setFont(bold);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setStyleSheet(QStringLiteral("background: black; color: white;"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProzentLabel = new QLabel(QStringLiteral("0%"), this);
    ArbeiteLabel = new QLabel(LangText(2401), this);
    ArbeiteLabel->hide();
    VideoBitBtn = new QPushButton(LangText(2402), this);
    CloseBitBtn = new QPushButton(closeCaption(), this);
    AbortBitBtn = new QPushButton(LangText(2404), this);
    AbortBitBtn->hide();
    ChkShutPC = new QCheckBox(shutdownCaption(), this);

    // The bar across the whole window, so that its progress is plain to see;
    // the notice, the power choice and the buttons below it.
    auto* progress = new QHBoxLayout;
    progress->addWidget(ProgressBar1, 1);
    progress->addWidget(ProzentLabel);
    // Room for the widest text from the start; otherwise the bar would shrink as the label grows
    // from "0%" to "100.0%".
    ProzentLabel->setMinimumWidth(ProzentLabel->fontMetrics().horizontalAdvance(QStringLiteral("100.0%")));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ArbeiteLabel);
    bottom->addStretch(1);
    bottom->addWidget(ChkShutPC);
    bottom->addWidget(VideoBitBtn);
    bottom->addWidget(AbortBitBtn);
    bottom->addWidget(CloseBitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StatusLabel);
    layout->addWidget(Memo1, 1);
    layout->addLayout(progress);
    layout->addLayout(bottom);

    connect(AbortBitBtn, &QPushButton::clicked, this, &TDVDForm::AbortBitBtnClick);
    connect(CloseBitBtn, &QPushButton::clicked, this, &TDVDForm::CloseBitBtnClick);
    connect(VideoBitBtn, &QPushButton::clicked, this, &TDVDForm::VideoBitBtnClick);
    // One preview window serves every video; as a child it is destroyed with this window.
    FVideoPreview = new TFVideoPreview(this);
    connect(ChkShutPC, &QCheckBox::toggled, this, [this](bool on) {
        // Passes a change made during a run on to it. MakeVideo hands over the state at the start,
        // and runCompletionActions reads the box itself.
        if (m_run) {
            m_run->ChkShutPC = on;
        }
    });
}

// The callbacks hold a pointer to this window, so the run has to end before the window goes.
// Waiting here blocks until the run has noticed the abort.
TDVDForm::~TDVDForm()
{
    if (m_run) {
        m_run->AbortBitBtnClick();
        m_run->wait();
    }
}

bool TDVDForm::isRunning() const
{
    return m_run && m_run->isRunning();
}

void TDVDForm::MakeVideo(const ShowModel::Snapshot& show, const ExportFormat& format)
{
    // A second start is ignored, also while the burner or the power action of the last video is
    // still under way.
    if (isRunning() || m_completing) {
        return;
    }
    // The old run is destroyed when m_run is replaced below, so its thread must have ended by
    // then.
    if (m_run) {
        m_run->wait();
    }
    TargetName = format.TargetName;
    // These settings are kept from the start of the run for runCompletionActions, so later changes
    // to the show don't affect them. A burnMode of 0 gives false, any other value true.
    m_burnEnabled = format.burnEnabled;
    m_burnUsesTao = show.settings.burnMode != 0;
    m_shutdownAction = show.settings.shutdownAction;
    m_run = std::make_unique<VideoExport>(show, format);
    m_workFolder = m_run->workFolder();
    FrameWidth = m_run->FrameWidth();
    FrameHeight = m_run->FrameHeight();
    m_run->BurnAfterMake = BurnAfterMake;
    m_run->ChkShutPC = ChkShutPC->isChecked();
    // The flags of the last run must be cleared: a leftover m_abortRequested would let the window
    // close during the new run without asking.
    m_makeFailed = false;
    m_finished = false;
    m_abortRequested = false;

    Memo1->clear();
    ProgressBar1->setValue(0);
    ProzentLabel->setText(QStringLiteral("0%"));
    VideoBitBtn->show();
    ArbeiteLabel->show();
    // Closing by the button waits for RunEnded; the window's own close control still works and
    // goes through closeEvent.
    CloseBitBtn->setEnabled(false);
    VideoBitBtn->setEnabled(false);
    AbortBitBtn->setEnabled(true);
    // Qt stacks override cursors, so this one needs exactly one restore, which RunEnded does.
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // The callbacks are set before start, because the run may use them from its first moment. They
    // capture the texts by value, since the window reads them later.
    VideoExport::Callbacks& c = m_run->callbacks;
    c.status = [this](const QString& text) { inWindow(this, [this, text] { StatusLabel->setText(text); }); };
    c.memo = [this](const QString& line) { inWindow(this, [this, line] { Memo1->appendPlainText(line); }); };
    c.progress = [this](int bar, const QString& label) {
        inWindow(this, [this, bar, label] {
            ProgressBar1->setValue(bar);
            ProzentLabel->setText(label);
        });
    };
    // The abort button appears only once the encoder runs. Before that, closing the window leads
    // to the same question.
    c.encoderStarted = [this] { inWindow(this, [this] { AbortBitBtn->show(); }); };
    c.beep = [this] { inWindow(this, [] { QApplication::beep(); }); };
    c.finished = [this](ExportEnd end) { inWindow(this, [this, end] { RunEnded(end); }); };
    m_run->start();
}

// Reached from the button and from closeEvent. Without a confirmAbort function the run is given up
// without a question.
void TDVDForm::AbortBitBtnClick()
{
    if (!isRunning() && !m_completing) {
        return;
    }
    if (confirmAbort && !confirmAbort()) {
        return;
    }
    AbortRun();
}

// The run may have ended while the question was open, so its state is tested again here. During
// the completion actions the abort is only noted and the window stays open; the next attempt to
// close it then succeeds without a question.
void TDVDForm::AbortRun(bool tellUser)
{
    if (!isRunning()) {
        // The video is made and the burner may be running: it cannot be
        // stopped from here, but nothing follows it any more.
        if (m_completing) {
            m_abortRequested = true;
        }
        return;
    }
    // Set before close is called, so that closeEvent lets the window go instead of asking again.
    m_abortRequested = true;
    m_run->AbortBitBtnClick();
    // The user learns at once that the video was given up; the run itself
    // stops at its next picture or frame.
    if (tellUser && AnweisungForm) {
        AnweisungForm->btnUTube->hide();
        AnweisungForm->btnmyvideo->hide();
        AnweisungForm->btnclipfish->hide();
        AnweisungForm->NeroBitBtn->hide();
        AnweisungForm->MakeLabel->setText(LangText(4605));
        AnweisungForm->MakeSubLabel->setText(LangText(4614));
        // The result dialog closes a visible export window when it is shown, so this one is hidden
        // first.
        hide();
        showResultDialog();
    }
    close();
}

void TDVDForm::VideoBitBtnClick()
{
    // RunEnded enables the button before the completion actions, but m_finished is set only after
    // them, so a click while the burner runs does nothing.
    if (!m_finished || m_makeFailed || VideoFile.isEmpty()) {
        return;
    }
    FVideoPreview->VideoFile = VideoFile;
    ExecModal(FVideoPreview);
    // Its close button goes on to the result, as this window's own does.
    if (FVideoPreview->ClosedByCloseButton() && isVisible()) {
        CloseBitBtnClick();
    }
}

void TDVDForm::selectMainPage(int index)
{
    if (showMainPage) {
        showMainPage(index);
    }
}

// exec blocks until the user closes the dialog. If it is already open, a second exec is avoided
// and the texts just set simply appear in it.
void TDVDForm::showResultDialog()
{
    if (!AnweisungForm->isVisible()) {
        AnweisungForm->exec();
    }
}

// The result starts with a space because some callers append it directly to a text. Without a
// configured folder it names a default place, in German or otherwise in English.
QString TDVDForm::resultPathText() const
{
    const QString folder = AnweisungForm ? AnweisungForm->FDvdFolder : QString();
    if (!folder.isEmpty()) {
        return QLatin1Char(' ') + QDir::toNativeSeparators(withoutTrailingSlash(folder));
    }
    return IsGerman() ? QStringLiteral(" Eigene Dateien\\Eigene Vilmoras\\DVD Vilmora")
                      : QStringLiteral(" Documents\\Brindeluxs\\DVD Brindelux");
}

void TDVDForm::closeEvent(QCloseEvent* event)
{
    // The close is refused first and the question asked afterwards; if the user agrees during a
    // run, AbortRun closes the window itself.
    if ((isRunning() || m_completing) && !m_abortRequested) {
        event->ignore();
        AbortBitBtnClick();
        return;
    }
    QWidget::closeEvent(event);
}

// Closes the window and chooses what the result dialog says. The cases are tested in order: a
// failed video, a chosen video portal, a disc already burned, and then the target format. An
// earlier case returns, so the later ones may rely on it not holding.
void TDVDForm::CloseBitBtnClick()
{
    // The result follows the run; until then the window shows its progress.
    if (isRunning()) {
        return;
    }
    selectMainPage(3);
    close();
    if (!AnweisungForm) {
        return;
    }
    TAnweisungForm& dialog = *AnweisungForm;
    const QString path = resultPathText();
    // The dialog is reused and keeps its old state, so the portal buttons are hidden here and
    // shown again only in the cases that need them.
    dialog.btnUTube->hide();
    dialog.btnmyvideo->hide();
    dialog.btnclipfish->hide();
    const auto showPortals = [&dialog](bool on) {
        dialog.btnUTube->setVisible(on);
        dialog.btnmyvideo->setVisible(on);
        dialog.btnclipfish->setVisible(on);
    };
    // The dialog hides these three controls whenever it is hidden, so they must be shown again for
    // each result.
    const auto showVideoLink = [&dialog, this] {
        dialog.BtnShowFolder->show();
        dialog.btncopyLink->show();
        dialog.Edit1->setText(VideoFile);
        dialog.Edit1->show();
    };

    if (m_makeFailed) {
        dialog.MakeLabel->setText(LangText(4606));
        dialog.MakeSubLabel->setText(LangText(4615));
        dialog.NeroBitBtn->hide();
        showResultDialog();
        return;
    }
    if (videoPortalChosen && videoPortalChosen()) {
        dialog.NeroBitBtn->hide();
        dialog.MakeLabel->setText(LangText(4608));
        dialog.MakeSubLabel->setText(LangText(4627) + path);
        showPortals(true);
        showVideoLink();
        showResultDialog();
        return;
    }
    // The disc has been burned: nothing left to explain.
    if (burnBoxEnabled && burnBoxEnabled() && BurnAfterMake) {
        selectMainPage(3);
        return;
    }
    showVideoLink();

    const QString& language = CurrentLanguage();
    const LanguageLiterals& headline = FKestrovianMode ? kArchiveHeadline : kShowHeadline;
    // Both disc formats wrap the path between two texts: VCD uses 4622 and 4623, SVCD uses 4624
    // and 4625.
    if (TargetName == QLatin1String("VCD") || TargetName == QLatin1String("SVCD")) {
        const bool vcd = TargetName == QLatin1String("VCD");
        dialog.NeroBitBtn->show();
        dialog.MakeLabel->setText(LangText(vcd ? 4607 : 4608));
        dialog.MakeSubLabel->setText(LangText(vcd ? 4622 : 4624) + QLatin1Char(' ') + path + QLatin1Char(' ')
            + LangText(vcd ? 4623 : 4625));
        if (relayoutMainWindow) {
            relayoutMainWindow();
        }
        selectMainPage(3);
    } else if (isPortableOrWebTarget(TargetName)) {
        dialog.NeroBitBtn->hide();
        QString title = pickByLanguage(language, headline);
        if (language == kSpain) {
            title += QLatin1Char(' ');
        }
        dialog.MakeLabel->setText(title);
        dialog.MakeSubLabel->setText(pickByLanguage(language, kLocationOnly) + path);
        // Only the two Flash formats offer the upload pages: "FLV" shows the three buttons, "MP4"
        // hides them.
        showPortals(TargetName == QLatin1String("SWF") || TargetName == QLatin1String("FLV"));
        dialog.BtnShowFolder->show();
    } else {
        dialog.NeroBitBtn->show();
        dialog.MakeLabel->setText(pickByLanguage(language, headline));
        dialog.MakeSubLabel->setText(pickByLanguage(language, kPlayerExplanation) + path);
        selectMainPage(3);
    }
    showResultDialog();
}

// Burns first and then carries out the power action, which could otherwise cut the burning short.
// While m_completing is set, MakeVideo refuses a new run and closing the window asks first.
void TDVDForm::runCompletionActions()
{
    m_completing = true;
    QPointer<TDVDForm> alive(this);
    // Both may wait for a program while events go on; this window may be
    // closed and destroyed meanwhile.
    if (m_burnEnabled && BurnAfterMake && burn) {
        // A local copy, because the clean-up after burning still needs the path when the window
        // has been destroyed in the meantime.
        const QString workFolder = m_workFolder;
        burn(VideoFile, m_burnUsesTao);
        DeleteBurnerWorkFiles(workFolder);
        if (!alive) {
            return;
        }
    }
    // Never after an abort, also one confirmed while the burner ran.
    if (ChkShutPC->isChecked() && powerAction && !m_abortRequested) {
        powerAction(m_shutdownAction);
        if (!alive) {
            return;
        }
    }
    m_completing = false;
}

// The last step of a run, carried out in the window's thread. The controls are released before the
// completion actions, so the window remains usable during burning.
void TDVDForm::RunEnded(ExportEnd end)
{
    if (m_run) {
        // The finished message can arrive before the thread has fully ended; after the wait
        // isRunning is false and the path can be read.
        m_run->wait();
        VideoFile = m_run->VideoFile();
    }
    QApplication::restoreOverrideCursor();
    AbortBitBtn->setEnabled(false);
    AbortBitBtn->hide();
    ArbeiteLabel->hide();
    CloseBitBtn->setEnabled(true);
    VideoBitBtn->setEnabled(end == ExportEnd::Completed);
    // A completed video clears the percentage; after any other end the last value stays visible.
    if (end == ExportEnd::Completed) {
        ProzentLabel->clear();
    }
    m_makeFailed = end == ExportEnd::Failed;
    if (end == ExportEnd::Completed) {
        // The completion actions may let the window be destroyed, and then no member may be
        // touched any more, so the method returns at once.
        QPointer<TDVDForm> alive(this);
        runCompletionActions();
        if (!alive) {
            return; // the program was closed meanwhile
        }
    }
    // From here on the preview button responds. Listeners hear of the end only after burning and
    // the power action, first through the signal and then through onFinished.
    m_finished = true;
    emit finished(end);
    if (onFinished) {
        onFinished(end);
    }
}

} // namespace vx
