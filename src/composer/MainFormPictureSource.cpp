// Step 1's picture sources: browsing a folder into the source grid, adding
// single or dropped pictures to the show, and the large preview.

#include "composer/MainForm.h"

#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "common/PathUtils.h"
#include "platform/DirectoryDialog.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"
#include "platform/ScanSourceDialog.h"
#include "platform/Scanner.h"
#include "show/ShowPictures.h"
#include "show/ShowStore.h"
#include "show/SourceFolderLoader.h"
#include "show/SourceScanner.h"

#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace vx {

// Feeds pictures into the show. A chosen folder goes through the loader into the source grid,
// while files picked singly, dropped or scanned all end in AddPicturesToShow, which adds rows
// through the store and saves the list. FPicSource, set by a folder choice and by each added
// picture, is where the next dialog starts. Choosing a row in either grid puts its path in
// FPreviewPicture, and a timer hands it to PreviewPicture. The setup creates the loader, popup
// menu and timer, so it must run after the buttons and actions exist and both grids have their
// models.
void TMainForm::setupPictureSource()
{
    LoadPicsThread = new SourceFolderLoader(m_model.source(), m_model.folders.workFolder, FTempFolder, this);
    connect(LoadPicsThread, &SourceFolderLoader::progress, this, [this](int done, int total) {
        // The maximum is at least 1 because Qt draws a bar with the range 0 to 0 as a moving busy
        // indicator; an empty folder shows 0 of 1 instead.
        PicProgressBar->setMaximum(qMax(1, total));
        PicProgressBar->setValue(done);
        PicProgressBar->show();
    });
    connect(LoadPicsThread, &SourceFolderLoader::statusText, this,
        [this](const QString& text) { statusBar()->showMessage(text); });
    connect(LoadPicsThread, &SourceFolderLoader::finished, this, [this](bool cancelled) {
        statusBar()->clearMessage();
        PicProgressBar->hide();
        FCancelLoad = false;
        // Status text, bar and cancel flag are reset however the load ended, but the hint appears
        // only after a load that ran through.
        if (!cancelled) {
            ShowBalloonHint(1);
        }
    });

    ChoosePicsPopup = new QMenu(this);
    ChoosePicsPopup->setObjectName(QStringLiteral("ChoosePicsPopup"));
    einzelneBilderffnen1 = ChoosePicsPopup->addAction(QString());
    einzelneBilderffnen1->setObjectName(QStringLiteral("einzelneBilderffnen1"));
    OrdnermitBildernffnen1 = ChoosePicsPopup->addAction(QString());
    OrdnermitBildernffnen1->setObjectName(QStringLiteral("OrdnermitBildernffnen1"));
    // The actions are created without text and get it each time the menu opens, so a changed
    // language shows at the next opening.
    connect(ChoosePicsPopup, &QMenu::aboutToShow, this, [this] {
        einzelneBilderffnen1->setText(pickByLanguage(CurrentLanguage(),
            { .german = QStringLiteral("einzelne Bilder öffnen"),
                .english = QStringLiteral("Open several Pictures"),
                .italian = QStringLiteral("Apri Immagini varie"),
                .spanish = QStringLiteral("Abrir varias Imágenes"),
                .french = QStringLiteral("Ouvrir plusieurs Photos") }));
        OrdnermitBildernffnen1->setText(pickByLanguage(CurrentLanguage(),
            { .german = QStringLiteral("Ordner mit Bildern öffnen"),
                .english = QStringLiteral("Open Folder with Pictures"),
                .italian = QStringLiteral("Aprire la cartella con le Foto"),
                .spanish = QStringLiteral("Abrir carpeta con Fotos"),
                .french = QStringLiteral("Ouvrir un Dossier avec les Photos") }));
    });
    connect(OpenBitBtn, &QPushButton::clicked, this, &TMainForm::OpenBitBtnClick);
    connect(einzelneBilderffnen1, &QAction::triggered, this, &TMainForm::einzelneBilderffnen1Click);
    connect(OrdnermitBildernffnen1, &QAction::triggered, this, &TMainForm::OrdnermitBildernffnen1Click);
    connect(ScanQuelle1, &QAction::triggered, this, &TMainForm::ScanQuelle1Click);
    connect(ScanStart1, &QAction::triggered, this, &TMainForm::ScanStart1Click);

    // The buttons that take pictures from the source grid need rows there.
    const auto sourceRowsChanged = [this] {
        const bool rows = m_model.source().count() > 0;
        SortButton->setEnabled(rows);
        AddAllBtn->setEnabled(rows);
        AddMarkedBtn->setEnabled(rows);
    };
    // These two signals share one signature and can sit in one list; modelReset has different
    // parameters and needs its own connect.
    for (auto signal : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved }) {
        connect(&m_model.source(), signal, this, sourceRowsChanged);
    }
    connect(&m_model.source(), &QAbstractItemModel::modelReset, this, sourceRowsChanged);
    // Called once by hand, since the buttons must match the rows already present before any model
    // signal arrives.
    sourceRowsChanged();

    // The preview follows the picture last chosen in either grid, 200 ms later.
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(200);
    connect(m_previewTimer, &QTimer::timeout, this, [this] { PreviewPicture(FPreviewPicture, false); });
    const auto choose = [this](QTableView* grid, int pathColumn) {
        // A view gets a new selection model whenever its model is set, so this connection holds
        // only for the model the grid has now.
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, grid, pathColumn](const QModelIndex& current) {
                // An invalid index comes when the grid loses its current row, for example when it
                // is emptied; the last preview then stays.
                if (current.isValid()) {
                    FPreviewPicture
                        = grid->model()->index(current.row(), pathColumn).data(Qt::EditRole).toString();
                    // Starting a running timer restarts it: moving through ten rows with the arrow
                    // key held loads only the picture on which the user rests for 200 ms.
                    m_previewTimer->start();
                }
            });
    };
    choose(OpenGrid, InpPath);
    choose(InputGrid, GPath);
    setAcceptDrops(true);
}

QString TMainForm::pictureStartFolder() const
{
    // The folder of the last pictures, else the user's own pictures, never
    // the folder the program happened to be started in.
    if (!m_model.FPicSource.isEmpty() && QFileInfo(m_model.FPicSource).isDir()) {
        return m_model.FPicSource;
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return withTrailingSlash(
        !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath());
}

void TMainForm::OpenBitBtnClick()
{
    ChoosePicsPopup->popup(QCursor::pos());
}

void TMainForm::OrdnermitBildernffnen1Click()
{
    TDirectoryDialog_TQV picker;
    // Asks again after each refused folder until one is accepted or the dialog is cancelled.
    // FPicSource is set only after the loop, so a refused folder does not become the next start
    // folder.
    for (;;) {
        const QString start = pictureStartFolder();
        if (!picker.Execute(true, false, start, LangText(589))) {
            return;
        }
        if (!IsRefusedSourceFolder(picker.Directory(), m_model.folders)) {
            break;
        }
        Prompter::current().showMessage(LangText(10003));
    }
    m_model.FPicSource = picker.Directory();
    m_store->FAddingRows = false;
    LoadSourceFolder(picker.Directory());
}

void TMainForm::LoadSourceFolder(const QString& folder)
{
    // The running load is stopped first because both would fill the same source table. The cancel
    // flag is cleared after the stop, so a cancel meant for the old folder does not carry over to
    // the new one.
    LoadPicsThread->stop();
    FCancelLoad = false;
    LoadPicsThread->start(folder);
}

void TMainForm::einzelneBilderffnen1Click()
{
    const QString filter
        = IsGerman() ? QStringLiteral("Bilder (*.jpg *.jpeg)") : QStringLiteral("Images (*.jpg *.jpeg)");
    const QString start = pictureStartFolder();
    const QStringList files = Prompter::current().chooseFilesToOpen(QString(), start, filter, true);
    if (files.isEmpty()) {
        return;
    }
    AddPicturesToShow(files);
}

// A path the store turns down gives a negative row and is passed over; the remaining paths are
// still tried. The insert position -1 is the one BtnZwischentitelClick also uses when no row is
// selected.
void TMainForm::AddPicturesToShow(const QStringList& paths)
{
    if (!m_model.hasShow()) {
        return;
    }
    HourglassGuard hourglass;
    PicProgressBar->setMaximum(qMax(1, int(paths.size())));
    PicProgressBar->show();
    for (int i = 0; i < paths.size(); ++i) {
        // The flag is up only around the store call, so it is down again before anything else in
        // the loop runs.
        m_store->FAddingRows = true;
        const int row = m_store->AddPictureToShow(paths[i], -1);
        m_store->FAddingRows = false;
        if (row >= 0) {
            m_model.markModified();
            // Only an added picture moves the start folder: adding /home/u/a.jpg makes it
            // /home/u/, and after several the folder of the last one added counts.
            m_model.FPicSource = withTrailingSlash(QFileInfo(paths[i]).absolutePath());
        }
        PicProgressBar->setValue(i + 1);
    }
    // The list is written once after the loop, not per picture, and not at all while the show is
    // empty.
    if (m_model.pictures().count() > 0) {
        m_store->SavePictureList();
    }
    pictureCountChanged();
    UpdateShowInfo();
    PicProgressBar->hide();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    // Any dragged URL is let in here; dropEvent sorts out which ones are local files.
    if (m_model.hasShow() && event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void TMainForm::dropEvent(QDropEvent* event)
{
    if (!m_model.hasShow()) {
        return; // nothing to add to
    }
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Links to web pages or remote pictures have no local path and are left out without a
        // message.
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        }
    }
    event->acceptProposedAction();
    const DroppedFiles dropped = FilterDroppedFiles(paths);
    // All messages go into one box, one per line, and the accepted pictures are added afterwards
    // even if others were refused.
    if (!dropped.messages.isEmpty()) {
        Prompter::current().showMessage(dropped.messages.join(QLatin1Char('\n')));
    }
    AddPicturesToShow(dropped.pictures);
}

void TMainForm::PreviewPicture(const QString& path, bool force)
{
    // The same path is not loaded twice unless forced. Force is needed when the file's contents
    // changed under an unchanged path, as after turning a picture.
    if (path == m_shownPreview && !force) {
        return;
    }
    // Remembered before loading, so an unreadable picture is not tried again until another path or
    // a forced call comes.
    m_shownPreview = path;
    // Takes the second of the parts separated by '>': "a>b>c" gives "b". A path without that sign
    // is used whole.
    const QString file = path.contains(QLatin1Char('>')) ? path.section(QLatin1Char('>'), 1, 1) : path;
    const QImage picture = JpegToBmp(file);
    if (picture.isNull()) {
        LEADImage2->clear();
        return;
    }
    // Scaled to the label's size at this moment with the proportions kept: 4000 x 3000 in a label
    // of 400 x 400 becomes 400 x 300.
    LEADImage2->setPixmap(QPixmap::fromImage(
        picture.scaled(LEADImage2->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// ---------------------------------------------------------------------------
// Scanning

namespace {

void sayScanProblem(const QString& message)
{
    Prompter::current().messageBox(
        QStringLiteral("Meldung:\n ") + message, QStringLiteral("Error"), Ok, PromptIcon::Error);
}

} // namespace

void TMainForm::ScanQuelle1Click()
{
    ScanDeviceList list;
    {
        // The inner block ends the hourglass before a message or the source dialog opens.
        HourglassGuard hourglass;
        const Scanner scanner;
        list = scanner.devices();
    }
    if (!list.error.isEmpty()) {
        sayScanProblem(list.error);
        return;
    }
    // No value means the dialog was left without a choice; the source chosen earlier then stays.
    if (const std::optional<QString> device
        = ScanSourceDialog::choose(this, list.devices, Scanner::chosenSource())) {
        Scanner::setChosenSource(*device);
    }
}

void TMainForm::ScanStart1Click()
{
    // Both callbacks may be unset, so each is tested before it is called. Scanning stops here only
    // when an export is running and the user declines to abort it.
    if (VideoExportRunning && VideoExportRunning() && ConfirmAbortVideo && !ConfirmAbortVideo()) {
        return;
    }
    if (!m_model.hasShow()) {
        return;
    }
    // Clears away a scan left from an earlier run. If there is none, remove merely returns false,
    // which does not matter here.
    QFile::remove(ScannedPictureName(FAppDataFolder));
    const Scanner scanner;
    const ScanResult result = AcquireWithProgressWindow(this, scanner);
    // Cancelling is the user's own choice and ends without a message, unlike the failures below.
    if (result.status == ScanStatus::Cancelled) {
        return;
    }
    if (!result.ok()) {
        sayScanProblem(result.message);
        return;
    }
    QString path;
    // A failed save arrives as an exception and must be caught here, since Qt does not support
    // exceptions leaving a slot.
    try {
        path = SaveScannedPicture(result.image, FAppDataFolder);
    } catch (const FileError& error) {
        sayScanProblem(error.path() + QLatin1Char(' ') + error.reason());
        return;
    }
    // The scanned picture joins the show as a copy; the scan file goes.
    AddPicturesToShow({ path });
    QFile::remove(path);
}

} // namespace vx
