#include "printing/PrintModulForm.h"

#include "common/AtomicFile.h"
#include "common/Colors.h"
#include "common/Convert.h"
#include "common/FileError.h"
#include "common/Folders.h"
#include "common/IniFile.h"
#include "common/SysTools.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureWriter.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"
#include "printing/PrintLayouts.h"
#include "printing/PrintPicture.h"
#include "printing/PrintTexts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <memory>

namespace vx {

namespace {

const QString kSettings = QStringLiteral("SETTINGS");
const QString kPrintSettingsFile = QStringLiteral("printmodul.ini");
const QString kAlbumSettingsFile = QStringLiteral("photoalbum.ini");
const QString kAlbumTextsFile = QStringLiteral("photoalbum-texts.ini");
const QString kDefaultFont = QStringLiteral("Arial Black");
constexpr int kOriginalSize = 999999;
constexpr int kMostTextLength = 90;

enum Column { GThumb = 0, NxCheckBoxColumn1 = 1, NxTextColumn3 = 2, GText = 3, NxTextColumn4 = 4 };

LanguageLiterals lit(
    const char* german, const char* english, const char* spanish, const char* italian, const char* french)
{
    return { .german = QString::fromUtf8(german),
        .english = QString::fromUtf8(english),
        .italian = QString::fromUtf8(italian),
        .spanish = QString::fromUtf8(spanish),
        .french = QString::fromUtf8(french) };
}

// The dialog's numbered texts.
const std::map<int, LanguageLiterals>& numberedTexts()
{
    static const std::map<int, LanguageLiterals> texts {
        { 0, lit("Drucken", "Print", "Imprimir", "Stampa", "Imprimer") },
        { 1,
            lit("Vorschau / Drucken", "Preview / Print", "Vista preliminar / Imprimir", "Anteprima / Stampa",
                "Aperçu / Imprimer") },
        { 2,
            lit("Fotoalbum drucken", "Print Photo Album", "Imprimir álbum de fotos", "Stampa Foto Album",
                "Imprimer Photo Album") },
        { 4,
            lit("Bilder per E-Mail versenden", "Send pictures by E-Mail", "Enviar fotos por E-Mail",
                "Inviare immagini via E-Mail", "Envoyer des photos par E-Mail") },
        { 5, lit("E-Mail versenden", "Send E-Mail", "Enviar E-mail", "Invia E-mail", "Envoyer un E-mail") },
        { 6, lit("Text:", "Text:", "Texto:", "Testo:", "Texte:") },
        { 7,
            lit("Bitte markieren Sie zuerst Bilder!", "Please select pictures first!",
                "Seleccione las imágenes primero!", "Selezionare le immagini prima!",
                "Sélectionnez les photos en premier!") },
        { 9,
            lit("Bitte geben Sie eine gültige E-Mail Adresse für den Empfänger ein!",
                "Please enter a valid e-mail address of recipient!",
                "Introduzca una dirección de correo electrónico válida del destinatario!",
                "Inserire un valido indirizzo e-mail del destinatario!",
                "Entrez une adresse e-mail du destinataire!") },
        { 10, lit("Bilder vom ", "Pictures of ", "Fotos de ", "Immagini di ", "Photos de ") },
        { 11,
            lit("Größe der E-Mail: ", "E-Mail Size: ", "Tamaño de correo electrónico: ",
                "Dimensioni e-mail: ", "Taille de l'e-mail : ") },
        { 12, lit(" MB", " MB", " MB", " MB", " Mo") },
        { 13,
            lit("Die E-Mail könnte eventuell zu groß sein für den Empfänger!",
                "The email could be oversized for the recipient!",
                "El correo electrónico podría ser sobredimensionadas para el destinatario!",
                "L'email potrebbe essere sovradimensionato per il destinatario!",
                "L'email pourrait être surdimensionné pour le destinataire!") },
        { 15,
            lit("Keine gültige Zahl! Bitte geben Sie eine Bildbreite größer als null ein.",
                "Invalid Number! Please insert a width greater than zero.",
                "Número no válido! Inserte un ancho mayor que cero.",
                "Numero non valido! Inserire una larghezza maggiore di zero.",
                "Nombre incorrect! Insérez une largeur supérieure à zéro.") },
        { 16,
            lit("Klicken Sie auf ein Bild und anschließend in das Feld unter dem Wort \"Text\". Hier können "
                "Sie "
                "Text zum jeweiligen Bild eingeben!",
                "Click on an image and after that into the Field under the word \"Text\". You can insert "
                "Text "
                "for each picture there.",
                "Haga clic en una imagen y después en el campo bajo la palabra \"Texto\". Puede insertar "
                "texto "
                "para cada imagen allí.",
                "Fare clic su una immagine e poi nel campo sotto la parola \"Testo\". È possibile inserire "
                "testo per ogni foto.",
                "Cliquez sur une image et ensuite dans le champ sous le mot \"Texte\". Vous pouvez insérer "
                "du "
                "texte pour chaque photo.") },
        { 17,
            lit("Bitte zuerst ein Bild zum Verschieben auswählen!",
                "Please select first the picture you want to move!",
                "Seleccione en primer lugar, la imagen que desea mover!",
                "Selezionare la prima immagine che si desidera spostare!",
                "Sélectionnez d'abord l'image que vous souhaitez déplacer!") },
        { 18,
            lit("Fehler beim Senden der E-Mail", "Error sending mail", "Error al enviar correo",
                "Errore durante l'invio di posta", "Erreur lors de l'envoi de courrier") },
        { 19,
            lit("Die Bilder für die E-Mail konnten nicht vorbereitet werden:",
                "The pictures for the e-mail could not be prepared:",
                "No se pudieron preparar las imágenes para el correo:",
                "Impossibile preparare le immagini per l'e-mail:",
                "Les photos pour l'e-mail n'ont pas pu être préparées :") },
        { 20,
            lit("Die Einstellungen konnten nicht gespeichert werden:", "The settings could not be saved:",
                "No se pudieron guardar los ajustes:", "Impossibile salvare le impostazioni:",
                "Les réglages n'ont pas pu être enregistrés :") },
    };
    return texts;
}

// Captions of the controls; an empty cell keeps the German caption.
struct Caption {
    const char* name;
    LanguageLiterals texts;
};

const std::vector<Caption>& captions()
{
    static const std::vector<Caption> table {
        { "BitBtn1",
            lit("Alle markieren", "Select all", "Seleccionar todos", "Selezionare tutti",
                "Sélectionner tous") },
        { "BitBtn2",
            lit("Alle unmarkieren", "Unselect all", "Deseleccionar todos", "Deseleziona tutti",
                "Désélectionner tout") },
        { "UpGalleryBitBtn",
            lit("Bild nach oben verschieben", "Move Picture Up", "Mover la imagen arriba",
                "Sposta su Immagine", "Déplacez l'image vers le haut") },
        { "DownGalleryBitBtn",
            lit("Bild nach unten verschieben", "Move Picture down", "Mover imagen abajo",
                "Sposta giù Immagine", "Déplacez l'image vers le bas") },
        { "AbortBitBtn", lit("Schließen", "Close", "Cerrar", "Chiudere", "Fermer") },
        { "GroupBox2",
            lit("Druckmodus", "Print Mode", "Modo de impresión", "La modalità di stampa",
                "Mode d'impression") },
        { "AlleRadioButton",
            lit("Alle Bilder", "All Pictures", "Todas las Fotos", "Tutte le Immagini", "Toutes les photos") },
        { "RadioButton4", lit("Fotocards", "", "", "", "") },
        { "ThumbRadioButton",
            lit("Übersicht (Thumbnails)", "Overview (Thumbnails)", "Sinopsis (miniaturas)",
                "Panoramica (miniature)", "Vue d'ensemble (vignettes)") },
        { "FormatAnpassungGroupBox",
            lit("Bildformat", "Picture Size", "Tamaño de la imagen", "Dimensioni immagine",
                "Taille de l'image") },
        { "RadioButton9_13", lit("Format 9 x 13", "", "Formato  9 x 13", "Formato  9 x 13", "") },
        { "RadioButton11", lit("Format 9 x 13", "", "Formato  9 x 13", "Formato  9 x 13", "") },
        { "RadioButton10_15", lit("Format 10 x 15", "", "Formato  10 x 15", "Formato  10 x 15", "") },
        { "RadioButton12", lit("Format 10 x 15", "", "Formato  10 x 15", "Formato  10 x 15", "") },
        { "RadioButton13_18", lit("Format 13 x 18", "", "Formato  13 x 18", "Formato  13 x 18", "") },
        { "RadioButton13", lit("Format 13 x 18", "", "Formato  13 x 18", "Formato  13 x 18", "") },
        { "DINA4RadioButton", lit("DIN A4", "", "", "", "") },
        { "DINA5RadioButton", lit("DIN A5", "", "", "", "") },
        { "RadioButton_Frei",
            lit("Andere Größe", "Different Size", "Diferentes tamaños", "Diverse dimensioni",
                "Taille différente") },
        { "Label1",
            lit("Geben Sie die gewünschte Bildbreite in cm ein. Die Bildhöhe hierzu ergibt sich automatisch.",
                "Insert the Width (cm). Height is proportional.",
                "Inserte el Ancho (cm). Altura es proporcional.",
                "Inserire il Larghezza (cm). Altezza è proporzionale.",
                "Insérez le Largeur (cm). Hauteur est proportionnelle.") },
        { "TextGroupBox", lit("Texte", "Texts", "Textos", "Testi", "Textes") },
        { "TextPhotoalbumGroupBox", lit("Texte", "Texts", "Textos", "Testi", "Textes") },
        { "DateiNameCheckBox",
            lit("Dateinamen drucken", "Print Filename", "Imprimir nombre de archivo",
                "Nome del file di stampa", "Nom du fichier d'impression") },
        { "TextCheckBox",
            lit("Text drucken", "Print Text", "Imprimir Texto", "Stampa Testo", "Imprimer le texte") },
        { "TextPhotoAlbumCheckBox",
            lit("Text drucken", "Print Text", "Imprimir Texto", "Stampa Testo", "Imprimer le texte") },
        { "TextBitBtn",
            lit("Texte eingeben", "Insert Texts", "Insertar Textos", "Inserisci Testi", "Insérer Textes") },
        { "TextPhotoalbumBitBtn",
            lit("Texte eingeben", "Insert Texts", "Insertar Textos", "Inserisci Testi", "Insérer Textes") },
        { "FusszeileCheckBox",
            lit("Fusszeile drucken", "Print Footer", "Pie de página Imprimir", "Piè di pagina Stampa",
                "Pied de page Imprimer") },
        { "FusszeilePhotoalbumCheckBox",
            lit("Fusszeile drucken", "Print Footer", "Pie de página Imprimir", "Piè di pagina Stampa",
                "Pied de page Imprimer") },
        { "CenterGroupBox", lit("Ausrichtung", "Alignment", "Alineación", "Allineamento", "Alignement") },
        { "CenterCheckBox",
            lit("Bilder zentrieren", "Center Images", "Centrar Imágenes", "Centro Immagini",
                "Centrer Images") },
        { "FotoCardGroupBox", lit("Fotocards", "", "", "", "") },
        { "TitelGroupBox",
            lit("Titel des Fotoalbums", "Title of Photo Album", "Título de álbum de fotos",
                "Titolo della foto album", "Titre de l'album photo") },
        { "Label2",
            lit("Schriftgröße", "Fontsize", "Tamaño de Fuente", "Dimensione carattere",
                "La taille des Caractères") },
        { "Label3",
            lit("Schriftgröße", "Fontsize", "Tamaño de Fuente", "Dimensione carattere",
                "La taille des Caractères") },
        { "BitBtn3",
            lit("Schriftfarbe", "Font Color", "Color Fuente", "Colore del Carattere", "Couleur d'écrit") },
        { "BitBtn4",
            lit("Schriftfarbe", "Font Color", "Color Fuente", "Colore del Carattere", "Couleur d'écrit") },
        { "SchattenGroupBox",
            lit("Schatten und Rahmen", "Shadow and Border", "Sombra y de Fronteras", "Ombra e di confine",
                "L'ombre et des frontières") },
        { "ShadowCheckBox",
            lit("Schatten und Rahmen", "Shadow and Border", "Sombra y de Fronteras", "Ombra e di confine",
                "L'ombre et des frontières") },
        { "GroupBox3",
            lit("Hintergrundbild", "Background Image", "Imagen de fondo", "Immagine di sfondo",
                "Photo en fond d'écran") },
        { "GroupBox1",
            lit("Empfänger E-Mail Adresse", "Email Recipient", "Email destinatario", "Email Destinatario",
                "Courrier électronique du bénéficiaire") },
        { "PicSizeGroupBox",
            lit("Größe der Bilder", "Size of Pictures", "Tamaño de imágenes", "Dimensioni di immagini",
                "Taille des photos") },
        { "BigRadioButton",
            lit("Große Bilder", "Big Pictures", "Grandes Fotos", "Grandi Immagini", "Grandes photos") },
        { "MiddleRadioButton",
            lit("Mittlere Bilder", "Middle Pictures", "Medio de imágenes", "Medio Immagini",
                "Moyen photos") },
        { "SmallRadioButton",
            lit("Kleine Bilder", "Small Pictures", "Imágenes pequeñas", "Immagini piccole",
                "Petites photos") },
        { "OriginalRadioButton",
            lit("Originalgröße", "Original Size", "Tamaño original", "Dimensioni originali",
                "Taille d'origine") },
        { "BitBtn5", lit("Auswählen", "Choose", "Elegir", "Scegliere", "Choisir") },
        { "BitBtn6", lit("Entfernen", "Remove", "Quitar", "Rimuovere", "Retirer") },
    };
    return table;
}

// "RRGGBB" as stored, or black when the stored text is no colour.
QString validHexColour(const QString& text)
{
    try {
        HexToColor(text);
        return text;
    } catch (const std::exception&) {
        return QStringLiteral("000000");
    }
}

QColor hexToQColor(const QString& hex)
{
    return colorRefToQColor(HexToColor(validHexColour(hex)));
}

} // namespace

namespace AlbumTexts {

QString escape(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        if (c == QLatin1Char('\\')) {
            out += QLatin1String("\\\\");
        } else if (c == QLatin1Char('|')) {
            out += QLatin1String("\\!");
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
        } else if (c == QLatin1Char('\r')) {
            out += QLatin1String("\\r");
        } else {
            out += c;
        }
    }
    return out;
}

QString unescape(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c != QLatin1Char('\\') || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const QChar next = field[++i];
        if (next == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
        } else if (next == QLatin1Char('!')) {
            out += QLatin1Char('|');
        } else if (next == QLatin1Char('n')) {
            out += QLatin1Char('\n');
        } else if (next == QLatin1Char('r')) {
            out += QLatin1Char('\r');
        } else {
            out += c;
            out += next;
        }
    }
    return out;
}

bool find(const QStringList& lines, const QString& key, QString* text)
{
    bool found = false;
    for (const QString& line : lines) {
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        if (bar < 0 || unescape(line.left(bar).trimmed()) != key) {
            continue;
        }
        *text = unescape(line.mid(bar + 1));
        found = true;
    }
    return found;
}

QStringList store(QStringList lines, const QString& key, const QString& text)
{
    const QString line = escape(key) + QLatin1Char('|') + escape(text);
    bool replaced = false;
    for (QString& existing : lines) {
        const qsizetype bar = existing.indexOf(QLatin1Char('|'));
        if (bar >= 0 && unescape(existing.left(bar).trimmed()) == key) {
            existing = line;
            replaced = true;
        }
    }
    if (!replaced) {
        lines.append(line);
    }
    return lines;
}

} // namespace AlbumTexts

QSize mailPictureSize(QSize picture, int longSide)
{
    if (picture.isEmpty()) {
        return {};
    }
    const double q = double(picture.width()) / double(picture.height());
    if (q >= 1) {
        return { longSide, std::max(1, int(std::nearbyint(longSide / q))) };
    }
    return { std::max(1, int(std::nearbyint(q * longSide))), longSide };
}

TPrintModulForm::TPrintModulForm(const QString& dataFolder, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintModulForm"));
    FProgramFolder = dataFolder.endsWith(QLatin1Char('/')) ? dataFolder : dataFolder + QLatin1Char('/');
    m_languageId = QStringLiteral("GERMAN");
    createControls();
    // Creation: the 9 x 13 list of all pictures, middle-sized mail pictures.
    SizeGroupBox->hide();
    FPrintMode = 0;
    FPictureSize = 495;
    RadioButton9_13->setChecked(true);
    showOptionGroups(QStringLiteral("LISTE"));
    AlleRadioButton->setChecked(true);
    AlleRadioButtonClick();
    MiddleRadioButton->setChecked(true);
    setMailSize(MiddleRadioButton);
    applyTexts();
}

TPrintModulForm::~TPrintModulForm() = default;

QString TPrintModulForm::text(int id) const
{
    const auto found = numberedTexts().find(id);
    return found == numberedTexts().end() ? QString() : textForLanguage(FLanguageIndex, found->second);
}

QString TPrintModulForm::sendMailFolder() const
{
    return Folders::instance().workDir() + QStringLiteral("sendmails/");
}

QString TPrintModulForm::dateText() const
{
    return QLocale().toString(FToday.isValid() ? FToday : QDate::currentDate(), QLocale::ShortFormat);
}

void TPrintModulForm::createControls()
{
    resize(980, 701);
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    auto* outer = new QVBoxLayout(this);
    HeadlineLabel = named(new QLabel(this), "HeadlineLabel");
    QFont bold = HeadlineLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.6);
    HeadlineLabel->setFont(bold);
    outer->addWidget(HeadlineLabel);

    auto* middle = new QHBoxLayout;
    outer->addLayout(middle, 1);
    auto* left = new QVBoxLayout;
    middle->addLayout(left);

    // Print panel.
    PrintPanel = named(new QWidget(this), "PrintPanel");
    PrintPanel->setAutoFillBackground(true);
    auto* printLayout = new QVBoxLayout(PrintPanel);
    GroupBox2 = named(new QGroupBox(PrintPanel), "GroupBox2");
    auto* modeLayout = new QVBoxLayout(GroupBox2);
    AlleRadioButton = named(new QRadioButton(GroupBox2), "AlleRadioButton");
    RadioButton4 = named(new QRadioButton(GroupBox2), "RadioButton4");
    ThumbRadioButton = named(new QRadioButton(GroupBox2), "ThumbRadioButton");
    for (QRadioButton* b : { AlleRadioButton, RadioButton4, ThumbRadioButton }) {
        modeLayout->addWidget(b);
    }
    printLayout->addWidget(GroupBox2);

    FormatAnpassungGroupBox = named(new QGroupBox(PrintPanel), "FormatAnpassungGroupBox");
    auto* formatLayout = new QGridLayout(FormatAnpassungGroupBox);
    RadioButton9_13 = named(new QRadioButton(FormatAnpassungGroupBox), "RadioButton9_13");
    RadioButton10_15 = named(new QRadioButton(FormatAnpassungGroupBox), "RadioButton10_15");
    RadioButton13_18 = named(new QRadioButton(FormatAnpassungGroupBox), "RadioButton13_18");
    DINA4RadioButton = named(new QRadioButton(FormatAnpassungGroupBox), "DINA4RadioButton");
    DINA5RadioButton = named(new QRadioButton(FormatAnpassungGroupBox), "DINA5RadioButton");
    RadioButton_Frei = named(new QRadioButton(FormatAnpassungGroupBox), "RadioButton_Frei");
    formatLayout->addWidget(RadioButton9_13, 0, 0);
    formatLayout->addWidget(RadioButton10_15, 1, 0);
    formatLayout->addWidget(RadioButton13_18, 2, 0);
    formatLayout->addWidget(DINA4RadioButton, 0, 1);
    formatLayout->addWidget(DINA5RadioButton, 1, 1);
    formatLayout->addWidget(RadioButton_Frei, 2, 1);
    printLayout->addWidget(FormatAnpassungGroupBox);

    FotoCardGroupBox = named(new QGroupBox(PrintPanel), "FotoCardGroupBox");
    auto* cardLayout = new QVBoxLayout(FotoCardGroupBox);
    RadioButton11 = named(new QRadioButton(FotoCardGroupBox), "RadioButton11");
    RadioButton12 = named(new QRadioButton(FotoCardGroupBox), "RadioButton12");
    RadioButton13 = named(new QRadioButton(FotoCardGroupBox), "RadioButton13");
    for (QRadioButton* b : { RadioButton11, RadioButton12, RadioButton13 }) {
        cardLayout->addWidget(b);
    }
    RadioButton11->setChecked(true);
    printLayout->addWidget(FotoCardGroupBox);

    SizeGroupBox = named(new QGroupBox(PrintPanel), "SizeGroupBox");
    auto* sizeLayout = new QVBoxLayout(SizeGroupBox);
    Label1 = named(new QLabel(SizeGroupBox), "Label1");
    Label1->setWordWrap(true);
    Edit1 = named(new QLineEdit(SizeGroupBox), "Edit1");
    sizeLayout->addWidget(Label1);
    sizeLayout->addWidget(Edit1);
    printLayout->addWidget(SizeGroupBox);

    TextGroupBox = named(new QGroupBox(PrintPanel), "TextGroupBox");
    auto* textLayout = new QVBoxLayout(TextGroupBox);
    DateiNameCheckBox = named(new QCheckBox(TextGroupBox), "DateiNameCheckBox");
    FusszeileCheckBox = named(new QCheckBox(TextGroupBox), "FusszeileCheckBox");
    TextCheckBox = named(new QCheckBox(TextGroupBox), "TextCheckBox");
    TextBitBtn = named(new QPushButton(TextGroupBox), "TextBitBtn");
    for (QWidget* w :
        std::initializer_list<QWidget*> { DateiNameCheckBox, FusszeileCheckBox, TextCheckBox, TextBitBtn }) {
        textLayout->addWidget(w);
    }
    printLayout->addWidget(TextGroupBox);
    CenterGroupBox = named(new QGroupBox(PrintPanel), "CenterGroupBox");
    auto* centerLayout = new QVBoxLayout(CenterGroupBox);
    CenterCheckBox = named(new QCheckBox(CenterGroupBox), "CenterCheckBox");
    centerLayout->addWidget(CenterCheckBox);
    printLayout->addWidget(CenterGroupBox);
    printLayout->addStretch(1);
    left->addWidget(PrintPanel, 1);

    // Photo album panel.
    PhotoalbumPanel = named(new QWidget(this), "PhotoalbumPanel");
    PhotoalbumPanel->setAutoFillBackground(true);
    auto* albumLayout = new QVBoxLayout(PhotoalbumPanel);
    auto fontRow = [&](QGroupBox* box, QFontComboBox*& combo, QLabel*& label, QSlider*& bar, QLineEdit*& edit,
                       QPushButton*& colour, QLabel*& panel, const char* comboName, const char* labelName,
                       const char* barName, const char* editName, const char* colourName,
                       const char* panelName, int most, QGridLayout* grid, int row) {
        combo = named(new QFontComboBox(box), comboName);
        label = named(new QLabel(box), labelName);
        bar = named(new QSlider(Qt::Horizontal, box), barName);
        bar->setRange(6, most);
        edit = named(new QLineEdit(box), editName);
        edit->setMaximumWidth(40);
        colour = named(new QPushButton(box), colourName);
        panel = named(new QLabel(box), panelName);
        panel->setAutoFillBackground(true);
        panel->setMinimumWidth(150);
        grid->addWidget(combo, row, 0, 1, 3);
        grid->addWidget(label, row + 1, 0);
        grid->addWidget(bar, row + 1, 1);
        grid->addWidget(edit, row + 1, 2);
        grid->addWidget(colour, row + 2, 0);
        grid->addWidget(panel, row + 2, 1, 1, 2);
    };
    TitelGroupBox = named(new QGroupBox(PhotoalbumPanel), "TitelGroupBox");
    auto* titleGrid = new QGridLayout(TitelGroupBox);
    TitleEdit = named(new QLineEdit(TitelGroupBox), "TitleEdit");
    TitleEdit->setMaxLength(70);
    titleGrid->addWidget(TitleEdit, 0, 0, 1, 3);
    fontRow(TitelGroupBox, NxFontComboBox2, Label2, FontSizeTrackBar2, Edit2, BitBtn3, ColorPanel2,
        "NxFontComboBox2", "Label2", "FontSizeTrackBar2", "Edit2", "BitBtn3", "ColorPanel2", 72, titleGrid,
        1);
    albumLayout->addWidget(TitelGroupBox);
    TextPhotoalbumGroupBox = named(new QGroupBox(PhotoalbumPanel), "TextPhotoalbumGroupBox");
    auto* albumTextGrid = new QGridLayout(TextPhotoalbumGroupBox);
    FusszeilePhotoalbumCheckBox = named(new QCheckBox(TextPhotoalbumGroupBox), "FusszeilePhotoalbumCheckBox");
    TextPhotoAlbumCheckBox = named(new QCheckBox(TextPhotoalbumGroupBox), "TextPhotoAlbumCheckBox");
    TextPhotoalbumBitBtn = named(new QPushButton(TextPhotoalbumGroupBox), "TextPhotoalbumBitBtn");
    albumTextGrid->addWidget(FusszeilePhotoalbumCheckBox, 0, 0, 1, 3);
    albumTextGrid->addWidget(TextPhotoAlbumCheckBox, 1, 0, 1, 2);
    albumTextGrid->addWidget(TextPhotoalbumBitBtn, 1, 2);
    fontRow(TextPhotoalbumGroupBox, NxFontComboBox1, Label3, FontSizeTrackBar1, Edit3, BitBtn4, ColorPanel1,
        "NxFontComboBox1", "Label3", "FontSizeTrackBar1", "Edit3", "BitBtn4", "ColorPanel1", 24,
        albumTextGrid, 2);
    albumLayout->addWidget(TextPhotoalbumGroupBox);
    SchattenGroupBox = named(new QGroupBox(PhotoalbumPanel), "SchattenGroupBox");
    auto* shadowLayout = new QVBoxLayout(SchattenGroupBox);
    ShadowCheckBox = named(new QCheckBox(SchattenGroupBox), "ShadowCheckBox");
    ShadowCheckBox->setChecked(true);
    shadowLayout->addWidget(ShadowCheckBox);
    albumLayout->addWidget(SchattenGroupBox);
    GroupBox3 = named(new QGroupBox(PhotoalbumPanel), "GroupBox3");
    auto* backgroundLayout = new QHBoxLayout(GroupBox3);
    BitBtn5 = named(new QPushButton(GroupBox3), "BitBtn5");
    BitBtn6 = named(new QPushButton(GroupBox3), "BitBtn6");
    LabelBKG = named(new QLabel(GroupBox3), "LabelBKG");
    backgroundLayout->addWidget(BitBtn5);
    backgroundLayout->addWidget(BitBtn6);
    backgroundLayout->addWidget(LabelBKG, 1);
    albumLayout->addWidget(GroupBox3);
    albumLayout->addStretch(1);
    left->addWidget(PhotoalbumPanel, 1);

    // E-mail panel.
    EmailPanel = named(new QWidget(this), "EmailPanel");
    EmailPanel->setAutoFillBackground(true);
    auto* mailLayout = new QVBoxLayout(EmailPanel);
    GroupBox1 = named(new QGroupBox(EmailPanel), "GroupBox1");
    auto* recipientLayout = new QVBoxLayout(GroupBox1);
    EmailEdit = named(new QLineEdit(GroupBox1), "EmailEdit");
    EmailEdit->setMaxLength(70);
    recipientLayout->addWidget(EmailEdit);
    mailLayout->addWidget(GroupBox1);
    PicSizeGroupBox = named(new QGroupBox(EmailPanel), "PicSizeGroupBox");
    auto* picSizeLayout = new QVBoxLayout(PicSizeGroupBox);
    BigRadioButton = named(new QRadioButton(PicSizeGroupBox), "BigRadioButton");
    MiddleRadioButton = named(new QRadioButton(PicSizeGroupBox), "MiddleRadioButton");
    SmallRadioButton = named(new QRadioButton(PicSizeGroupBox), "SmallRadioButton");
    OriginalRadioButton = named(new QRadioButton(PicSizeGroupBox), "OriginalRadioButton");
    for (QRadioButton* b : { BigRadioButton, MiddleRadioButton, SmallRadioButton, OriginalRadioButton }) {
        picSizeLayout->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this, b] { setMailSize(b); });
    }
    mailLayout->addWidget(PicSizeGroupBox);
    mailLayout->addStretch(1);
    left->addWidget(EmailPanel, 1);

    PrintBitBtn = named(new QPushButton(this), "PrintBitBtn");
    PrintBitBtn->setMinimumHeight(36);
    left->addWidget(PrintBitBtn);

    // The grid with its commands.
    auto* right = new QVBoxLayout;
    middle->addLayout(right, 1);
    auto* commands = new QHBoxLayout;
    BitBtn1 = named(new QPushButton(this), "BitBtn1");
    BitBtn2 = named(new QPushButton(this), "BitBtn2");
    UpGalleryBitBtn = named(new QPushButton(this), "UpGalleryBitBtn");
    DownGalleryBitBtn = named(new QPushButton(this), "DownGalleryBitBtn");
    for (QPushButton* b : { BitBtn1, BitBtn2, UpGalleryBitBtn, DownGalleryBitBtn }) {
        commands->addWidget(b);
    }
    right->addLayout(commands);
    GalleryNextGrid = named(new QTableWidget(0, 5, this), "GalleryNextGrid");
    GalleryNextGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    GalleryNextGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    GalleryNextGrid->setIconSize(QSize(75, 75));
    GalleryNextGrid->verticalHeader()->setDefaultSectionSize(81);
    GalleryNextGrid->verticalHeader()->hide();
    GalleryNextGrid->setColumnWidth(GThumb, 85);
    GalleryNextGrid->setColumnWidth(NxCheckBoxColumn1, 30);
    GalleryNextGrid->setColumnHidden(NxTextColumn3, true);
    GalleryNextGrid->setColumnWidth(GText, 220);
    GalleryNextGrid->horizontalHeader()->setStretchLastSection(true);
    GalleryNextGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
        | QAbstractItemView::EditKeyPressed);
    right->addWidget(GalleryNextGrid, 1);
    GalleryNextGrid->viewport()->installEventFilter(this);

    auto* bottom = new QHBoxLayout;
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setTextVisible(false);
    ProgressLabel = named(new QLabel(this), "ProgressLabel");
    ProgressLabel->setMinimumWidth(40);
    AbortBitBtn = named(new QPushButton(this), "AbortBitBtn");
    bottom->addWidget(ProgressBar1, 1);
    bottom->addWidget(ProgressLabel);
    bottom->addStretch(0);
    bottom->addWidget(AbortBitBtn);
    outer->addLayout(bottom);

    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
    }

    // Print mode and formats.
    auto* modes = new QButtonGroup(this);
    modes->addButton(AlleRadioButton);
    modes->addButton(RadioButton4);
    modes->addButton(ThumbRadioButton);
    connect(AlleRadioButton, &QRadioButton::clicked, this, &TPrintModulForm::AlleRadioButtonClick);
    connect(RadioButton4, &QRadioButton::clicked, this, &TPrintModulForm::RadioButton4Click);
    connect(ThumbRadioButton, &QRadioButton::clicked, this, [this] {
        FPrintMode = 2;
        showOptionGroups(QStringLiteral("THUMB"));
    });
    for (QRadioButton* b : { RadioButton9_13, RadioButton10_15, RadioButton13_18, DINA4RadioButton,
             DINA5RadioButton, RadioButton_Frei }) {
        connect(b, &QRadioButton::clicked, this, [this, b] { applyFormat(b); });
    }
    for (QRadioButton* b : { RadioButton11, RadioButton12, RadioButton13 }) {
        connect(b, &QRadioButton::clicked, this, [this, b] { applyCardFormat(b); });
    }
    connect(Edit1, &QLineEdit::textChanged, this, &TPrintModulForm::Edit1Change);

    // Options.
    connect(DateiNameCheckBox, &QCheckBox::clicked, this, [this](bool on) { FPrintFileNames = on; });
    connect(FusszeileCheckBox, &QCheckBox::clicked, this, [this](bool on) { FPrintFooter = on; });
    connect(FusszeilePhotoalbumCheckBox, &QCheckBox::clicked, this, [this](bool on) { FPrintFooter = on; });
    connect(TextCheckBox, &QCheckBox::clicked, this, [this](bool on) { FPrintTexts = on; });
    connect(TextPhotoAlbumCheckBox, &QCheckBox::clicked, this, [this](bool on) { FPrintTexts = on; });
    connect(ShadowCheckBox, &QCheckBox::clicked, this, [this](bool on) { FShadow = on; });
    for (QCheckBox* c : { DateiNameCheckBox, FusszeileCheckBox, TextCheckBox, FusszeilePhotoalbumCheckBox,
             TextPhotoAlbumCheckBox }) {
        c->setChecked(true);
    }
    const auto showTextHelp = [this] { Prompter::current().showMessage(text(16)); };
    connect(TextBitBtn, &QPushButton::clicked, this, showTextHelp);
    connect(TextPhotoalbumBitBtn, &QPushButton::clicked, this, showTextHelp);

    // Album fonts and background.
    connect(NxFontComboBox2, &QFontComboBox::currentTextChanged, this, [this](const QString& name) {
        if (!m_filling) {
            FTitleFontName = name;
        }
    });
    connect(NxFontComboBox1, &QFontComboBox::currentTextChanged, this, [this](const QString& name) {
        if (!m_filling) {
            FTextFontName = name;
        }
    });
    connect(FontSizeTrackBar2, &QSlider::valueChanged, this, [this](int size) {
        FTitleFontSize = size;
        if (Edit2->text() != QString::number(size)) {
            Edit2->setText(QString::number(size));
        }
    });
    connect(FontSizeTrackBar1, &QSlider::valueChanged, this, [this](int size) {
        FTextFontSize = size;
        if (Edit3->text() != QString::number(size)) {
            Edit3->setText(QString::number(size));
        }
    });
    connect(Edit2, &QLineEdit::editingFinished, this, [this] { fontSizeTyped(Edit2, FontSizeTrackBar2); });
    connect(Edit3, &QLineEdit::editingFinished, this, [this] { fontSizeTyped(Edit3, FontSizeTrackBar1); });
    FontSizeTrackBar2->setValue(14);
    FontSizeTrackBar1->setValue(12);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { chooseColour(true); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { chooseColour(false); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] {
        const QString folder
            = FBackgroundImage.isEmpty() ? QString() : QFileInfo(FBackgroundImage).absolutePath();
        const QStringList chosen = Prompter::current().chooseFilesToOpen(
            GroupBox3->title(), folder, QStringLiteral("*.bmp *.jpg *.jpeg (*.bmp *.jpg *.jpeg)"), false);
        if (!chosen.isEmpty()) {
            FBackgroundImage = chosen.first();
            LabelBKG->setText(QFileInfo(FBackgroundImage).fileName());
        }
    });
    connect(BitBtn6, &QPushButton::clicked, this, [this] {
        FBackgroundImage.clear();
        LabelBKG->clear();
    });

    // Grid commands.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        for (int row = 0; row < GalleryNextGrid->rowCount(); ++row) {
            GalleryNextGrid->item(row, NxCheckBoxColumn1)->setCheckState(Qt::Checked);
        }
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        for (int row = 0; row < GalleryNextGrid->rowCount(); ++row) {
            GalleryNextGrid->item(row, NxCheckBoxColumn1)->setCheckState(Qt::Unchecked);
        }
    });
    connect(UpGalleryBitBtn, &QPushButton::clicked, this, &TPrintModulForm::UpGalleryBitBtnClick);
    connect(DownGalleryBitBtn, &QPushButton::clicked, this, &TPrintModulForm::DownGalleryBitBtnClick);
    connect(GalleryNextGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() != GText) {
            return;
        }
        if (item->text().size() > kMostTextLength) {
            item->setText(item->text().left(kMostTextLength));
            return; // the change above stores it
        }
        storeRowText(item->row());
    });

    connect(PrintBitBtn, &QPushButton::clicked, this, &TPrintModulForm::PrintBitBtnClick);
    connect(AbortBitBtn, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    // The three panels take the same place and width.
    for (QWidget* panel : std::initializer_list<QWidget*> { PrintPanel, PhotoalbumPanel, EmailPanel }) {
        panel->setFixedWidth(300);
        panel->hide();
    }
    ProgressBar1->hide();
}

void TPrintModulForm::applyTexts()
{
    for (const Caption& c : captions()) {
        QWidget* widget = findChild<QWidget*>(QString::fromLatin1(c.name));
        if (!widget) {
            continue;
        }
        const QString translated = textForLanguage(FLanguageIndex, c.texts);
        const QString caption = translated.isEmpty() ? c.texts.german : translated;
        if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            box->setTitle(caption);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setText(caption);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(caption);
        }
    }
    GalleryNextGrid->setHorizontalHeaderLabels({ QString(), QString(), QString(), text(6), QString() });
}

void TPrintModulForm::ShowPrintModule(int Kind, bool TextsEnabled, const QString& PrintWorkFolder,
    const QString& ProductName, bool ShowGradients, const QColor& GradientStartColor,
    const QColor& GradientEndColor, int LanguageIndex)
{
    FKind = Kind;
    FTextsEnabled = TextsEnabled;
    FPrintWorkFolder = PrintWorkFolder.isEmpty() || PrintWorkFolder.endsWith(QLatin1Char('/'))
        ? PrintWorkFolder
        : PrintWorkFolder + QLatin1Char('/');
    FProductName = ProductName;
    FShowGradients = ShowGradients;
    FGradientStartColor = GradientStartColor;
    FGradientEndColor = GradientEndColor;
    if (LanguageIndex >= 1 && LanguageIndex <= 5) {
        FLanguageIndex = LanguageIndex;
    }
    PrintPanel->hide();
    PhotoalbumPanel->hide();
    EmailPanel->hide();
    FMailPrepared = false;
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
    ProgressLabel->clear();
    applyTexts();

    QString heading;
    switch (FKind) {
    case 1:
        FPrintMode = 3;
        heading = text(2);
        PhotoalbumPanel->show();
        FShadow = ShadowCheckBox->isChecked();
        FPrintTexts = TextPhotoAlbumCheckBox->isChecked();
        FPrintFooter = FusszeilePhotoalbumCheckBox->isChecked();
        FPrintFileNames = false;
        DateiNameCheckBox->setChecked(false);
        PrintBitBtn->setText(text(1));
        break;
    case 2:
        FPrintMode = 4;
        heading = text(4);
        EmailPanel->show();
        PrintBitBtn->setText(text(5));
        break;
    default:
        FPrintMode = 0;
        RadioButton9_13->setChecked(true);
        applyFormat(RadioButton9_13);
        heading = text(0);
        PrintPanel->show();
        FPrintTexts = TextCheckBox->isChecked();
        FPrintFileNames = DateiNameCheckBox->isChecked();
        FPrintFooter = FusszeileCheckBox->isChecked();
        PrintBitBtn->setText(text(1));
        break;
    }
    HeadlineLabel->setText(heading);
    readPrintSettings();

    GalleryNextGrid->setColumnHidden(GText, !FTextsEnabled);
    TextBitBtn->setVisible(FTextsEnabled && FKind == 0 && TextCheckBox->isVisible());
    TextPhotoalbumBitBtn->setVisible(FTextsEnabled);
    TextGroupBox->setMinimumHeight(FTextsEnabled ? 112 : 80);
    TextPhotoalbumGroupBox->setMinimumHeight(FTextsEnabled ? 225 : 80);

    // The mailed pictures of an earlier opening go.
    const QDir sent(sendMailFolder());
    for (const QString& name : sent.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile::remove(sent.filePath(name));
    }

    setWindowTitle(heading);
    FormShow();
    ExecModal(this);
}

void TPrintModulForm::FormShow()
{
    QPalette tinted = palette();
    if (FShowGradients) {
        const QList<ColorRef> stops { qColorToColorRef(FGradientStartColor),
            qColorToColorRef(FGradientEndColor) };
        const QColor panel = colorRefToQColor(GradientColorAt(stops, PrintPanel->y(), std::max(2, height())));
        tinted.setColor(QPalette::Window, panel);
    }
    for (QWidget* w : std::initializer_list<QWidget*> { PrintPanel, PhotoalbumPanel, EmailPanel }) {
        w->setAutoFillBackground(FShowGradients);
        w->setPalette(tinted);
    }
    fillGrid();
    readAlbumSettings();
    update();
}

void TPrintModulForm::fillGrid()
{
    m_filling = true;
    GalleryNextGrid->setRowCount(0);
    QStringList albumTexts;
    if (QFileInfo::exists(FProgramFolder + kAlbumTextsFile)) {
        try {
            albumTexts = readLineFile(FProgramFolder + kAlbumTextsFile);
        } catch (const FileError&) {
            albumTexts.clear();
        }
    }
    for (const QString& line : FPictureList) {
        const QStringList fields = line.split(QLatin1Char('|'));
        const QString thumb = fields.value(0).trimmed();
        const QString name = fields.value(1).trimmed();
        QString caption = fields.value(2).trimmed();
        AlbumTexts::find(albumTexts, FPrintWorkFolder + name, &caption);
        const int row = GalleryNextGrid->rowCount();
        GalleryNextGrid->insertRow(row);
        auto* picture = new QTableWidgetItem;
        picture->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (!thumb.isEmpty() && QFileInfo::exists(thumb)) {
            try {
                picture->setIcon(QIcon(QPixmap::fromImage(loadPictureFitted(thumb, QSize(75, 75)))));
            } catch (const std::exception&) {
                // A thumbnail that cannot be read leaves the cell empty.
            }
        }
        GalleryNextGrid->setItem(row, GThumb, picture);
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        mark->setCheckState(Qt::Checked);
        GalleryNextGrid->setItem(row, NxCheckBoxColumn1, mark);
        GalleryNextGrid->setItem(row, NxTextColumn3, new QTableWidgetItem(thumb));
        auto* textItem = new QTableWidgetItem(caption.left(kMostTextLength));
        textItem->setFlags(FTextsEnabled ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                         : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        GalleryNextGrid->setItem(row, GText, textItem);
        auto* nameItem = new QTableWidgetItem(name);
        nameItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        GalleryNextGrid->setItem(row, NxTextColumn4, nameItem);
    }
    m_filling = false;
}

void TPrintModulForm::readAlbumSettings()
{
    m_filling = true;
    const TIniFile ini(FProgramFolder + kAlbumSettingsFile);
    TitleEdit->setText(ini.ReadString(QStringLiteral("Text"), QStringLiteral("Text"), QString()));
    FTitleFontName = ini.ReadString(QStringLiteral("Text"), QStringLiteral("FontName"), kDefaultFont);
    NxFontComboBox2->setCurrentText(FTitleFontName);
    FTitleFontColor = validHexColour(
        ini.ReadString(QStringLiteral("Text"), QStringLiteral("FontColor"), QStringLiteral("000000")));
    FontSizeTrackBar2->setValue(ini.ReadInteger(QStringLiteral("Text"), QStringLiteral("Size"), 14));
    FTitleFontSize = FontSizeTrackBar2->value();
    Edit2->setText(QString::number(FTitleFontSize));
    FTextFontName = ini.ReadString(QStringLiteral("Text2"), QStringLiteral("FontName"), kDefaultFont);
    NxFontComboBox1->setCurrentText(FTextFontName);
    FTextFontColor = validHexColour(
        ini.ReadString(QStringLiteral("Text2"), QStringLiteral("FontColor"), QStringLiteral("000000")));
    FontSizeTrackBar1->setValue(ini.ReadInteger(QStringLiteral("Text2"), QStringLiteral("Size"), 12));
    FTextFontSize = FontSizeTrackBar1->value();
    Edit3->setText(QString::number(FTextFontSize));
    FBackgroundImage = ini.ReadString(kSettings, QStringLiteral("BKGImage"), QString());
    if (!FBackgroundImage.isEmpty() && !QFileInfo::exists(FBackgroundImage)) {
        FBackgroundImage.clear();
    }
    LabelBKG->setText(FBackgroundImage.isEmpty() ? QString() : QFileInfo(FBackgroundImage).fileName());
    paintColourPanel(ColorPanel2, FTitleFontColor);
    paintColourPanel(ColorPanel1, FTextFontColor);
    m_filling = false;
}

void TPrintModulForm::paintColourPanel(QLabel* panel, const QString& hex)
{
    const ColorRef colour = HexToColor(validHexColour(hex));
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, colorRefToQColor(colour));
    p.setColor(QPalette::WindowText, colorRefToQColor(InvertColor(colour)));
    panel->setPalette(p);
    panel->setText(AppendRgbText(QString(), colour));
}

void TPrintModulForm::chooseColour(bool title)
{
    QString& hex = title ? FTitleFontColor : FTextFontColor;
    const std::optional<QColor> chosen
        = Prompter::current().chooseColor(hexToQColor(hex), (title ? BitBtn3 : BitBtn4)->text());
    if (!chosen) {
        return;
    }
    hex = RgbColorToHex(qColorToColorRef(*chosen));
    paintColourPanel(title ? ColorPanel2 : ColorPanel1, hex);
}

void TPrintModulForm::fontSizeTyped(QLineEdit* edit, QSlider* bar)
{
    bool ok = false;
    const int size = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        edit->setText(QStringLiteral("12"));
        bar->setValue(12);
        return;
    }
    bar->setValue(size);
    edit->setText(QString::number(bar->value()));
}

void TPrintModulForm::readPrintSettings()
{
    const QString file = FProgramFolder + kPrintSettingsFile;
    if (!QFileInfo::exists(file)) {
        return;
    }
    const TIniFile ini(file);
    const std::pair<QRadioButton*, const char*> sizes[]
        = { { BigRadioButton, "BigPic" }, { MiddleRadioButton, "MiddlePic" },
              { SmallRadioButton, "SmallPic" }, { OriginalRadioButton, "OriginalPic" } };
    for (const auto& [button, key] : sizes) {
        const bool on = ini.ReadBool(kSettings, QString::fromLatin1(key), false);
        // Unchecking one button leaves the others as they are.
        button->setAutoExclusive(on);
        button->setChecked(on);
        button->setAutoExclusive(true);
    }
    for (const auto& [button, key] : sizes) {
        if (button->isChecked()) {
            setMailSize(button);
        }
    }
    EmailEdit->setText(ini.ReadString(kSettings, QStringLiteral("Email"), QString()));
    FPrintFileNames = ini.ReadBool(kSettings, QStringLiteral("PrintFileName"), true);
    DateiNameCheckBox->setChecked(FPrintFileNames);
    CenterCheckBox->setChecked(ini.ReadBool(kSettings, QStringLiteral("CenterImages"), false));
    FPrintFooter = ini.ReadBool(kSettings, QStringLiteral("PrintFooter"), true);
    FusszeileCheckBox->setChecked(FPrintFooter);
    FusszeilePhotoalbumCheckBox->setChecked(FPrintFooter);
    FPrintTexts = ini.ReadBool(kSettings, QStringLiteral("PrintText"), true);
    TextCheckBox->setChecked(FPrintTexts);
    TextPhotoAlbumCheckBox->setChecked(FPrintTexts);
    FShadow = ini.ReadBool(kSettings, QStringLiteral("Shadow"), false);
    ShadowCheckBox->setChecked(FShadow);
}

void TPrintModulForm::writeSettings()
{
    try {
        QDir().mkpath(FProgramFolder);
        TIniFile print(FProgramFolder + kPrintSettingsFile);
        print.BeginUpdate();
        print.WriteString(kSettings, QStringLiteral("Email"), EmailEdit->text());
        print.WriteBool(kSettings, QStringLiteral("PrintFileName"), FPrintFileNames);
        print.WriteBool(kSettings, QStringLiteral("CenterImages"), CenterCheckBox->isChecked());
        print.WriteBool(kSettings, QStringLiteral("PrintFooter"), FPrintFooter);
        print.WriteBool(kSettings, QStringLiteral("PrintText"), FPrintTexts);
        print.WriteBool(kSettings, QStringLiteral("Shadow"), FShadow);
        print.WriteBool(kSettings, QStringLiteral("BigPic"), BigRadioButton->isChecked());
        print.WriteBool(kSettings, QStringLiteral("MiddlePic"), MiddleRadioButton->isChecked());
        print.WriteBool(kSettings, QStringLiteral("SmallPic"), SmallRadioButton->isChecked());
        print.WriteBool(kSettings, QStringLiteral("OriginalPic"), OriginalRadioButton->isChecked());
        print.EndUpdate();

        TIniFile album(FProgramFolder + kAlbumSettingsFile);
        album.BeginUpdate();
        album.WriteInteger(QStringLiteral("Text"), QStringLiteral("Size"), FontSizeTrackBar2->value());
        album.WriteString(QStringLiteral("Text"), QStringLiteral("FontName"), NxFontComboBox2->currentText());
        album.WriteString(QStringLiteral("Text"), QStringLiteral("FontColor"), FTitleFontColor);
        album.WriteString(QStringLiteral("Text"), QStringLiteral("Text"), TitleEdit->text());
        album.WriteInteger(QStringLiteral("Text2"), QStringLiteral("Size"), FontSizeTrackBar1->value());
        album.WriteString(
            QStringLiteral("Text2"), QStringLiteral("FontName"), NxFontComboBox1->currentText());
        album.WriteString(QStringLiteral("Text2"), QStringLiteral("FontColor"), FTextFontColor);
        album.WriteString(kSettings, QStringLiteral("BKGImage"), FBackgroundImage);
        album.EndUpdate();
    } catch (const FileError& e) {
        Prompter::current().showMessage(text(20) + QLatin1Char('\n') + QString::fromLocal8Bit(e.what()));
    }
}

void TPrintModulForm::storeRowText(int row)
{
    const QString key = FPrintWorkFolder + GalleryNextGrid->item(row, NxTextColumn4)->text();
    const QString file = FProgramFolder + kAlbumTextsFile;
    try {
        QStringList lines = QFileInfo::exists(file) ? readLineFile(file) : QStringList();
        QDir().mkpath(FProgramFolder);
        writeLineFile(file, AlbumTexts::store(lines, key, GalleryNextGrid->item(row, GText)->text()));
    } catch (const FileError& e) {
        Prompter::current().showMessage(text(20) + QLatin1Char('\n') + QString::fromLocal8Bit(e.what()));
    }
}

void TPrintModulForm::showOptionGroups(const QString& mode)
{
    for (QWidget* w : std::initializer_list<QWidget*> { SizeGroupBox, TextCheckBox, TextBitBtn,
             FotoCardGroupBox, FormatAnpassungGroupBox, CenterGroupBox, TextGroupBox }) {
        w->hide();
    }
    if (mode == QLatin1String("LISTE")) {
        for (QWidget* w : std::initializer_list<QWidget*> {
                 TextGroupBox, FormatAnpassungGroupBox, CenterGroupBox, SizeGroupBox, TextCheckBox }) {
            w->show();
        }
        TextBitBtn->setVisible(FKind == 0 && FTextsEnabled);
    } else if (mode == QLatin1String("FOTOCARDS")) {
        FotoCardGroupBox->show();
    } else if (mode == QLatin1String("THUMB")) {
        TextGroupBox->show();
    }
}

void TPrintModulForm::applyFormat(QRadioButton* button)
{
    SizeGroupBox->hide();
    FPrintMode = 0;
    FDinFormat = false;
    if (button == RadioButton9_13) {
        FPictureSize = 495;
    } else if (button == RadioButton10_15) {
        FPictureSize = 571;
    } else if (button == RadioButton13_18) {
        FPictureSize = 686;
    } else if (button == DINA4RadioButton) {
        FPictureSize = 900;
        FDinFormat = true;
    } else if (button == DINA5RadioButton) {
        FPictureSize = 600;
        FPrintMode = 1;
        FDinFormat = true;
    } else if (button == RadioButton_Frei) {
        SizeGroupBox->show();
        if (!Edit1->text().trimmed().isEmpty()) {
            Edit1Change();
        } else {
            // Nothing typed yet: no size to print with.
            FFreeSizeInvalid = true;
        }
    }
}

void TPrintModulForm::applyCardFormat(QRadioButton* button)
{
    SizeGroupBox->hide();
    FPrintMode = 5;
    if (button == RadioButton11) {
        FPictureSize = 489;
        FCardWidth = 340;
    } else if (button == RadioButton12) {
        FPictureSize = 567;
        FCardWidth = 378;
    } else {
        FPictureSize = 681;
        FCardWidth = 492;
    }
}

void TPrintModulForm::AlleRadioButtonClick()
{
    showOptionGroups(QStringLiteral("LISTE"));
    for (QRadioButton* b : { RadioButton9_13, RadioButton10_15, RadioButton13_18, DINA4RadioButton,
             DINA5RadioButton, RadioButton_Frei }) {
        if (b->isChecked()) {
            applyFormat(b);
        }
    }
}

void TPrintModulForm::RadioButton4Click()
{
    FPrintMode = 5;
    for (QRadioButton* b : { RadioButton11, RadioButton12, RadioButton13 }) {
        if (b->isChecked()) {
            applyCardFormat(b);
        }
    }
    showOptionGroups(QStringLiteral("FOTOCARDS"));
}

void TPrintModulForm::Edit1Change()
{
    QString typed = Edit1->text();
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    const FloatParse parsed = TextToFloat(typed, QLatin1Char('.'));
    FPrintMode = 0;
    FDinFormat = false;
    // Only a width above zero makes a picture; anything else is refused when printing.
    FFreeSizeInvalid = !parsed.ok || !(parsed.value > 0);
    if (FFreeSizeInvalid) {
        return;
    }
    const double width = std::min(parsed.value, 19.0);
    FPictureSize = std::max(1, int(std::nearbyint(width * 495.0 / 13.0)));
}

void TPrintModulForm::setMailSize(QRadioButton* button)
{
    if (button == BigRadioButton) {
        FMailPictureSize = 600;
    } else if (button == MiddleRadioButton) {
        FMailPictureSize = 400;
    } else if (button == SmallRadioButton) {
        FMailPictureSize = 150;
    } else {
        FMailPictureSize = kOriginalSize;
    }
}

void TPrintModulForm::moveRow(int from, int to)
{
    m_filling = true;
    QList<QTableWidgetItem*> items;
    for (int column = 0; column < GalleryNextGrid->columnCount(); ++column) {
        items.append(GalleryNextGrid->takeItem(from, column));
    }
    GalleryNextGrid->removeRow(from);
    GalleryNextGrid->insertRow(to);
    for (int column = 0; column < items.size(); ++column) {
        GalleryNextGrid->setItem(to, column, items[column]);
    }
    GalleryNextGrid->selectRow(to);
    m_filling = false;
}

void TPrintModulForm::UpGalleryBitBtnClick()
{
    const QModelIndexList selected = GalleryNextGrid->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        Prompter::current().showMessage(text(17));
        return;
    }
    const int row = selected.first().row();
    const int count = GalleryNextGrid->rowCount();
    moveRow(row, row == 0 ? count - 1 : row - 1);
}

void TPrintModulForm::DownGalleryBitBtnClick()
{
    const QModelIndexList selected = GalleryNextGrid->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        Prompter::current().showMessage(text(17));
        return;
    }
    const int row = selected.first().row();
    const int count = GalleryNextGrid->rowCount();
    moveRow(row, row == count - 1 ? 0 : row + 1);
}

QStringList TPrintModulForm::jobList() const
{
    QStringList jobs;
    for (int row = 0; row < GalleryNextGrid->rowCount(); ++row) {
        if (GalleryNextGrid->item(row, NxCheckBoxColumn1)->checkState() == Qt::Checked) {
            jobs.append(GalleryNextGrid->item(row, NxTextColumn4)->text() + QLatin1Char('|')
                + GalleryNextGrid->item(row, GText)->text());
        }
    }
    return jobs;
}

void TPrintModulForm::PrintBitBtnClick()
{
    const QStringList jobs = jobList();
    if (jobs.isEmpty()) {
        Prompter::current().showMessage(text(7));
        return;
    }
    if (FPrintMode == 4) {
        const QString address = EmailEdit->text().trimmed();
        if (!IsValidEmailAddress(address)) {
            Prompter::current().showMessage(text(9));
            return;
        }
        PrepareMail(jobs);
        return;
    }
    if (FPrintMode == 0 && AlleRadioButton->isChecked() && RadioButton_Frei->isChecked()
        && FFreeSizeInvalid) {
        Prompter::current().showMessage(text(15));
        return;
    }
    runLayout(jobs);
}

void TPrintModulForm::runLayout(const QStringList& jobs)
{
    std::unique_ptr<PrintLayout> layout;
    switch (FPrintMode) {
    case 3: {
        auto a4 = std::make_unique<TQRListA4Form>();
        a4->FAlbum = true;
        // The album has sizes of its own; the layout only needs a valid one.
        a4->FPictureSize = FPictureSize;
        a4->FCenterImages = false;
        a4->FAlbumTitle = TitleEdit->text();
        a4->FBackgroundImage = FBackgroundImage;
        a4->FShadow = FShadow;
        a4->FPrintTexts = FPrintTexts;
        a4->FPrintFooter = FPrintFooter;
        a4->FPrintFileNames = false;
        Report& r = a4->QuickRep();
        ReportControl& title = r.TitleBand.control(QStringLiteral("HeaderQRLabel"));
        title.font = reportFont(FTitleFontName, FTitleFontSize);
        title.color = hexToQColor(FTitleFontColor);
        ReportControl& label = r.DetailBand.control(QStringLiteral("QRLabel2"));
        label.font = reportFont(FTextFontName, FTextFontSize);
        label.color = hexToQColor(FTextFontColor);
        layout = std::move(a4);
        break;
    }
    case 1: {
        auto a5 = std::make_unique<TQRListA5Form>();
        a5->FPictureSize = FPictureSize;
        a5->FCenterImages = CenterCheckBox->isChecked();
        a5->FPrintTexts = FPrintTexts;
        a5->FPrintFileNames = FPrintFileNames;
        a5->FPrintFooter = FPrintFooter;
        layout = std::move(a5);
        break;
    }
    case 2: {
        auto thumbs = std::make_unique<TQRThumbnailForm>();
        thumbs->FPrintTexts = FPrintTexts;
        thumbs->FPrintFileNames = FPrintFileNames;
        thumbs->FPrintFooter = FPrintFooter;
        layout = std::move(thumbs);
        break;
    }
    case 5: {
        auto cards = std::make_unique<TQRBildMFormCard9x13>();
        cards->FPictureSize = FPictureSize;
        cards->FCardWidth = FCardWidth;
        layout = std::move(cards);
        break;
    }
    default: {
        auto a4 = std::make_unique<TQRListA4Form>();
        a4->FCenterImages = CenterCheckBox->isChecked();
        a4->FDinFormat = FDinFormat;
        a4->FPictureSize = FPictureSize;
        a4->FPrintTexts = FPrintTexts;
        a4->FPrintFileNames = FPrintFileNames;
        a4->FPrintFooter = FPrintFooter;
        layout = std::move(a4);
        break;
    }
    }
    layout->FPictureList = jobs;
    layout->FPrintWorkFolder = FPrintWorkFolder;
    layout->FProductName = FProductName;
    if (FToday.isValid()) {
        layout->FPrintDate = FToday;
    }
    Report& report = layout->QuickRep();
    report.StartColor = FGradientStartColor;
    report.EndColor = FGradientEndColor;
    report.Language = FLanguageIndex;
    ProgressBar1->setValue(0);
    ProgressLabel->clear();
    ProgressBar1->show();
    connect(layout.get(), &PrintLayout::printProgress, this, [this](int percent) {
        ProgressBar1->setValue(percent);
        ProgressLabel->setText(QString::number(percent) + QLatin1Char('%'));
        ProgressBar1->repaint();
        ProgressLabel->repaint();
    });
    {
        HourglassGuard hourglass;
        layout->Preview(this, FPrinterDialogs);
    }
    ProgressBar1->hide();
    ProgressLabel->clear();
}

bool TPrintModulForm::PrepareMail(const QStringList& jobs)
{
    HourglassGuard hourglass;
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    ProgressBar1->repaint();
    AttachmentListBox.clear();
    const QString folder = sendMailFolder();
    qint64 total = 0;
    QSet<QString> attachmentNames;
    try {
        if (!QDir().mkpath(folder)) {
            throw FileError(folder, QStringLiteral("cannot be made"));
        }
        for (int i = 0; i < jobs.size(); ++i) {
            const QString name = jobs[i].section(QLatin1Char('|'), 0, 0).trimmed();
            const QString copy = FPrintWorkFolder + workingCopyName(name);
            const QString literal = FPrintWorkFolder + name;
            const QString source = (!QFileInfo::exists(copy) && QFileInfo::exists(literal)) ? literal : copy;
            // Every attachment is JPEG data, so it is named ".jpg" whatever the
            // picture was; the name is the user's, made safe for the hand-over.
            const QString target = folder
                + AttachmentFileName(PrintDisplayName(name), QStringLiteral(".jpg"), attachmentNames);
            // A picture the editor changed holds bitmap data under its ".jpg"
            // name: the mail gets it as a JPEG of the same size.
            if (FMailPictureSize == kOriginalSize && sniffPictureFormat(source) == PictureFormat::Jpeg) {
                QFile::remove(target);
                QFile in(source);
                if (!in.copy(target)) {
                    throw FileError(source, in.errorString());
                }
            } else {
                const QImage picture = loadPicture(source);
                savePicture(FMailPictureSize == kOriginalSize
                        ? picture
                        : resizeBicubic(picture, mailPictureSize(picture.size(), FMailPictureSize)),
                    target, SaveFormat::Jpeg422, JpegQualityFactor::Factor2);
            }
            total += QFileInfo(target).size();
            AttachmentListBox.append(target);
            ProgressBar1->setValue(int(std::nearbyint(double(i) / double(jobs.size()) * 100.0)));
            ProgressBar1->repaint();
        }
    } catch (const std::exception& e) {
        ProgressBar1->hide();
        AttachmentListBox.clear();
        const auto* file = dynamic_cast<const FileError*>(&e);
        Prompter::current().showMessage(text(19) + QLatin1Char('\n')
            + (file ? file->path() + QStringLiteral(": ") + file->reason()
                    : QString::fromLocal8Bit(e.what())));
        return false;
    }
    MailTextMemo = { text(10) + dateText(), QStringLiteral(" "),
        text(11) + FloatToFixedText(double(total) / 1000000.0, 4, 2) + text(12) };
    if (total > 2000000) {
        MailTextMemo.append(text(13));
    }
    ToMailListBox = { EmailEdit->text() };
    FMailPrepared = true;
    writeSettings();
    FillMailComponent(true);
    done(QDialog::Accepted);
    return true;
}

void TPrintModulForm::FillMailComponent(bool ShowDialog)
{
    // The mail program always shows the mail before it goes.
    Q_UNUSED(ShowDialog);
    AFQuickMail2 = MailMessage();
    AFQuickMail2.to = ToMailListBox;
    AFQuickMail2.subject = text(10) + dateText();
    AFQuickMail2.attachments = AttachmentListBox;
    AFQuickMail2.bodyLines = MailTextMemo;
}

bool TPrintModulForm::SendMail()
{
    return vx::SendMail(AFQuickMail2, text(18), FMailLauncher) == MailResult::Sent;
}

void TPrintModulForm::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (!FShowGradients) {
        return;
    }
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, FGradientStartColor);
    gradient.setColorAt(1, FGradientEndColor);
    painter.fillRect(rect(), gradient);
}

void TPrintModulForm::keyPressEvent(QKeyEvent* event)
{
    QWidget* focus = QApplication::focusWidget();
    const bool inGrid = focus && (focus == GalleryNextGrid || GalleryNextGrid->isAncestorOf(focus));
    if (inGrid) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        PrintBitBtnClick();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        done(QDialog::Rejected);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TPrintModulForm::eventFilter(QObject* watched, QEvent* event)
{
    if (GalleryNextGrid && watched == GalleryNextGrid->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            m_dragRow = mouse->button() == Qt::LeftButton
                ? GalleryNextGrid->rowAt(mouse->position().toPoint().y())
                : -1;
        } else if (event->type() == QEvent::MouseButtonRelease && m_dragRow >= 0) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            int target = GalleryNextGrid->rowAt(mouse->position().toPoint().y());
            if (target < 0) {
                target = GalleryNextGrid->rowCount() - 1; // below the last row
            }
            const int from = m_dragRow;
            m_dragRow = -1;
            if (target != from && from < GalleryNextGrid->rowCount()) {
                moveRow(from, target);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPrintModulForm::done(int result)
{
    writeSettings();
    QDialog::done(result);
    GalleryNextGrid->setRowCount(0);
}

} // namespace vx
