// Step 1's display time, transition and caption of the pictures: the grid's
// cells, the caption box, and the menus that set them for many pictures.

#include "composer/MainForm.h"

#include "common/ErrorLog.h"
#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "composer/EffectSelectForm.h"
#include "composer/GridDelegates.h"
#include "composer/TimeSelectForm.h"
#include "effects/TransitionNames.h"
#include "platform/ExifData.h"
#include "platform/JpegIO.h"
#include "platform/Prompter.h"
#include "show/PictureSettings.h"
#include "show/ShowPictures.h"

#include <QAbstractItemDelegate>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTransform>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vx {

namespace {

// Entries of the menus that have no numbered text of their own.
enum : int {
    // Negative values cannot collide with the numbered entries, such as 631, or with the 0 that an
    // action without data returns. The three effect entries must stay consecutive and descending,
    // because ChooseEffectPopupPopup computes an array index from them.
    kAllSecondsChosen = -1,
    kSelectedSecondsChosen = -2,
    kChosenEffectForAll = -3,
    kChosenEffectForSelected = -4,
    kChosenEffectForUnselected = -5,
};

// Anything other than Yes, including closing the box, counts as a refusal.
bool askSure()
{
    return Prompter::current().messageBox(LangText(2203), QString(), Yes | No, PromptIcon::Question) == Yes;
}

} // namespace

void ShowSelectFirstMessage()
{
    Prompter::current().showMessage(pickByLanguage(CurrentLanguage(),
        { .german = QStringLiteral("Wählen Sie zuerst ein oder mehrere Bilder aus"),
            .english = QStringLiteral("First select one or more Pictures"),
            .italian = QStringLiteral("Prima seleziona uno o più immagini"),
            .spanish = QStringLiteral("En primer lugar, seleccione una o más imágenes"),
            .french = QStringLiteral("Tout d abord sélectionner une ou plusieurs Images") }));
}

// The limit is put in for %1 after the language is picked, so each of the five texts has to
// contain the placeholder and none of them repeats the number.
QString TimeOutOfRangeText(const QString& languageId)
{
    return pickByLanguage(languageId,
        { .german = QStringLiteral("Bitte geben Sie eine Anzeigedauer von 1 bis %1 Sekunden ein."),
            .english = QStringLiteral("Please enter a display time from 1 to %1 seconds."),
            .italian = QStringLiteral("Inserire una durata di visualizzazione da 1 a %1 secondi."),
            .spanish = QStringLiteral("Introduzca un tiempo de visualización de 1 a %1 segundos."),
            .french = QStringLiteral("Veuillez saisir une durée d'affichage de 1 à %1 secondes.") })
        .arg(kMaxPictureSeconds);
}

// Has to run after setupPictureList, because it inserts its own entry into the Copypopup built
// there. It also creates TextEdit, which several handlers below use without a test.
void TMainForm::setupPictureSettings()
{
    // The effect column offers the transition names in the program language,
    // and an edit must match one of them exactly.
    const QStringList effects = IsGerman() ? EffectGridListGerman() : EffectGridList();
    // The cast gives null if the column has a different delegate, and the step is then skipped.
    // The delegate and the table get the same list, so what the editor offers is what the table
    // accepts.
    if (auto* combo = qobject_cast<ComboDelegate*>(InputGrid->itemDelegateForColumn(GEffect))) {
        combo->setItems(effects);
    }
    m_model.pictures().setEffectNames(effects);
    // A typed time the show cannot take keeps the old one, and the user learns why
    // (once the editor has closed).
    if (auto* times = qobject_cast<ComboDelegate*>(InputGrid->itemDelegateForColumn(GTime))) {
        times->refused = [this](const QString&) {
            QTimer::singleShot(
                0, this, [] { Prompter::current().showMessage(TimeOutOfRangeText(CurrentLanguage())); });
        };
    }

    // The caption box under the preview edits the current picture's caption.
    TextEdit = new QLineEdit(TextPanel);
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    TextEdit->setMaxLength(kMaxCaptionLength);
    TextPanel->layout()->addWidget(TextEdit);
    // textEdited fires only for the user's typing, not for setText. The handlers that load a
    // caption into the box therefore do not write it back or mark the show as modified.
    connect(TextEdit, &QLineEdit::textEdited, this, &TMainForm::TextEditChange);
    connect(InputGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            // When the list loses its current row the index is invalid and FCurrentRow keeps its
            // old value. Code that uses FCurrentRow must therefore compare it with the number of
            // pictures first.
            if (current.isValid()) {
                m_model.FCurrentRow = current.row();
                TextEdit->setText(m_model.pictures().row(current.row()).text);
            }
        });
    // A time typed into the grid changes the show's time. The commands that
    // change many rows update the show information once, when they are done
    // (it lists the show folder, so not once per cell).
    connect(&m_model.pictures(), &PictureTable::rowEdited, this, [this] { UpdateShowInfo(); });

    TimePopup->addSeparator();
    // Both entries start without text; TextPopupPopup labels them when TimePopup opens.
    TimePopup->addAction(QString())->setData(kAllSecondsChosen);
    TimePopup->addAction(QString())->setData(kSelectedSecondsChosen);
    connect(TimePopup, &QMenu::aboutToShow, this, &TMainForm::TextPopupPopup);
    connect(TimePopup, &QMenu::triggered, this,
        [this](QAction* entry) { TimeEntryClick(entry->data().toInt()); });
    connect(TextPopup, &QMenu::triggered, this,
        [this](QAction* entry) { TextEntryClick(entry->data().toInt()); });

    // The new entries go in front of what was the first one. As each is inserted before that same
    // action, they end up in the order of the loop. In an empty menu first is null, and
    // insertAction then appends.
    QAction* first = ChooseEffectPopup->actions().value(0);
    for (int entry : { kChosenEffectForAll, kChosenEffectForSelected, kChosenEffectForUnselected }) {
        auto* action = new QAction(ChooseEffectPopup);
        action->setData(entry);
        ChooseEffectPopup->insertAction(first, action);
    }
    connect(ChooseEffectPopup, &QMenu::aboutToShow, this, &TMainForm::ChooseEffectPopupPopup);
    connect(ChooseEffectPopup, &QMenu::triggered, this,
        [this](QAction* entry) { EffectEntryClick(entry->data().toInt()); });
    connect(
        UseEffectButton, &QPushButton::clicked, this, [this] { ChooseEffectPopup->popup(QCursor::pos()); });

    // The settings dialog of one picture: double-click, the grid's pop-up and the menu.
    connect(InputGrid, &QAbstractItemView::doubleClicked, this,
        [this](const QModelIndex& index) { OpenPictureSettings(index.row(), true); });
    connect(EinstellungenfraktuellesBild1, &QAction::triggered, this,
        [this] { EinstellungenfraktuellesBild1Click(false); });
    PopupPictureSettings = new QAction(Copypopup);
    PopupPictureSettings->setObjectName(QStringLiteral("PopupPictureSettings"));
    // The settings entry becomes number 0 and pushes the old first entry to number 1, so the
    // separator inserted before number 1 lands between the two.
    Copypopup->insertAction(Copypopup->actions().value(0), PopupPictureSettings);
    Copypopup->insertSeparator(Copypopup->actions().value(1));
    connect(PopupPictureSettings, &QAction::triggered, this,
        [this] { EinstellungenfraktuellesBild1Click(true); });
    connect(Copypopup, &QMenu::aboutToShow, this, [this] {
        PopupPictureSettings->setText(EinstellungenfraktuellesBild1->text());
        // m_popupRow was stored just before the menu was opened; -1 means the click hit no
        // picture, and the entry is greyed out.
        PopupPictureSettings->setEnabled(m_popupRow >= 0);
    });
}

void TMainForm::InputGridEnterClick()
{
    // The editor's Enter reaches the list before the editor has handed its
    // value over; the value goes into the show first, so that the dialog
    // shows it and its Apply does not put the old one back.
    // The open cell editor is the one shown child of the list's viewport.
    for (QWidget* editor : InputGrid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (editor->isVisible()) {
            // An open editor belongs to the current cell, so that cell's delegate is the one that
            // must commit. Its signal makes the view write the editor's value into the table
            // before the row is read below.
            QAbstractItemDelegate* delegate = InputGrid->itemDelegateForIndex(InputGrid->currentIndex());
            emit delegate->commitData(editor); // the editor closes on its own afterwards
            break;
        }
    }
    const QList<int> rows = SelectedRows(InputGrid);
    // With several rows selected the last one in the list is opened. Without a selection -1 is
    // passed, which OpenPictureSettings ignores.
    OpenPictureSettings(rows.isEmpty() ? -1 : rows.last(), false);
}

// The grid's pop-up refers to the row under the mouse, the main menu to the current row. Either
// may be outside the list; OpenPictureSettings checks that.
void TMainForm::EinstellungenfraktuellesBild1Click(bool fromPopup)
{
    OpenPictureSettings(fromPopup ? m_popupRow : m_model.FCurrentRow, true);
}

void TMainForm::clearCaptionBox()
{
    // The box exists only once setupPictureSettings has run. Clearing it does not emit textEdited,
    // so the caption stored for the picture remains.
    if (TextEdit) {
        TextEdit->clear();
    }
}

// Runs on each keystroke in the caption box and stores the whole text in the current row, so there
// is no separate step to confirm a caption.
void TMainForm::TextEditChange()
{
    const int row = m_model.FCurrentRow;
    if (row < 0 || row >= m_model.pictures().count()) {
        return;
    }
    m_model.pictures().setField(row, GText, TextEdit->text());
    m_model.markModified();
}

// Labels the two entries of TimePopup, not of TextPopup, that ask for a free number of seconds.
// They borrow the texts 666 and 670, in which each digit 1 is replaced by X.
void TMainForm::TextPopupPopup()
{
    for (QAction* entry : TimePopup->actions()) {
        const int data = entry->data().toInt();
        if (data == kAllSecondsChosen || data == kSelectedSecondsChosen) {
            QString caption = LangText(data == kAllSecondsChosen ? 666 : 670);
            entry->setText(caption.replace(QLatin1Char('1'), QLatin1Char('X')));
        }
    }
}

void TMainForm::ChooseEffectPopupPopup()
{
    const QString language = CurrentLanguage();
    // The order must match the constants: all, selected, unselected.
    const QString captions[] = {
        pickByLanguage(language,
            { .german = QStringLiteral("Gewählten Übergang für alle Bilder verwenden"),
                .english = QStringLiteral("Take Effect for all Pictures"),
                .italian = QStringLiteral("Ha effetto per tutte le Immagini"),
                .spanish = QStringLiteral("Tienen efecto para todas las Imágenes"),
                .french = QStringLiteral("Prendra effet pour tous les Images") }),
        pickByLanguage(language,
            { .german = QStringLiteral("Gewählten Übergang für selektierte Bilder verwenden"),
                .english = QStringLiteral("Take Effect for all selected Pictures"),
                .italian = QStringLiteral("Ha effetto per tutte le immagini selezionate"),
                .spanish = QStringLiteral("Tienen efecto para todas las imágenes seleccionadas"),
                .french = QStringLiteral("Prendra effet pour toutes les Images sélectionnées") }),
        pickByLanguage(language,
            { .german = QStringLiteral("Gewählten Übergang für nicht selektierte Bilder verwenden"),
                .english = QStringLiteral("Take Effect for all unselected Pictures"),
                .italian = QStringLiteral("In vigore per tutti i deselezionati Immagini"),
                .spanish = QStringLiteral("Tienen efecto para todos los no seleccionados Fotos"),
                .french = QStringLiteral("Prendra effet pour toutes les Images non sélectionnées") }),
    };
    for (QAction* entry : ChooseEffectPopup->actions()) {
        // Turns the entry's data into an index: -3 gives 0, -4 gives 1, -5 gives 2. Numbered
        // entries fall outside, for example 631 gives -634, and so does a separator, whose 0 gives
        // -3; they keep their text.
        const int index = kChosenEffectForAll - entry->data().toInt();
        if (index >= 0 && index < 3) {
            entry->setText(captions[index]);
        }
    }
}

// The two entries for a free time open a dialog, and accepting it is confirmation enough. Numbered
// entries carry fixed seconds and ask first. Both ways end in the same call with a list of rows
// and a number of seconds.
void TMainForm::TimeEntryClick(int entry)
{
    const bool empty = m_model.pictures().count() == 0;
    QList<int> rows;
    int seconds = 0;
    if (entry == kAllSecondsChosen || entry == kSelectedSecondsChosen) {
        TFTimeselect dialog(this);
        dialog.setWindowTitle(TimeButton->text());
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        seconds = dialog.FSeconds;
        // Excluding nothing makes OtherRows return all rows of the list.
        rows = entry == kAllSecondsChosen ? OtherRows(m_model.pictures(), {}) : SelectedRows(InputGrid);
    } else {
        const std::optional<TimeMenuEntry> preset = TimeMenuEntryOf(entry);
        // The question stands last, so it is not asked for an unknown entry or for an all-pictures
        // entry on an empty list.
        if (!preset || (!preset->selectedOnly && empty) || !askSure()) {
            return;
        }
        seconds = preset->seconds;
        rows = preset->selectedOnly ? SelectedRows(InputGrid) : OtherRows(m_model.pictures(), {});
    }
    SetPictureTimes(m_model, rows, seconds);
    UpdateShowInfo();
}

void TMainForm::TextEntryClick(int entry)
{
    if (m_model.pictures().count() == 0 || !askSure()) {
        return;
    }
    const QList<int> all = OtherRows(m_model.pictures(), {});
    switch (entry) {
    case 645:
        SetCaptionsFromFileNames(m_model, all);
        break;
    case 646:
        SetCaptionsFromFileNames(m_model, SelectedRows(InputGrid));
        break;
    case 647:
        DeleteCaptions(m_model, all);
        break;
    case 648:
        DeleteCaptions(m_model, SelectedRows(InputGrid));
        break;
    default:
        return;
    }
    // The commands above change the table but not the caption box. Without this refresh the box
    // would show the old caption, and the next keystroke would store it again, because
    // TextEditChange writes the whole text.
    const int row = m_model.FCurrentRow;
    if (row >= 0 && row < m_model.pictures().count()) {
        TextEdit->setText(m_model.pictures().row(row).text);
    }
}

// Works out a transition name and the rows it is for, then sets both in one call. A missing
// selection is reported before the question, so the user does not confirm something that cannot be
// done.
void TMainForm::EffectEntryClick(int entry)
{
    if (m_model.pictures().count() == 0) {
        return;
    }
    const QList<int> selected = SelectedRows(InputGrid);
    const bool german = IsGerman();
    const bool forSelected = entry == kChosenEffectForSelected || entry == 632;
    if (forSelected && selected.isEmpty()) {
        ShowSelectFirstMessage();
        return;
    }
    if (!askSure()) {
        return;
    }
    const QList<int> all = OtherRows(m_model.pictures(), {});
    QString name;
    QList<int> rows;
    switch (entry) {
    case kChosenEffectForAll:
    case kChosenEffectForSelected:
    case kChosenEffectForUnselected: {
        // ChosenStripEffect is an optional callback; without one, style 0 is looked up. The name
        // starts out empty and is used only if the lookup fills it.
        const int style = ChosenStripEffect ? ChosenStripEffect() : 0;
        EffectNameOfStyle(style, name);
        if (name.isEmpty()) {
            return; // no transition of the strip is chosen
        }
        // With rows 1 and 3 selected out of five, the three entries give 0 to 4, then 1 and 3,
        // then 0, 2 and 4.
        rows = entry == kChosenEffectForAll     ? all
            : entry == kChosenEffectForSelected ? selected
                                                : OtherRows(m_model.pictures(), selected);
        break;
    }
    case 631:
    case 632:
    case 633:
        // The name is stored in the program language because the effect column holds names from
        // that language's list.
        name = german ? QStringLiteral("Zufall") : QStringLiteral("Random");
        rows = entry == 631 ? all : entry == 632 ? selected : OtherRows(m_model.pictures(), selected);
        break;
    case 634:
        name = german ? QStringLiteral("deaktiviert") : QStringLiteral("deactivated");
        rows = all;
        break;
    default:
        return;
    }
    SetPictureEffects(m_model, rows, name);
}

// ---------------------------------------------------------------------------
// The per-picture settings dialog

int TMainForm::currentRow() const
{
    return m_model.FCurrentRow;
}

QString TMainForm::picturePath(int row) const
{
    // A row outside the list, -1 included, gives an empty path instead of reaching into the table.
    return row >= 0 && row < m_model.pictures().count() ? m_model.pictures().row(row).path : QString();
}

void TMainForm::showHelp()
{
    Hilfedatei1XClick();
}

// Fills the dialog from the row, runs it, and writes time, caption and effect back only if it was
// accepted. fromMouse is true for double-click and both menus, false for Enter. A row outside the
// list is ignored, so callers may pass -1.
void TMainForm::OpenPictureSettings(int row, bool fromMouse)
{
    if (row < 0 || row >= m_model.pictures().count()) {
        return;
    }
    // The opened row becomes the current one, which currentRow() reports and the caption box
    // edits. This holds even if the dialog is cancelled.
    m_model.FCurrentRow = row;
    // Created on first use and kept, so the fields set below replace what the previous picture
    // left in it.
    if (!FEffectSelect) {
        FEffectSelect = new TFEffectSelect(this, this);
    }
    TFEffectSelect& dialog = *FEffectSelect;
    const PictureRow picture = m_model.pictures().row(row);
    dialog.setEffectNames(IsGerman() ? EffectGridListGerman() : EffectGridList());
    dialog.setTimeText(TimeWithoutSec(picture.time));
    dialog.setCaption(picture.text);
    // The stored name is translated to match the list just given to the dialog, which is in the
    // program language.
    dialog.setEffectName(EffectNameInLanguage(picture.effect, IsGerman()));
    dialog.setFileName(picture.fileName);
    if (fromMouse) {
        dialog.PictureFile = picture.path;
    }
    // A quarter of the picture from 2 MB on, else half of it.
    QImage image;
    try {
        // The integer division drops the remainder: 2097151 bytes give 1 and count as small,
        // 2097152 give 2 and count as large.
        const bool large = QFileInfo(picture.path).size() / 1048576 > 1;
        image = decodeJpeg(picture.path, large ? JpegScale::Quarter : JpegScale::Half);
    } catch (const FileError&) {
        // An unreadable picture is only logged. image stays null, and the dialog still opens, so
        // the settings can be changed without a thumbnail.
        LogLoadFileException(fromMouse ? QStringLiteral("MainForm.InputGridDblClick")
                                       : QStringLiteral("MainForm.InputGridEnterClick"),
            picture.path);
    }
    dialog.setThumbnail(image);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    m_model.markModified();
    if (fromMouse) {
        TextEdit->setText(dialog.caption());
    }
    PictureTable& pictures = m_model.pictures();
    // The dialog works with the bare number, the table with the unit, so the suffix removed by
    // TimeWithoutSec above is put back: 5 becomes "5 sec".
    pictures.setField(row, GTime, dialog.timeText() + QStringLiteral(" sec"));
    pictures.setField(row, GText, dialog.caption());
    pictures.setField(row, GEffect, dialog.effectName());
    if (row == m_model.FCurrentRow) {
        TextEdit->setText(dialog.caption());
    }
    UpdateShowInfo();
}

} // namespace vx
