// The main window's print button: prints, a photo album or an e-mail of the
// open show's pictures through the print module.
#include "composer/MainForm.h"

#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "editor/BildModulForm.h"
#include "platform/Prompter.h"
#include "printing/PrintModulForm.h"
#include "show/ShowPictures.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace vx {

namespace {

// The entries of the print button's menu and the print module's kind each opens.
struct PrintEntry {
    // Handed unchanged to ShowPrintModule; kind 2, the e-mail, gets further steps in
    // ShowPrintModuleForShow.
    int kind;
    LanguageLiterals caption;
};

const PrintEntry kAlbumEntry { 1,
    { .german = QStringLiteral("Album drucken"),
        .english = QStringLiteral("Print Album"),
        .italian = QStringLiteral("Stampa Album"),
        .spanish = QStringLiteral("Imprimir Álbum"),
        .french = QStringLiteral("Imprimer Album") } };
const PrintEntry kPicturesEntry { 0,
    { .german = QStringLiteral("Bilder drucken"),
        .english = QStringLiteral("Print Images"),
        .italian = QStringLiteral("Stampa Immagini"),
        .spanish = QStringLiteral("Imprimir Imágenes"),
        .french = QStringLiteral("Imprimer des Images") } };
const PrintEntry kMailEntry { 2,
    { .german = QStringLiteral("E-Mail erstellen"),
        .english = QStringLiteral("Create E-Mail"),
        .italian = QStringLiteral("Creare E-Mail"),
        .spanish = QStringLiteral("Crear E-Mail"),
        .french = QStringLiteral("Créer un E-Mail") } };

} // namespace

// Builds the popup in the order album, pictures, e-mail, which is independent of the kind numbers
// 1, 0 and 2. The German captions set here are replaced by PrintPopupPopup whenever the menu
// opens.
void TMainForm::setupPrintMenu()
{
    PrintPopup = new QMenu(this);
    PrintPopup->setObjectName(QStringLiteral("PrintPopup"));
    const auto entry = [this](const char* name, const PrintEntry& e) {
        QAction* action = PrintPopup->addAction(e.caption.german);
        action->setObjectName(QString::fromLatin1(name));
        // Copied into a local so that the lambda keeps the number itself and not the reference
        // parameter, which ends with this call.
        const int kind = e.kind;
        connect(action, &QAction::triggered, this, [this, kind] {
            // Checked here as well, so a triggered action does not depend on the check made by the
            // print button.
            if (m_model.pictures().count() == 0) {
                return;
            }
            HideBalloonHint();
            ShowPrintModuleForShow(kind);
        });
        return action;
    };
    Albumdrucken1 = entry("Albumdrucken1", kAlbumEntry);
    BilderAlbumdrucken1 = entry("BilderAlbumdrucken1", kPicturesEntry);
    Emailerstellen1 = entry("Emailerstellen1", kMailEntry);
    connect(PrintPopup, &QMenu::aboutToShow, this, &TMainForm::PrintPopupPopup);
    connect(PrintBitBtn, &QPushButton::clicked, this, &TMainForm::PrintBitBtnClick);
    connect(Druckstudio1, &QAction::triggered, this, &TMainForm::Druckstudio1Click);
}

void TMainForm::PrintBitBtnClick()
{
    if (m_model.pictures().count() == 0) {
        return;
    }
    // In this mode the button skips the menu and opens the pictures in the stand-alone editor.
    if (FKestrovianMode) {
        PrintStudio();
        return;
    }
    PrintPopup->popup(QCursor::pos());
}

// Unlike the print button, which does nothing for an empty show, this tells the user why nothing
// opens. With pictures it goes to PrintStudio in either mode.
void TMainForm::Druckstudio1Click()
{
    if (m_model.pictures().count() == 0) {
        Prompter::current().showMessage(pickByLanguage(CurrentLanguage(),
            { .german = QStringLiteral(
                  "Kein Kestrovian geöffnet, bitte öffnen oder erstellen Sie zuerst ein neues Kestrovian!"),
                .english = QStringLiteral("No pellucidor opened, please open or create a new pellucidor."),
                .italian = QStringLiteral(
                    "Nessun archivio fotografico aperto, aprire o creare un nuovo archivio fotografico."),
                .spanish = QStringLiteral(
                    "No hay archivo fotográfico abierto, por favor, abra o cree un archivo de fotos nuevas."),
                .french
                = QStringLiteral("Aucune archive photo est ouverte, s il vous plaît ouvrir ou créer une "
                                 "archive nouvelle photo.") }));
        return;
    }
    PrintStudio();
}

void TMainForm::PrintStudio()
{
    QStringList paths;
    const PictureTable& pictures = m_model.pictures();
    for (int row = 0; row < pictures.count(); ++row) {
        paths.append(pictures.row(row).path);
    }
    HideBalloonHint();
    // Must come before the next line, since the editor window may not exist until this call has
    // created it. It does not wait for the window to close, so the files are handed over at once.
    StartStandAloneEditor();
    FStandAloneEditor->OpenPictureFiles(paths);
}

void TMainForm::PrintPopupPopup()
{
    // A caption being typed belongs to the printed pictures.
    for (QWidget* editor : InputGrid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (editor->isVisible()) {
            emit InputGrid->itemDelegateForIndex(InputGrid->currentIndex())->commitData(editor);
            break;
        }
    }
    const QString language = CurrentLanguage();
    for (const auto& [action, e] :
        { std::pair { Albumdrucken1, &kAlbumEntry }, std::pair { BilderAlbumdrucken1, &kPicturesEntry },
            std::pair { Emailerstellen1, &kMailEntry } }) {
        const QString caption = pickByLanguage(language, e->caption);
        // A language without a caption falls back to German, so no entry appears blank.
        action->setText(caption.isEmpty() ? e->caption.german : caption);
    }
}

QStringList TMainForm::PrintPictureList() const
{
    QStringList lines;
    const PictureTable& pictures = m_model.pictures();
    for (int row = 0; row < pictures.count(); ++row) {
        const QString path = pictures.row(row).path;
        // One line per picture, in show order, with three parts split by '|': thumbnail name, file
        // name without folder, caption. A picture /p/a.jpg with the caption Sea ends in
        // "a.jpg|Sea".
        lines.append(ShowThumbnailName(path) + QLatin1Char('|') + QFileInfo(path).fileName()
            + QLatin1Char('|') + pictures.row(row).text);
    }
    return lines;
}

// The module lives only for this call, so the picture list and ExecModal must be set before
// ShowPrintModule, and the mail must be sent before returning.
void TMainForm::ShowPrintModuleForShow(int Kind)
{
    TPrintModulForm module(FAppDataFolder, this);
    module.FPictureList = PrintPictureList();
    module.ExecModal = [this](QDialog* dialog) { return ExecModal(dialog); };
    // The slash is added for the module: /shows/Trip is passed as /shows/Trip/. The two colours
    // are the same gradient that editorRequest gives the editor.
    module.ShowPrintModule(Kind, false, m_model.FShowFolder + QLatin1Char('/'), FProductName, true,
        QColor(222, 230, 247), QColor(142, 172, 229), LanguageNumber());
    // A mail goes out only for the e-mail kind and only if the module reports one as prepared;
    // closing it without that sends nothing. The mail is filled before it is sent.
    if (Kind == 2 && module.FMailPrepared) {
        module.FillMailComponent(true);
        module.SendMail();
    }
}

} // namespace vx
