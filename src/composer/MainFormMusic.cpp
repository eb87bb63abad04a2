// Step 2: the show's music list and the show information labels.

#include "composer/MainForm.h"

#include "composer/GridDelegates.h"

#include "composer/CheckAudioForm.h"
#include "composer/model/MusicList.h"
#include "composer/model/ShowStore.h"

#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace vx {

void TMainForm::setupMusicList()
{
    m_music = std::make_unique<MusicList>(m_model);
    MusicList::Hooks& h = m_music->hooks;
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
        TCheckAudioForm dialog(this);
        dialog.FFileName = file;
        dialog.FSidePicture = FResourcesFolder + FWizardPicture;
        dialog.FDurationCaption = m_model.audio().headerCaption(PLDuration);
        dialog.OpenHelp = [this] { Hilfedatei1XClick(); };
        dialog.exec();
    });
    // The music preview plays through the video preview's player, which is
    // not part of the program yet.
    PlayBitBtn->setEnabled(false);
    StopBitBtn->setEnabled(false);
}

void TMainForm::UpdateShowInfo()
{
    m_music->UpdateShowInfo();
}

} // namespace vx
