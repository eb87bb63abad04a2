// The picture tools of step 1: turning and mirroring the current picture in
// place and handing it to the image editor.

#include "composer/MainForm.h"

#include "common/Colors.h"
#include "common/ErrorLog.h"
#include "common/FileError.h"
#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "composer/GridDelegates.h"
#include "editor/BildModulForm.h"
#include "imaging/PictureWriteBack.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"
#include "show/PictureTurn.h"
#include "show/ShowPictures.h"
#include "show/ShowStore.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <optional>

namespace vx {

namespace {

// A double-click on the large preview edits the picture.
class PreviewDoubleClick : public QObject {
public:
    // The form is also the QObject parent, so the filter is deleted with it and m_form stays valid
    // for as long as the filter exists.
    explicit PreviewDoubleClick(TMainForm* form)
        : QObject(form)
        , m_form(form)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            // The handler is called directly and not through a button click, so the button's
            // enabled state has to be checked here.
            if (m_form->BildbearbeitungBitBtn->isEnabled() && m_form->model().pictures().count() > 0) {
                m_form->model().markModified();
                m_form->BildbearbeitungBitBtnClick();
            }
            // The double-click is consumed even when no editor was opened; all other events go on
            // to the label.
            return true;
        }
        return false;
    }

private:
    TMainForm* m_form;
};

// The text ends in a comma and a line break because the file's path and the reason are appended to
// it.
const LanguageLiterals kTurnError { .german = "Es ist ein Fehler aufgetreten, \n",
    .english = "An error occured in your application, \n",
    .italian = "An error occured in your application, \n",
    .spanish = "An error occured in your application, \n",
    .french = "An error occured in your application, \n" };

// Ends the question about a metadata block that cannot be written back.
const LanguageLiterals kTurnWithout { .german = ": das Bild ohne diese Daten drehen?",
    .english = ": turn the picture without it?",
    .italian = ": ruotare l'immagine senza questi dati?",
    .spanish = ": ¿girar la imagen sin estos datos?",
    .french = " : faire pivoter l'image sans ces données ?" };
const LanguageLiterals kMirrorWithout { .german = ": das Bild ohne diese Daten spiegeln?",
    .english = ": mirror the picture without it?",
    .italian = ": specchiare l'immagine senza questi dati?",
    .spanish = ": ¿reflejar la imagen sin estos datos?",
    .french = " : mettre l'image en miroir sans ces données ?" };

} // namespace

// Connects the tools and sets their first state. InputGrid must already have its model, because
// its selection model is connected here.
void TMainForm::setupPictureTools()
{
    // An editor assigned before this call is kept; the default is created only when none is set.
    if (!PictureEditor) {
        PictureEditor = std::make_unique<ImageEditorHandOff>();
    }
    EditPictureCommand = [this] { BildbearbeitungBitBtnClick(); };
    connect(RotateLeftBtn, &QToolButton::clicked, this,
        [this] { RotateCurrentPicture(PictureTurn::RotateLeft); });
    connect(RotateRightBtn, &QToolButton::clicked, this,
        [this] { RotateCurrentPicture(PictureTurn::RotateRight); });
    connect(
        Rotate180Btn, &QToolButton::clicked, this, [this] { RotateCurrentPicture(PictureTurn::Rotate180); });
    connect(MirrorHorizontalBtn, &QToolButton::clicked, this,
        [this] { RotateCurrentPicture(PictureTurn::MirrorLeftRight); });
    connect(MirrorVerticalBtn, &QToolButton::clicked, this,
        [this] { RotateCurrentPicture(PictureTurn::UpsideDown); });
    connect(BildbearbeitungBitBtn, &QPushButton::clicked, this, &TMainForm::BildbearbeitungBitBtnClick);
    connect(Bildbearbeitung1, &QAction::triggered, this, &TMainForm::StartStandAloneEditor);
    connect(BtnZwischentitel, &QPushButton::clicked, this, &TMainForm::BtnZwischentitelClick);
    connect(Zwischentiteleinfgen1, &QAction::triggered, this, &TMainForm::BtnZwischentitelClick);
    connect(btnTamborell, &QPushButton::clicked, this, &TMainForm::StartStandAloneEditor);
    // Balloons go when the user moves to another step or turns them off.
    connect(BrindeluxPageControl, &QTabWidget::currentChanged, this, [this] { HideBalloonHint(); });
    // ... and when the program is left for another one, above which they would float.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) {
            HideBalloonHint();
        }
    });
    connect(ChkBallonHints, &QAction::toggled, this, [this](bool on) {
        if (!on) {
            HideBalloonHint();
        }
    });
    // The filter belongs to the form, not to the label, which only refers to it.
    LEADImage2->installEventFilter(new PreviewDoubleClick(this));
    PictureTable* pictures = &m_model.pictures();
    for (auto signal : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved }) {
        connect(pictures, signal, this, [this] { updatePictureTools(); });
    }
    connect(pictures, &QAbstractItemModel::modelReset, this, [this] { updatePictureTools(); });
    connect(InputGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this] { updatePictureTools(); });
    // No signal has come yet at this point, so the tools are set once by hand to match the table.
    updatePictureTools();
}

// Only the number of pictures decides, so calling this after any change of the table or the
// current row does no harm.
void TMainForm::updatePictureTools()
{
    if (m_model.pictures().count() > 0) {
        EnablePictureTools();
    } else {
        DisablePictureTools();
    }
}

void TMainForm::EnablePictureTools()
{
    TextLabel->setStyleSheet(QStringLiteral("color: navy;"));
    // The list type is spelled out because it mixes push buttons and tool buttons, from whose
    // pointers the compiler could not deduce one element type.
    for (QWidget* tool : std::initializer_list<QWidget*> { BildbearbeitungBitBtn, RotateLeftBtn,
             RotateRightBtn, Rotate180Btn, MirrorHorizontalBtn, MirrorVerticalBtn }) {
        tool->setEnabled(true);
    }
}

void TMainForm::DisablePictureTools()
{
    TextLabel->setStyleSheet(QStringLiteral("color: gray;"));
    // Must name the same tools as EnablePictureTools; one missing here would stay enabled after
    // the last picture is removed.
    for (QWidget* tool : std::initializer_list<QWidget*> { BildbearbeitungBitBtn, RotateLeftBtn,
             RotateRightBtn, Rotate180Btn, MirrorHorizontalBtn, MirrorVerticalBtn }) {
        tool->setEnabled(false);
    }
}

void TMainForm::turnCurrentPicture(PictureTurn turn)
{
    RotateCurrentPicture(turn);
}

// Loads the picture, asks about what would be lost, writes the turned pixels back, and only then
// marks the show modified and refreshes thumbnail and preview. Every early return comes before
// those last steps, so a declined or failed change leaves the show unmarked.
void TMainForm::RotateCurrentPicture(PictureTurn turn)
{
    HideBalloonHint();
    const int row = m_model.FCurrentRow;
    const QString path = picturePath(row);
    if (path.isEmpty()) {
        return;
    }
    // Held in an optional so that the hourglass can be ended before a question or error box and
    // started again for the writing.
    std::optional<HourglassGuard> hourglass(std::in_place);
    // The pixels come from the file itself (upright by its EXIF orientation),
    // never from the preview; the result goes back in the file's own format.
    const auto fail = [&](const FileError& error) {
        // The picture and its row stay as they were.
        hourglass.reset();
        Prompter::current().messageBox(pickByLanguage(CurrentLanguage(), kTurnError) + error.path()
                + QStringLiteral(": ") + error.reason(),
            QStringLiteral("Error"), PromptButton::Ok, PromptIcon::Error);
    };
    // Filled during loading with what is known of the file as it stands; both questions and the
    // write-back below depend on it.
    PictureOriginal original;
    QImage picture;
    try {
        picture = loadPictureForChange(path, &original);
    } catch (const FileError& error) {
        fail(error);
        return;
    }
    hourglass.reset();
    // Picks only the wording of the metadata question: the two mirror turns ask about mirroring,
    // the three rotations about turning.
    const bool mirror = turn == PictureTurn::MirrorLeftRight || turn == PictureTurn::UpsideDown;
    // Nothing has been written yet, so a "no" to either question leaves the file untouched. After
    // a "no" to the first, the second is not asked.
    if (!confirmWriteBack(CurrentLanguage(), FProductName, path, original)
        || !confirmMetadataLoss(
            CurrentLanguage(), FProductName, path, original, mirror ? kMirrorWithout : kTurnWithout)) {
        return;
    }
    hourglass.emplace();
    try {
        writePictureBack(
            TurnedPicture(picture, turn), path, JpegQualityFactor::Factor2, original.metadataNotKept);
    } catch (const FileError& error) {
        fail(error);
        return;
    }
    // Reached only once the file has been written without an exception.
    m_model.markModified();
    RefreshRotatedPicture();
}

// Also serves edited pictures through RefreshEditedPicture. It works on FCurrentRow, so callers
// must have set that to the changed picture's row.
void TMainForm::RefreshRotatedPicture()
{
    const int row = m_model.FCurrentRow;
    QString error;
    // A failure is only logged, without a message box, and the preview keeps its old image; the
    // picture file itself has already been changed by then.
    if (!RefreshChangedPicture(m_model.pictures(), row, m_model.folders.tempFolder, &error)) {
        ProgramErrorLog().add(
            ProgramErrorLog().category(), QStringLiteral("RefreshChangedPicture: ") + error);
        return;
    }
    // Forced, because the path is the same as before and PreviewPicture would otherwise skip it.
    PreviewPicture(picturePath(row), true);
}

void TMainForm::RefreshEditedPicture()
{
    RefreshRotatedPicture();
}

// Gathers what the editor needs from the form. The picture path may be empty:
// StartStandAloneEditor asks for a request only to reuse its names, captions and colours.
EditorRequest TMainForm::editorRequest(const QString& picture)
{
    EditorRequest request;
    request.picture = picture;
    request.productName = FProductName;
    // These values are assigned by position, so their order here decides which text ends up where.
    request.editions = { FProductName, FVersion, FHelpFolder, FResourcesFolder, FWebShortName, FProductPage,
        FHeaderPicture, FCompanyName, FWizardPicture, FSupportMail, FHelpFileName };
    request.backButtonCaption = LangText(3010);
    request.gradientStart = QColor(222, 230, 247);
    request.gradientEnd = QColor(142, 172, 229);
    request.photoArchiveMode = FKestrovianMode;
    request.languageIndex = LanguageNumber();
    request.owner = this;
    return request;
}

void TMainForm::BildbearbeitungBitBtnClick()
{
    if (m_model.pictures().count() == 0 || !PictureEditor) {
        return;
    }
    HideBalloonHint();
    const QString picture = picturePath(m_model.FCurrentRow);
    if (picture.isEmpty()) {
        return;
    }
    // False means there is no change to take over: no refresh, and the show is not marked
    // modified.
    if (!PictureEditor->edit(editorRequest(picture))) {
        return;
    }
    // The row may have moved while the editor was open: find it by its path.
    PictureTable& pictures = m_model.pictures();
    // If the picture was removed meanwhile, the loop finds nothing and the show stays as it is.
    // Should two rows have the same path, the first is taken.
    for (int row = 0; row < pictures.count(); ++row) {
        if (pictures.row(row).path == picture) {
            // Set before the refresh, which reads the row from here.
            m_model.FCurrentRow = row;
            FPreviewPicture = picture;
            RefreshEditedPicture();
            m_model.markModified();
            return;
        }
    }
}

void TMainForm::BtnZwischentitelClick()
{
    if (!m_model.hasShow() || !PictureEditor) {
        return;
    }
    const QList<int> selected = SelectedRows(InputGrid);
    // The page goes in at the first selected row, or is passed with -1 when nothing is selected.
    const int position = selected.isEmpty() ? -1 : selected.first();
    HideBalloonHint();
    // The page is created as a file in the temp folder, with the show's background colour, and
    // then joins the show like any other picture.
    const QString page = PictureEditor->createTextPage(editorRequest(picturePath(m_model.FCurrentRow)), 1600,
        1200, FTempFolder, colorRefToQColor(m_model.settings().backgroundColor));
    // An empty name means no page was made, so there is nothing to add or delete.
    if (page.isEmpty()) {
        return;
    }
    {
        HourglassGuard hourglass;
        m_store->FAddingRows = true;
        const int row = m_store->AddPictureToShow(page, position);
        m_store->FAddingRows = false;
        if (row >= 0) {
            // The path is read back from the new row and not taken from page, because the page
            // file is deleted below and could not be previewed later.
            FPreviewPicture = picturePath(row);
            m_model.markModified();
            m_store->SavePictureList();
        }
        pictureCountChanged();
        UpdateShowInfo();
        PicProgressBar->hide();
    }
    // The temporary page goes whether or not a row was added.
    QFile::remove(page);
}

// One editor window is created at the first call and reused afterwards. Each way out leaves
// FStandAloneEditor set, which PrintStudio relies on.
void TMainForm::StartStandAloneEditor()
{
    HideBalloonHint();
    if (!FStandAloneEditor) {
        FStandAloneEditor = new TBildModulForm(this);
        FStandAloneEditor->setObjectName(QStringLiteral("StandAloneEditor"));
        // The main window keeps working while the editor is open.
        FStandAloneEditor->setModal(false);
        // Replaces modal running: the dialog is shown and the call returns 0 at once, before the
        // user has done anything in it.
        FStandAloneEditor->ExecModal = [](QDialog* dialog) {
            dialog->show();
            dialog->raise();
            return 0;
        };
    } else if (FStandAloneEditor->isVisible()) {
        FStandAloneEditor->raise();
        FStandAloneEditor->activateWindow();
        return;
    }
    // The full editor with its own file menu and command bar.
    FStandAloneEditor->FEmbeddedInArchive = false;
    const EditorRequest request = editorRequest(QString());
    FStandAloneEditor->ShowEditor(QString(), request.productName, request.editions, QString(),
        request.backButtonCaption, request.gradientStart, request.gradientEnd, true, false,
        request.languageIndex);
}

} // namespace vx
