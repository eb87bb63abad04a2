/*
 * Runs a complete backup or restore of the shows and settings from a small dialog and tells the
 * user how it went. The radio buttons choose the path; both ask for a zip file, lock the controls
 * with ShowBusy, call the backup code on the GUI thread and turn its result into messages, and
 * every way out goes through ShowIdle. showProgress is the callback that keeps the window drawn
 * meanwhile. FShowsRoot and FDataFolder must be set before a run; restore also uses
 * ReleaseOpenShow and ReadProgramSettings when they are set. TellNotPutBackFolders also serves
 * start-up, and BusyText the import dialog.
 */
#include "composer/TFbackup.h"

#include "common/AtomicFile.h"
#include "common/ErrorLog.h"
#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "common/PathUtils.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"
#include "show/Backup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vx {

namespace {

// Read afresh at each call, so a language changed since the dialog was built counts at once.
bool isGerman()
{
    return CurrentLanguage() == QLatin1String("GERMAN");
}

void say(const QString& text)
{
    Prompter::current().showMessage(text);
}

void logDetail(const QString& what, const QString& detail)
{
    if (!detail.isEmpty()) {
        ProgramErrorLog().add(ProgramErrorLog().category(), what + QStringLiteral(": ") + detail);
    }
}

} // namespace

TFbackup::TFbackup(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Fbackup"));
    setWindowTitle(QStringLiteral("Backup"));
    auto* outer = new QHBoxLayout(this);
    SideImage = new QLabel(this);
    SideImage->setAlignment(Qt::AlignTop);
    outer->addWidget(SideImage);
    auto* column = new QVBoxLayout;
    outer->addLayout(column, 1);

    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    QFont heading = lbl1->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    lbl1->setFont(heading);
    // The German texts set here are placeholders; FormShow replaces them in the current language
    // whenever the dialog is shown.
    rbMakeBackup = new QRadioButton(QStringLiteral("Komplett Backup erstellen"), this);
    rbMakeBackup->setObjectName(QStringLiteral("rbMakeBackup"));
    rbMakeBackup->setChecked(true);
    rbRestoreBackup = new QRadioButton(QStringLiteral("Komplett Backup wieder einlesen"), this);
    rbRestoreBackup->setObjectName(QStringLiteral("rbRestoreBackup"));
    lblpleasewait = new QLabel(this);
    lblpleasewait->setObjectName(QStringLiteral("lblpleasewait"));
    lblpleasewait->hide();
    QProgressBar1 = new QProgressBar(this);
    QProgressBar1->setObjectName(QStringLiteral("QProgressBar1"));
    QProgressBar1->setRange(0, 100);
    QProgressBar1->hide();
    column->addWidget(lbl1);
    column->addSpacing(12);
    column->addWidget(rbMakeBackup);
    column->addWidget(rbRestoreBackup);
    column->addStretch(1);
    column->addWidget(lblpleasewait);
    column->addWidget(QProgressBar1);

    auto* buttons = new QHBoxLayout;
    btnAbbrechenBitBtn = new QPushButton(LangText(6002), this);
    btnAbbrechenBitBtn->setObjectName(QStringLiteral("btnAbbrechenBitBtn"));
    btnWeiterBitBtn = new QPushButton(LangText(6003), this);
    btnWeiterBitBtn->setObjectName(QStringLiteral("btnWeiterBitBtn"));
    btnWeiterBitBtn->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(btnAbbrechenBitBtn);
    buttons->addWidget(btnWeiterBitBtn);
    column->addLayout(buttons);
    connect(btnAbbrechenBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnWeiterBitBtn, &QPushButton::clicked, this, &TFbackup::btnWeiterBitBtnClick);
    resize(560, 330);
}

QString TFbackup::BackupFilter(const QString& language)
{
    return language == QLatin1String("GERMAN") ? QStringLiteral("Vilmorix Backup (*.zip)")
                                               : QStringLiteral("Brindelix Backup (*.zip)");
}

QString TFbackup::pleaseWaitText() const
{
    return isGerman() ? QStringLiteral("Bitte warten...") : QStringLiteral("Please wait...");
}

void TFbackup::FormShow()
{
    const QString language = CurrentLanguage();
    btnAbbrechenBitBtn->setText(LangText(6002));
    btnWeiterBitBtn->setText(LangText(6003));
    // German comes from the numbered texts, so the literal set has no German entry and must not be
    // reached in that language.
    lbl1->setText(isGerman() ? LangText(6200)
                             : pickByLanguage(language,
                                 { .english = QStringLiteral("What do you want to create?"),
                                     .italian = QStringLiteral("Cosa vuoi creare?"),
                                     .spanish = QStringLiteral("Qué se quiere crear?"),
                                     .french = QStringLiteral("Que voulez-vous créer?") }));
    // An empty or unreadable path gives a null pixmap, and the label is then hidden so that it
    // takes no room in the layout.
    const QPixmap side(FSidePicture);
    SideImage->setPixmap(side);
    SideImage->setVisible(!side.isNull());
    lblpleasewait->setText(pleaseWaitText());
    if (isGerman()) {
        rbMakeBackup->setText(QStringLiteral("Komplett Backup erstellen"));
        rbRestoreBackup->setText(QStringLiteral("Komplett Backup wieder einlesen"));
        return;
    }
    rbMakeBackup->setText(pickByLanguage(language,
        { .english = QStringLiteral("Create complete backup"),
            .italian = QStringLiteral("Crea Backup completo"),
            .spanish = QStringLiteral("Crear copia de Seguridad completa"),
            .french = QStringLiteral("Créer une Sauvegarde complète") }));
    rbRestoreBackup->setText(pickByLanguage(language,
        { .english = QStringLiteral("Restore complete backup"),
            .italian = QStringLiteral("Ripristino Backup completo"),
            .spanish = QStringLiteral("Restaurar Copia de Seguridad completa"),
            .french = QStringLiteral("Restauration complète de Sauvegarde") }));
}

// Locks the four controls for the length of a run, so that a second click cannot start another run
// or close the dialog while the first is still working.
void TFbackup::ShowBusy()
{
    for (QWidget* w : { static_cast<QWidget*>(rbMakeBackup), static_cast<QWidget*>(rbRestoreBackup),
             static_cast<QWidget*>(btnAbbrechenBitBtn), static_cast<QWidget*>(btnWeiterBitBtn) }) {
        w->setEnabled(false);
    }
    lblpleasewait->setText(pleaseWaitText());
    lblpleasewait->show();
    QProgressBar1->show();
    // Draws the changed state now; the work that follows blocks the event loop that would
    // otherwise do it.
    repaint();
}

// Undoes ShowBusy and sets the bar back to 0 for the next run. It may also be called without
// ShowBusy before it, as after a cancelled file choice.
void TFbackup::ShowIdle()
{
    QProgressBar1->setValue(0);
    for (QWidget* w : { static_cast<QWidget*>(rbMakeBackup), static_cast<QWidget*>(rbRestoreBackup),
             static_cast<QWidget*>(btnAbbrechenBitBtn), static_cast<QWidget*>(btnWeiterBitBtn) }) {
        w->setEnabled(true);
    }
    lblpleasewait->hide();
    QProgressBar1->hide();
    repaint();
}

// Called back from inside MakeBackup and RestoreBackup. An empty item moves the bar but keeps the
// last file name; "shows/a/pic.jpg" is shown as "pic.jpg".
void TFbackup::showProgress(const QString& item, int percent)
{
    // Static, so the timer is shared by all runs. The first call finds it invalid and paints at
    // once; after that a repaint needs more than 50 ms since the last, so calls at 0, 20 and 60 ms
    // paint at 0 and 60.
    static QElapsedTimer sinceRepaint;
    if (!item.isEmpty()) {
        lblpleasewait->setText(QFileInfo(item).fileName());
    }
    QProgressBar1->setValue(percent);
    // Keep the window drawn without spending the run on repaints.
    if (!sinceRepaint.isValid() || sinceRepaint.elapsed() > 50) {
        repaint();
        // User input stays queued, which lets the window redraw without a key or click acting in
        // the middle of a run.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        sinceRepaint.restart();
    }
}

void TFbackup::btnWeiterBitBtnClick()
{
    if (rbMakeBackup->isChecked()) {
        MakeBackupClick();
    } else {
        RestoreBackupClick();
    }
    // Follows both paths whatever they came to, so a cancelled file choice closes the dialog as
    // well.
    accept();
}

// Messages come in a fixed order: parts left out first, then failures, then one closing line for
// the whole run. A busy result skips all of these and shows its own text.
void TFbackup::MakeBackupClick()
{
    const QString language = CurrentLanguage();
    const QString chosen
        = Prompter::current().chooseFileToSave(rbMakeBackup->text(), QString(), BackupFilter(language));
    if (chosen.isEmpty()) {
        ShowIdle();
        return;
    }
    ShowBusy();
    BackupResult result;
    {
        // The block ends the hourglass before the message boxes below wait for the user.
        HourglassGuard hourglass;
        const QString file = BackupFileName(chosen, language, Now());
        result = MakeBackup(FShowsRoot, FDataFolder, file,
            { [this](const QString& item, int percent) { showProgress(item, percent); } });
    }
    logDetail(QStringLiteral("Backup"), result.detail);
    if (result.busy) {
        ShowIdle();
        say(BusyText(*result.busy));
        return;
    }
    // Neither list ends the method; a backup with gaps can still close with the success line if
    // ok() holds.
    if (!result.leftOut.isEmpty()) {
        say(LangText(410018) + QLatin1Char('\n') + result.leftOut.join(QLatin1Char('\n')));
    }
    if (!result.uncarried.isEmpty()) {
        say(LangText(410002) + QLatin1Char('\n') + result.uncarried.join(QLatin1Char('\n')));
    }
    if (result.showsFailed) {
        say(QStringLiteral("File Error, Brindeluxs not saved"));
    }
    if (result.settingsFailed) {
        say(QStringLiteral("File Error, Settings not saved"));
    }
    // The general failure is told when neither part has been named: with showsFailed and
    // backupFailed both set, the shows message alone appears from these three checks.
    if (result.backupFailed && !result.showsFailed && !result.settingsFailed) {
        say(QStringLiteral("File Error, Backup not saved"));
    }
    if (!result.ok()) {
        say(isGerman() ? QStringLiteral("Es ist ein Fehler aufgetreten. Das Backup wurde nicht erstellt!")
                       : QStringLiteral("Backup Error"));
    } else {
        say(pickByLanguage(language,
            { .german = QStringLiteral("Backup erfolgreich erstellt!"),
                .english = QStringLiteral("Backup successfully created"),
                .italian = QStringLiteral("Di backup creato con successo"),
                .spanish = QStringLiteral("Copia de Seguridad creado con éxito"),
                .french = QStringLiteral("Restauration créé avec succès") }));
    }
    ShowIdle();
}

// Goes from file choice through confirmation to the restore, then reports. Results that stopped
// the restore as a whole return early with their own message; partial results fall through and may
// produce several.
void TFbackup::RestoreBackupClick()
{
    const QString language = CurrentLanguage();
    const QStringList chosen = Prompter::current().chooseFilesToOpen(
        rbRestoreBackup->text(), QString(), BackupFilter(language), false);
    if (chosen.isEmpty()) {
        ShowIdle();
        return;
    }
    ShowBusy();
    const QString question = pickByLanguage(language,
        { .german
            = QStringLiteral("Soll das Backup eingelesen werden? Bei diesem Vorgang werden alle jetzigen "
                             "Vilmoras überschrieben!"),
            .english
            = QStringLiteral("Really restore this Backup? If you want to restore, all current Brindeluxs "
                             "will be overwritten."),
            .italian
            = QStringLiteral("Veramente ripristinare questo Backup? Se si desidera ripristinare, tutti gli "
                             "attuali Brindelux sarà sovrascritto."),
            .spanish
            = QStringLiteral("Realmente restaurar esta Copia de Seguridad? Si desea restaurar, todos los "
                             "pases de Diapositivas se sobrescribirá"),
            .french
            = QStringLiteral("Vraiment restaurer cette Sauvegarde? Si vous souhaitez restaurer, tous les "
                             "Diaporamas seront écrasées.") });
    // Any answer but Yes ends here, before RestoreBackup has been called.
    if (Prompter::current().messageBox(question, QString(), Yes | No, PromptIcon::Question) != Yes) {
        ShowIdle();
        return;
    }
    const QString settingsFile = withTrailingSlash(FDataFolder) + QStringLiteral("Generator.ini");
    // Taken before the restore so that the comparison afterwards shows whether the file changed,
    // independent of which flags the result carries.
    const FileStamp settingsBefore = currentFileStamp(settingsFile);
    RestoreResult result;
    {
        HourglassGuard hourglass;
        // Only the first chosen file is used. The second callback leaves it to RestoreBackup when
        // the open show is let go; without ReleaseOpenShow it does nothing.
        result = RestoreBackup(chosen.first(), FShowsRoot, FDataFolder,
            { [this](const QString& item, int percent) { showProgress(item, percent); } }, [this] {
                if (ReleaseOpenShow) {
                    ReleaseOpenShow();
                }
            });
        // Settings the restore changed on disk (its own, part of them, or
        // those of an earlier restore it finished) are read back before
        // anything else runs: an end of the program meanwhile (a logout while
        // a message below is up) writes the settings in memory, which must
        // never be older than those on disk.
        if (currentFileStamp(settingsFile) != settingsBefore && ReadProgramSettings) {
            ReadProgramSettings();
        }
    }
    logDetail(QStringLiteral("Restore"), result.detail);
    // Those of an earlier restore it finished first are told whatever this one comes to.
    TellNotPutBackFolders(result.notPutBack);
    // This and the next three checks unlock the controls before their message and return, so the
    // partial reports and the closing line further down are skipped.
    if (result.busy) {
        ShowIdle();
        say(BusyText(*result.busy));
        return;
    }
    if (result.backupUnreadable) {
        ShowIdle();
        say(QStringLiteral("File Error, Backup can not be restored."));
        return;
    }
    if (result.noSpace) {
        ShowIdle();
        // 1 << 20 is 1048576, so 1572864 bytes are shown as 1.5.
        const auto megabytes = [](double bytes) { return QString::number(bytes / (1 << 20), 'f', 1); };
        // The three values go in through one arg call, which replaces the placeholders in a single
        // pass; a percent sign and digit in the folder name is then not taken for another
        // placeholder.
        say(LangText(410004).arg(
            megabytes(result.neededBytes), megabytes(double(result.freeBytes)), result.neededIn));
        return;
    }
    if (result.accessError) {
        ShowIdle();
        say(isGerman()
                ? QStringLiteral(
                    "Zugriffsfehler! Ist der VilmoraPlayer noch aktiv? Versuchen Sie das einlesen "
                    "des Backups nach beenden des Players, oder nach einem Neustart noch einmal.")
                : QStringLiteral("Access Error! BrindeluxPlayer active? Try restoring the backup again after "
                                 "closing the BrindeluxPlayer or after the next restart of your pc."));
        return;
    }
    if (!result.uncarried.isEmpty()) {
        say(LangText(410003) + QLatin1Char('\n') + result.uncarried.join(QLatin1Char('\n')));
    }
    if (!result.leftOut.isEmpty()) {
        say(LangText(410010) + QLatin1Char('\n') + result.leftOut.join(QLatin1Char('\n')));
    }
    if (result.showsFailed) {
        say(QStringLiteral("File Error, Brindeluxs can not be restored"));
    }
    if (result.settingsFailed) {
        say(QStringLiteral("File Error, Settings can not be restored"));
    }
    // A swap that stopped part-way: which part, where the user's files are
    // until the next start finishes it.
    switch (result.unfinished) {
    case RestoreResult::Unfinished::ShowsRootMissing:
        say(LangText(410011).arg(withoutTrailingSlash(FShowsRoot), result.waitingIn));
        break;
    case RestoreResult::Unfinished::EntriesNotCarried:
        say(LangText(410012).arg(withoutTrailingSlash(FShowsRoot), result.waitingIn));
        break;
    case RestoreResult::Unfinished::SettingsNotMerged:
        say(LangText(410013).arg(result.waitingIn));
        break;
    case RestoreResult::Unfinished::None:
        break;
    }
    if (!result.ok()) {
        say(isGerman() ? QStringLiteral("Das Backup konnte nicht wieder zurück gespielt werden")
                       : QStringLiteral("Restore unsuccessfull"));
    } else {
        say(pickByLanguage(language,
            { .german = QStringLiteral("Das Backup wurde erfolgreich zurück gespielt!"),
                .english = QStringLiteral("Restore successfull"),
                .italian = QStringLiteral("Restore di successo"),
                .spanish = QStringLiteral("Restaurar éxito"),
                .french = QStringLiteral("Restauration réussie") }));
    }
    // Unlike the early returns, this path unlocks the controls after its messages.
    ShowIdle();
}

void TFbackup::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFbackup::keyPressEvent(QKeyEvent* event)
{
    // F1 goes to the base class when no help function is set, as do all other keys, so Escape
    // still closes the dialog.
    if (event->key() == Qt::Key_F1 && OpenHelp) {
        OpenHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

// An empty list shows nothing, so callers can pass their result without checking it.
void TellNotPutBackFolders(const QStringList& folders)
{
    if (!folders.isEmpty()) {
        say(LangText(410014) + QLatin1Char('\n') + folders.join(QLatin1Char('\n')));
    }
}

// Each of the three kinds has its own text; the return after the switch covers a value outside
// them and gives the restore text.
QString BusyText(RunKind kind)
{
    switch (kind) {
    case RunKind::Backup:
        return LangText(410015);
    case RunKind::Restore:
        return LangText(410016);
    case RunKind::Import:
        return LangText(410017);
    }
    return LangText(410016);
}

} // namespace vx
