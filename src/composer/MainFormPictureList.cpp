// Step 1's commands on the show's picture list: taking pictures from the
// source grid (buttons, double-click, drag and drop), removing, sorting,
// moving, duplicating and copying into another show.

#include "composer/MainForm.h"

#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "composer/GridDelegates.h"
#include "effects/view/TransitionView.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"
#include "show/PictureListEditor.h"
#include "show/ShowList.h"
#include "show/ShowStore.h"
#include "show/SourceFolderLoader.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QCursor>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace vx {

// Creates m_pictureList, wires up the buttons and menus, builds Copypopup and switches on drag and
// drop. The add, remove, sort, move and copy commands below use m_pictureList without testing it,
// so this has to run before any of them, and m_store has to exist by then.
void TMainForm::setupPictureList()
{
    m_pictureList = std::make_unique<PictureListEditor>(m_model, *m_store);
    // The editor calls this back while it works through the pictures. Processing events lets the
    // bar repaint in the middle of the loop; leaving out user input keeps clicks and keys waiting,
    // so a second command cannot start inside the first.
    m_pictureList->progress = [this](int done, int total) {
        // A maximum of 0 would turn QProgressBar into an endless busy indicator, hence at least 1.
        PicProgressBar->setMaximum(qMax(1, total));
        PicProgressBar->setValue(done);
        PicProgressBar->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };

    connect(AddMarkedBtn, &QToolButton::clicked, this, &TMainForm::BtnAddMarkedClick);
    connect(AddAllBtn, &QToolButton::clicked, this, &TMainForm::BtnAddAllClick);
    // A double-click runs the same handler as the button, so it takes the whole selection of the
    // source grid and not just the row under the mouse.
    connect(OpenGrid, &QTableView::doubleClicked, this, &TMainForm::BtnAddMarkedClick);
    connect(RemoveMarkedBtn, &QToolButton::clicked, this, &TMainForm::BtnRemoveMarkedClick);
    connect(RemoveAllBtn, &QToolButton::clicked, this, &TMainForm::BtnRemoveAllClick);
    connect(MoveUpBtn, &QToolButton::clicked, this, [this] { MoveUpBtnClick(-1); });
    connect(MoveDownBtn, &QToolButton::clicked, this, [this] { MoveUpBtnClick(+1); });
    connect(duplicatepicture1, &QAction::triggered, this, &TMainForm::duplicatepicture1Click);
    // The entry's data number selects the command. An entry without data gives 0, which matches no
    // branch.
    connect(EntfPopup, &QMenu::triggered, this, [this](QAction* entry) {
        const int number = entry->data().toInt();
        if (number == 1141) {
            BtnRemoveMarkedClick();
        } else if (number == 622) {
            BtnRemoveAllClick();
        } else if (number == 623 || number == 624) {
            RemovePicturesByCaption(number == 623);
        } else if (number >= 625 && number <= 629) {
            // The star entries are numbered consecutively, so 625 passes 1, 627 passes 3 and 629
            // passes 5.
            RemovePicturesBelowStars(number - 624);
        }
    });
    // The numbers 616 to 619 also occur in SortDSPopup. There they sort the show's pictures, here
    // the source grid, so the two menus need their own handlers.
    connect(SortPopup, &QMenu::triggered, this, [this](QAction* entry) {
        using Key = PictureListEditor::SortKey;
        static const std::pair<int, Key> keys[]
            = { { 616, Key::FileDate }, { 617, Key::FileName }, { 618, Key::Path }, { 619, Key::ExifDate } };
        for (const auto& [number, key] : keys) {
            if (entry->data().toInt() == number) {
                m_pictureList->SortSource(key);
            }
        }
    });
    connect(SortDSPopup, &QMenu::triggered, this, [this](QAction* entry) {
        using Key = PictureListEditor::SortKey;
        static const std::pair<int, Key> keys[] = { { 615, Key::Quality }, { 616, Key::FileDate },
            { 617, Key::FileName }, { 618, Key::Path }, { 619, Key::ExifDate }, { 620, Key::Caption } };
        for (const auto& [number, key] : keys) {
            if (entry->data().toInt() == number) {
                m_pictureList->Sort(key);
            }
        }
    });

    // The grid's own pop-up menu.
    Copypopup = new QMenu(this);
    Copypopup->setObjectName(QStringLiteral("Copypopup"));
    // The texts stay empty here because copyPopupPopup fills them in whenever the menu opens, in
    // the language valid at that moment.
    selectall1 = Copypopup->addAction(QString(), this, [this] { InputGrid->selectAll(); });
    selectall1->setObjectName(QStringLiteral("selectall1"));
    unselectall1 = Copypopup->addAction(QString(), this, [this] { InputGrid->clearSelection(); });
    unselectall1->setObjectName(QStringLiteral("unselectall1"));
    Copypopup->addAction(duplicatepicture1);
    copyselectedto1 = Copypopup->addMenu(QString());
    copyselectedto1->setObjectName(QStringLiteral("copyselectedto1"));
    connect(Copypopup, &QMenu::aboutToShow, this, &TMainForm::copyPopupPopup);
    InputGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(InputGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Gives -1 when the click is below the last picture. The row must be stored before
        // popup(), because the aboutToShow handler in setupPictureSettings reads it to enable or
        // disable the settings entry.
        m_popupRow = InputGrid->indexAt(pos).row();
        Copypopup->popup(InputGrid->viewport()->mapToGlobal(pos));
    });

    // Drag and drop: from the source grid into the list, and inside the list.
    OpenGrid->setDragEnabled(true);
    OpenGrid->setDragDropMode(QAbstractItemView::DragOnly);
    InputGrid->setDragEnabled(true);
    InputGrid->setAcceptDrops(true);
    InputGrid->setDropIndicatorShown(true);
    InputGrid->setDragDropMode(QAbstractItemView::DragDrop);
    // Two filters are needed: Qt delivers drag and drop events to the viewport, but key presses to
    // the view itself.
    InputGrid->viewport()->installEventFilter(this);
    InputGrid->installEventFilter(this);

    const auto rowsChanged = [this] { InputGridDataChange(); };
    // These two signals share one signature and fit in one loop; modelReset has a different one
    // and is connected separately.
    for (auto signal : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved }) {
        connect(&m_model.pictures(), signal, this, rowsChanged);
    }
    connect(&m_model.pictures(), &QAbstractItemModel::modelReset, this, rowsChanged);
    // The signals report later changes only, so the first state of the buttons is set by hand.
    InputGridDataChange();
}

// Replaces the selection in a single call, so listeners hear of one change instead of one per row.
// An empty list clears the selection. The current index does not move, and so FCurrentRow, which
// follows it, stays as it was.
void TMainForm::selectPictureRows(const QList<int>& rows)
{
    QItemSelection selection;
    for (int row : rows) {
        selection.select(m_model.pictures().index(row, 0),
            m_model.pictures().index(row, m_model.pictures().columnCount() - 1));
    }
    InputGrid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!rows.isEmpty()) {
        InputGrid->scrollTo(m_model.pictures().index(rows.first(), GFilename));
    }
}

// Common end of every addition from the source grid; rows holds the places of the new pictures in
// the show. Only the first of them is selected and previewed, and with no rows the selection and
// preview stay as they are.
void TMainForm::afterPicturesAdded(const QList<int>& rows)
{
    pictureCountChanged();
    UpdateShowInfo();
    PicProgressBar->hide();
    if (!rows.isEmpty()) {
        selectPictureRows({ rows.first() });
        // The preview is not loaded here: the path is left in FPreviewPicture and the timer is
        // started. Starting a timer that already runs begins its interval anew.
        FPreviewPicture = m_model.pictures().row(rows.first()).path;
        m_previewTimer->start();
    }
}

// Shared by the two add buttons and the drop from the source grid. The buttons pass -1 as dropRow,
// the same value that a drop below the last picture gives.
void TMainForm::addSourcePictures(const QList<int>& sourceRows, int dropRow)
{
    if (!m_model.hasShow()) {
        return;
    }
    // Escape in the picture list sets this flag, so one left over from earlier is cleared before a
    // new run.
    FCancelLoad = false;
    HourglassGuard hourglass;
    PicProgressBar->setMaximum(qMax(1, int(sourceRows.size())));
    PicProgressBar->setValue(0);
    PicProgressBar->show();
    afterPicturesAdded(m_pictureList->AddSourcePictures(sourceRows, dropRow));
}

// An empty source grid is passed over silently; a filled one without a selection brings up a
// message.
void TMainForm::BtnAddMarkedClick()
{
    if (m_model.source().count() == 0) {
        return;
    }
    const QList<int> rows = SelectedRows(OpenGrid);
    if (rows.isEmpty()) {
        Prompter::current().showMessage(LangText(10004));
        return;
    }
    addSourcePictures(rows, -1);
}

// Hands over each source row by its number, so three source pictures give 0, 1, 2. The selection
// plays no part.
void TMainForm::BtnAddAllClick()
{
    QList<int> rows;
    for (int i = 0; i < m_model.source().count(); ++i) {
        rows << i;
    }
    if (!rows.isEmpty()) {
        addSourcePictures(rows, -1);
    }
}

// Reached from the button, from entry 1141 of EntfPopup and from the Delete key. The question
// comes first; whether anything was selected shows only afterwards, in the number of rows removed.
void TMainForm::BtnRemoveMarkedClick()
{
    if (Prompter::current().messageBox(LangText(2203), QString(), Yes | No, PromptIcon::Question) != Yes) {
        return;
    }
    const QList<int> rows = SelectedRows(InputGrid);
    const PictureListEditor::Removal removal = m_pictureList->RemoveRows(rows);
    if (removal.removed == 0) {
        Prompter::current().showMessage(LangText(10006));
        return;
    }
    UpdateShowInfo();
    InputGrid->clearSelection();
    // The editor supplies the path because the removed rows can no longer be looked up. An empty
    // path leaves the present preview alone.
    if (!removal.previewPath.isEmpty()) {
        FPreviewPicture = removal.previewPath;
        m_previewTimer->start();
    }
}

void TMainForm::BtnRemoveAllClick()
{
    if (Prompter::current().messageBox(LangText(10007), QString(), Yes | No, PromptIcon::Question) != Yes) {
        return;
    }
    ResetShowInfo();
    m_pictureList->RemoveAll();
    pictureCountChanged();
    LEADImage2->clear();
}

// Entry 623 arrives here with true, entry 624 with false. The selection is not consulted.
void TMainForm::RemovePicturesByCaption(bool withCaption)
{
    if (Prompter::current().messageBox(LangText(2203), QString(), Yes | No, PromptIcon::Question) != Yes) {
        return;
    }
    m_pictureList->RemoveByCaption(withCaption);
    UpdateShowInfo();
}

// stars runs from 1 to 5, derived from the entry number in the EntfPopup handler.
void TMainForm::RemovePicturesBelowStars(int stars)
{
    if (Prompter::current().messageBox(LangText(2203), QString(), Yes | No, PromptIcon::Question) != Yes) {
        return;
    }
    m_pictureList->RemoveBelowStars(stars);
    UpdateShowInfo();
}

// delta is -1 for up and +1 for down. The editor returns the rows where the pictures now are, and
// selecting those lets repeated clicks carry the same pictures further.
void TMainForm::MoveUpBtnClick(int delta)
{
    selectPictureRows(m_pictureList->MoveRows(SelectedRows(InputGrid), delta));
}

void TMainForm::duplicatepicture1Click()
{
    if (m_model.pictures().count() == 0) {
        return;
    }
    HourglassGuard hourglass;
    // The list is written to disk at once, but only if at least one picture was really duplicated.
    if (m_pictureList->Duplicate(SelectedRows(InputGrid)) > 0) {
        m_store->SavePictureList();
        UpdateShowInfo();
    }
}

// Runs on each opening of the grid's pop-up, so the texts follow the current language and the
// submenu follows the shows that exist now.
void TMainForm::copyPopupPopup()
{
    const QString language = CurrentLanguage();
    copyselectedto1->setTitle(pickByLanguage(language,
        { .german = QStringLiteral("gewählte Bilder kopieren nach"),
            .english = QStringLiteral("copy selected pictures to"),
            .italian = QStringLiteral("Copia di immagini selezionate"),
            .spanish = QStringLiteral("Copiar las imágenes seleccionadas para"),
            .french = QStringLiteral("Copie de photos, sélectionnez") }));
    selectall1->setText(pickByLanguage(language,
        { .german = QStringLiteral("Alle auswählen"),
            .english = QStringLiteral("Select all"),
            .italian = QStringLiteral("Seleziona tutti"),
            .spanish = QStringLiteral("Seleccionar todos"),
            .french = QStringLiteral("Sélectionner tout") }));
    unselectall1->setText(pickByLanguage(language,
        { .german = QStringLiteral("Alle unmarkieren"),
            .english = QStringLiteral("Unselect all"),
            .italian = QStringLiteral("Deseleziona tutti "),
            .spanish = QStringLiteral("Deseleccionar todos"),
            .french = QStringLiteral("Désélectionner tout") }));
    // QMenu deletes the entries it owns here, and their connections go with them, so repeated
    // openings do not pile up old shows.
    copyselectedto1->clear();
    const std::vector<ShowListItem> shows = ListShows(m_model.folders.showsRoot);
    for (const ShowListItem& show : shows) {
        QAction* entry = copyselectedto1->addAction(show.text());
        // The lambda needs its own copy, because shows is gone by the time the entry is clicked.
        const QString folder = show.folder;
        connect(entry, &QAction::triggered, this, [this, folder] { CopySelectedToShow(folder); });
    }
    // The submenu appears from two shows on. The open show is not filtered out of its entries.
    copyselectedto1->menuAction()->setVisible(shows.size() > 1);
}

// Copying makes the target the open show: the present one is saved if it was modified, the target
// is loaded, and the copies are appended to it and saved.
void TMainForm::CopySelectedToShow(const QString& folderName)
{
    // Must come before LoadShow, which puts the target's pictures in place of the ones selected
    // here.
    const QList<PictureListEditor::PictureCopy> copies = m_pictureList->CollectRows(SelectedRows(InputGrid));
    if (copies.isEmpty()) {
        return;
    }
    HourglassGuard hourglass;
    if (WriteProgramSettings) {
        WriteProgramSettings();
    }
    if (m_model.showModified() && !m_store->SaveShow(false)) {
        return; // the failure was reported; the open show stays open
    }
    // The two parts are joined as they are, so showsRoot has to end with a separator.
    if (!m_store->LoadShow(m_model.folders.showsRoot + folderName)) {
        return;
    }
    showOpened();
    m_pictureList->AppendCopies(copies);
    m_store->SavePictureList();
    pictureCountChanged();
    UpdateShowInfo();
}

// Called after rows are inserted or removed and after a reset. The listed controls act on pictures
// and are disabled while there are none.
void TMainForm::InputGridDataChange()
{
    const bool rows = m_model.pictures().count() > 0;
    for (QWidget* control :
        std::initializer_list<QWidget*> { TimeButton, TextButton, SortDSButton, AdvGlowButton1, EntfButton,
            UseEffectButton, RemoveMarkedBtn, RemoveAllBtn, MoveUpBtn, MoveDownBtn }) {
        control->setEnabled(rows);
    }
    // The flag is set before the hint is shown, so further list changes do not bring it up again.
    if (rows && !FFirstPictureHintShown) {
        FFirstPictureHintShown = true;
        ShowBalloonHint(2);
    }
}

// The row a drop at `pos` (viewport coordinates) lands on, -1 below the last one.
int TMainForm::pictureRowAt(const QPoint& pos) const
{
    return InputGrid->indexAt(pos).row();
}

// Returning true ends the event here; false passes it on to the view. Drags that come from neither
// the strip nor one of the two grids, and keys not listed, get false.
bool TMainForm::pictureListEvent(QEvent* event)
{
    // A transition dragged from the effect strip.
    const auto isStripControl = [this](QObject* source) {
        // source is null for a drag from another program, and the cast gives null for widgets of
        // other types.
        return source && TransitionViews.contains(qobject_cast<TTransitionView*>(source));
    };
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (isStripControl(drag->source())) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        if (drag->source() == OpenGrid || drag->source() == InputGrid) {
            // Moves inside the list are made here, never by the view, so every
            // drop is a copy as far as the view is concerned.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return false; // the view still draws its drop indicator and scrolls
        }
        return false;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const int row = pictureRowAt(drop->position().toPoint());
        if (isStripControl(drop->source())) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // row may be -1 here, when the transition is dropped below the last picture.
            DropDraggedEffect(row);
            return true;
        }
        if (drop->source() == OpenGrid) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // Selection and drop row are read now and captured by value, since the timer fires
            // only after this event is over and the selection may have changed by then.
            const QList<int> rows = SelectedRows(OpenGrid);
            // Added after the drag has ended, outside the drag's own event loop.
            QTimer::singleShot(0, this, [this, rows, row] { addSourcePictures(rows, row); });
            return true;
        }
        if (drop->source() == InputGrid) {
            // A drop reported as a move would make the view that started the drag remove the
            // dragged rows itself, on top of the move made here.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            selectPictureRows(m_pictureList->MoveRowsTo(SelectedRows(InputGrid), row));
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            BtnRemoveMarkedClick();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            InputGridEnterClick();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            // Escape stops loading in two ways: it raises the flag, which the next
            // addSourcePictures clears again, and it cancels LoadPicsThread.
            FCancelLoad = true;
            LoadPicsThread->cancel();
            return true;
        }
        // While a caption is edited the editor has the keys, not the grid.
        if (key->key() == Qt::Key_A && (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
            InputGrid->selectAll();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace vx
