/*
 * Holds the wording of the print dialog in five languages and hands it out in two ways. Messages
 * and headings are looked up by number: the number finds a set of five texts, and textForLanguage
 * then picks one of them. Captions of controls go out as a whole table, and its reader matches the
 * names to the controls and picks the language. Both tables are built on first use and stay
 * unchanged afterwards, so there is no set-up call and the order of calls does not matter.
 */
#include "printing/PrintModulTexts.h"

#include "printing/PrintTexts.h"

#include <map>

namespace vx {

namespace {

// Builds one set of texts from five literals so that the tables below stay compact. The parameter
// order is German, English, Spanish, Italian, French, and every row has to follow it. All five
// parameters have the same type, so the compiler rejects a row with a text too few but accepts two
// texts in the wrong places, and the user would then see the wrong language. A language without a
// text of its own still needs "" in its place.
LanguageLiterals lit(
    const char* german, const char* english, const char* spanish, const char* italian, const char* french)
{
    // The fields are set by name because the struct has Italian before Spanish while the
    // parameters have Spanish first. For text 0 the third argument "Imprimir" therefore goes to
    // the fourth field, spanish, and the fourth argument "Stampa" to the third field, italian.
    // Designated initialisers must follow the order of declaration, so these lines cannot be
    // rearranged to match the parameters. The literals are decoded as UTF-8, which means this
    // source has to stay saved as UTF-8 or the umlauts and accents come out garbled.
    return { .german = QString::fromUtf8(german),
        .english = QString::fromUtf8(english),
        .italian = QString::fromUtf8(italian),
        .spanish = QString::fromUtf8(spanish),
        .french = QString::fromUtf8(french) };
}

// The dialog's numbered texts.
const std::map<int, LanguageLiterals>& numberedTexts()
{
    // Callers name these texts by number, so an existing entry must keep its number and its
    // meaning. The numbers have gaps: 3, 8 and 14 have no entry. A number may appear only once,
    // since a map keeps just one entry per key and drops the other without any error. Some texts
    // are pieces to be joined with a value, and their blanks belong to them: 10 and 11 end with
    // one ("Pictures of ", "E-Mail Size: ") and 12 begins with one (" MB"). Neighbouring literals
    // inside a row, as in 16, are joined into a single argument.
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
    // The reference stays valid until the program ends because the map is static. Each call
    // returns the same object, and the lookup below relies on that.
    return texts;
}

} // namespace

// Gives the caller the rows themselves, with all five languages and with empty cells left empty,
// so falling back to the German caption is up to the code that reads them. "DIN A4" is such a row:
// only its German cell is filled. The names are plain C strings and have to be compared by
// content, not by pointer.
const std::vector<PrintModulCaption>& PrintModulCaptions()
{
    // Each name must match the object name of its control letter for letter, as nothing here
    // checks that such a control exists. A control without a row, such as PrintBitBtn or
    // HeadlineLabel, gets no caption from this table. Controls with the same wording have a row
    // each, for example TextCheckBox and TextPhotoAlbumCheckBox or Label2 and Label3, so a changed
    // wording has to be entered in both. Unlike the map above, a vector would keep two rows with
    // the same name.
    static const std::vector<PrintModulCaption> table {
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
    // The caller gets a reference to the one table and not a copy. It is const, so a caption
    // cannot be altered through it, and pointers to its rows stay good for the rest of the run.
    return table;
}

// The language comes first and the text number second. Both are plain int, so swapped arguments
// still compile and fetch another text: (5, 1) asks for the French text 1, "Aperçu / Imprimer",
// while (1, 5) asks for the German text 5, "E-Mail versenden".
QString PrintModulText(int language, int id)
{
    // The map is const, so the search uses find, which leaves it untouched when the number is
    // missing; operator[] would have to insert an entry and does not compile here.
    const auto found = numberedTexts().find(id);
    // Comparing with end() from a second call is valid only because both calls return the same
    // map. A number without an entry, such as 3, gives an empty string and no error, so a mistyped
    // number shows up as a blank text in the dialog. The language is passed on unchecked, and
    // textForLanguage alone decides what a value outside 1 to 5 yields.
    return found == numberedTexts().end() ? QString() : textForLanguage(language, found->second);
}

} // namespace vx
