/*
 * Lets the user pick a volume, lists the show folders found on it and copies the ticked ones into
 * the shows root. Showing the dialog fills the drive box and then the list; a change of drive
 * rebuilds the list alone. FSources and the list rows share one order, and that index is the link
 * from a tick to its source folder. The import runs on the GUI thread, one show after another, and
 * hands the last one that succeeded to LoadImportedShow. FShowsRoot and FSettingsTemplate have to
 * be set by the owner before an import.
 */
#include "composer/TFImport.h"

#include "composer/TFbackup.h"

#include "common/ErrorLog.h"
#include "common/Language.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

namespace {

void logImport(const QString& text)
{
    ProgramErrorLog().add(ProgramErrorLog().category(), QStringLiteral("Import: ") + text);
}

} // namespace

TFImport::TFImport(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FImport"));
    setWindowTitle(LangText(200001));
    auto* layout = new QVBoxLayout(this);
    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DoLabel = new QLabel(LangText(200002), this);
    DoLabel->setObjectName(QStringLiteral("DoLabel"));
    DoLabel->setWordWrap(true);
    OpenListBox = new QListWidget(this);
    OpenListBox->setObjectName(QStringLiteral("OpenListBox"));
    ChkDeleteFolders = new QCheckBox(LangText(200003), this);
    ChkDeleteFolders->setObjectName(QStringLiteral("ChkDeleteFolders"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    layout->addWidget(DoLabel);
    layout->addWidget(DriveComboBox1);
    layout->addWidget(OpenListBox, 1);
    layout->addWidget(ChkDeleteFolders);
    layout->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    ImportBtn = new QPushButton(LangText(200004), this);
    ImportBtn->setObjectName(QStringLiteral("ImportBtn"));
    // Stays off until FormActivate finds at least one show.
    ImportBtn->setEnabled(false);
    CancelBitBtn = new QPushButton(LangText(4201), this);
    CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
    buttons->addStretch(1);
    buttons->addWidget(ImportBtn);
    buttons->addWidget(CancelBitBtn);
    layout->addLayout(buttons);
    connect(ImportBtn, &QPushButton::clicked, this, &TFImport::ImportBtnClick);
    connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(DriveComboBox1, &QComboBox::currentIndexChanged, this, [this] { FormActivate(); });
    // The volumes are looked up at every showing, so a stick plugged in later can appear the next
    // time the dialog opens. The owner may put another function here.
    Volumes = [] { return MountedImportVolumes(QDir::homePath()); };
    resize(520, 420);
}

void TFImport::FormShow()
{
    setWindowTitle(LangText(200001));
    DoLabel->setText(LangText(200002));
    ChkDeleteFolders->setText(LangText(200003));
    ImportBtn->setText(LangText(200004));
    CancelBitBtn->setText(LangText(4201));
    ProgressBar1->setValue(0);
    // Clearing and refilling the box would otherwise fire currentIndexChanged and search volumes
    // for shows midway. showEvent runs FormActivate afterwards instead.
    const QSignalBlocker quiet(DriveComboBox1);
    const QString before = DriveComboBox1->currentData().toString();
    DriveComboBox1->clear();
    for (const ImportVolume& volume : Volumes ? Volumes() : std::vector<ImportVolume>()) {
        DriveComboBox1->addItem(volume.label, volume.root);
    }
    // The volume chosen before is found again by its root, not its position. If it has gone, the
    // first entry is taken; with no entries the index stays at -1 and the root reads as empty.
    const int kept = DriveComboBox1->findData(before);
    DriveComboBox1->setCurrentIndex(kept >= 0 ? kept : 0);
}

void TFImport::FormActivate()
{
    HourglassGuard hourglass;
    // Both are emptied together so that row i keeps meaning FSources[i], even when no root is
    // chosen.
    OpenListBox->clear();
    FSources.clear();
    const QString root = DriveComboBox1->currentData().toString();
    if (!root.isEmpty()) {
        FSources = FindImportSources(root);
    }
    for (const ImportSource& source : FSources) {
        auto* item = new QListWidgetItem(source.text(), OpenListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    ImportBtn->setEnabled(!FSources.empty());
}

void TFImport::ImportBtnClick()
{
    std::vector<ImportSource> ticked;
    for (int i = 0; i < OpenListBox->count() && i < int(FSources.size()); ++i) {
        if (OpenListBox->item(i)->checkState() == Qt::Checked) {
            ticked.push_back(FSources[size_t(i)]);
        }
    }
    if (ticked.empty()) {
        return;
    }
    // Three steps a show: folder created, files copied, source dealt with. Two ticked shows give a
    // maximum of 6; a failed copy adds 1 of its 3, a folder that could not be created adds none.
    ProgressBar1->setMaximum(3 * int(ticked.size()));
    ProgressBar1->setValue(0);
    const auto step = [this] {
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        // Paints the bar during the run while clicks and keys are held back, so the import cannot
        // be started a second time from inside itself.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    QString lastFolder;
    bool busy = false;
    for (const ImportSource& source : ticked) {
        HourglassGuard hourglass;
        const ImportOutcome outcome = ImportShowFolder(source.path, FShowsRoot, CurrentLanguage(),
            FSettingsTemplate, ReservedFolder ? ReservedFolder() : QString());
        if (!outcome.detail.isEmpty()) {
            logImport(outcome.detail);
        }
        for (const QString& skipped : outcome.skipped) {
            logImport(skipped + QStringLiteral(": a link or special file, not copied"));
        }
        // The remaining ticked shows are not tried either. Those imported earlier in the loop
        // stay.
        if (outcome.step == ImportOutcome::Busy) {
            Prompter::current().showMessage(BusyText(outcome.busy));
            busy = true;
            break;
        }
        if (outcome.step == ImportOutcome::FolderNotCreated) {
            Prompter::current().showMessage(LangText(200007));
            continue;
        }
        step();
        if (outcome.step == ImportOutcome::CopyFailed) {
            Prompter::current().showMessage(LangText(200006) + QLatin1Char('\n') + outcome.detail);
            continue;
        }
        // Set after the copy has succeeded, so a later failure leaves the previous good folder to
        // be opened.
        lastFolder = outcome.showFolder;
        step();
        if (!outcome.skipped.isEmpty()) {
            // The show came over without these: its source is kept whatever the box says.
            Prompter::current().showMessage(
                LangText(410001) + QLatin1Char('\n') + outcome.skipped.join(QLatin1Char('\n')));
        } else if (ChkDeleteFolders->isChecked() && !TrashImportSource(source.path)) {
            logImport(source.path + QStringLiteral(": kept, it could not be moved to the trash"));
            Prompter::current().showMessage(LangText(200005));
        }
        step();
    }
    ProgressBar1->setValue(0);
    if (!lastFolder.isEmpty() && LoadImportedShow) {
        LoadImportedShow(lastFolder);
    }
    // Shows held by another run were not imported: the import is not finished.
    if (!busy) {
        Prompter::current().showMessage(LangText(200008));
    }
    // Sources moved to the trash drop out of the list, and the ticks are cleared.
    FormActivate();
}

void TFImport::showEvent(QShowEvent* event)
{
    FormShow();
    FormActivate();
    QDialog::showEvent(event);
}

void TFImport::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && OpenHelp) {
        OpenHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vx
