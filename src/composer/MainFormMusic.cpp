// Step 2: the show's music list and the show information labels.

#include "composer/MainForm.h"

#include "composer/GridDelegates.h"

#include "composer/CheckAudioForm.h"
#include "show/MusicList.h"
#include "show/ShowStore.h"
#include "platform/AudioPreview.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace vx {

// Creates the music list and the preview player, then ties them to the labels, buttons and grid
// through hooks and signals. m_store must already exist, because two of its hooks are set here.
// The lambdas look up m_music and MediaPlayer1 when they run, so the player may be created after
// the first buttons are connected.
void TMainForm::setupMusicList()
{
    m_music = std::make_unique<MusicList>(m_model);
    MusicList::Hooks& h = m_music->hooks;
    // The track count has no hook of its own; it is read afresh from the model each time the track
    // text changes.
    h.audioTrackText = [this](const QString& text) {
        AudioTrackLBL->setText(text);
        AudioCountLabel->setText(QString::number(m_model.audio().count()));
    };
    h.audioTimeText = [this](const QString& text) { AudioTimeLabel->setText(text); };
    h.showInfo = [this](const ShowInfoTexts& texts) {
        PicNrLabel->setText(texts.picNr);
        ShowTimeLabel->setText(texts.showTime);
        ZielfensterLabel->setText(texts.zielfenster);
        ShowCDSizeLabel->setText(texts.cdSize);
    };
    h.selectFirstRow = [this] {
        if (m_model.audio().count() > 0) {
            AudioGrid->selectRow(0);
        }
    };
    m_store->hooks.reloadAudioList = [this] { m_music->ReloadAudioList(); };
    m_store->hooks.updateShowInfo = [this] { m_music->UpdateShowInfo(); };

    connect(AddMusicBitBtn, &QPushButton::clicked, this, [this] { m_music->OpenAudioBitBtnClick(); });
    connect(DeleteMusicBitBtn, &QPushButton::clicked, this,
        [this] { m_music->DeleteAudioBitBtnClick(SelectedRows(AudioGrid)); });
    connect(StartRipperBitBtn, &QPushButton::clicked, this, [this] { m_music->StartRipper(); });
    connect(AudioInfoBitBtn, &QPushButton::clicked, this, [this] {
        const QString file = m_music->SelectedAudioFile(SelectedRows(AudioGrid));
        if (file.isEmpty()) {
            return;
        }
        // The preview stops before the modal dialog opens, as exec() returns only once the dialog
        // is closed.
        MediaPlayer1->stop();
        TCheckAudioForm dialog(this);
        dialog.FFileName = file;
        dialog.FSidePicture = FResourcesFolder + FWizardPicture;
        dialog.FDurationCaption = m_model.audio().headerCaption(PLDuration);
        dialog.OpenHelp = [this] { Hilfedatei1XClick(); };
        dialog.exec();
    });
    // The music preview: the selected (last selected) row's file. The player
    // lets go of its file whenever the list needs it, and when the page is left.
    MediaPlayer1 = new AudioPreview(this);
    h.closePlayer = [this] { MediaPlayer1->stop(); };
    StopMusicPreview = [this] { MediaPlayer1->stop(); };
    connect(PlayBitBtn, &QPushButton::clicked, this, [this] {
        const QString file = m_music->SelectedAudioFile(SelectedRows(AudioGrid));
        if (!file.isEmpty()) {
            MediaPlayer1->play(file); // a file that cannot be played plays nothing
        }
    });
    connect(StopBitBtn, &QPushButton::clicked, this, [this] {
        if (!m_music->SelectedAudioFile(SelectedRows(AudioGrid)).isEmpty() && MediaPlayer1->isPlaying()) {
            MediaPlayer1->stop();
        }
    });

    // Rows are dragged into a new place; Del removes the selected ones.
    AudioGrid->setDragEnabled(true);
    AudioGrid->setAcceptDrops(true);
    AudioGrid->setDropIndicatorShown(true);
    AudioGrid->setDragDropMode(QAbstractItemView::DragDrop);
    AudioGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Qt delivers drag and drop events to an item view's viewport but key presses to the view
    // itself, so the filter is needed on both.
    AudioGrid->viewport()->installEventFilter(this);
    AudioGrid->installEventFilter(this);
}

// Returning true ends the event here; false leaves it to the grid's own handling.
bool TMainForm::musicListEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so this cast holds for both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (drag->source() == AudioGrid) {
            // The row is moved here, never by the view.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        }
        return false;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->source() != AudioGrid) {
            return false;
        }
        // If the drag ended as a move, the source view would remove the dragged rows itself, on
        // top of the move made below.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        const QList<int> rows = SelectedRows(AudioGrid);
        if (!rows.isEmpty()) {
            // Only the first entry of the selection moves, even when several rows are selected.
            // Below the last row indexAt() is invalid and gives row -1, which MoveMusicRow takes
            // as the end.
            MoveMusicRow(rows.first(), AudioGrid->indexAt(drop->position().toPoint()).row());
        }
        return true;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            m_music->DeleteAudioBitBtnClick(SelectedRows(AudioGrid));
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TMainForm::MoveMusicRow(int from, int dropRow)
{
    const int count = m_model.audio().count();
    // Dropped onto a row the music goes before it; below the last row, to the end.
    int to = dropRow < 0 || dropRow >= count ? count - 1 : dropRow;
    // Taking the row out shifts those after it up by one. With five rows, dragging row 1 onto row
    // 3 gives 2, dragging row 3 onto row 1 gives 1, and dropping below the list gives 4.
    if (dropRow >= 0 && from < dropRow) {
        to = dropRow - 1;
    }
    m_music->MoveAudioRow(from, to);
    // The selection follows the moved music to its new place.
    AudioGrid->selectRow(to);
}

// Needs setupMusicList to have run, since m_music is used unchecked; the texts come back through
// the showInfo hook.
void TMainForm::UpdateShowInfo()
{
    m_music->UpdateShowInfo();
}

} // namespace vx
