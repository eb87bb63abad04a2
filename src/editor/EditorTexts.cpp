/*
 * Supplies the editor's texts in five languages through two routes. A text with a number sits in
 * one hash that is built on first use and then only read: an editor language number becomes an
 * identifier in editorLanguageId, and EditorText uses such an identifier together with a text
 * number to find the entry and pick one of its strings. The dialog words at the end have no number
 * and are exported as whole sets of translations, so the code that uses them does its own picking.
 * Nothing here remembers a current language; the identifier comes in with each call.
 */
#include "editor/EditorTexts.h"

#include "common/Language.h"
#include "common/LanguageLiterals.h"

#include <QHash>

namespace vx {

namespace {

using L = LanguageLiterals;

// Returns a reference to the one hash, never a copy, and EditorText relies on that: it calls this
// function once to find an entry and again to get the end marker, and two iterators may only be
// compared when they belong to the same container. Returning the hash by value would break that
// comparison and would also leave the found iterator pointing into a temporary that is already
// gone. The const in the return type keeps callers from adding or changing entries.
const QHash<int, L>& table()
{
    // The keys are the numbers callers pass, so an entry must keep its number. They have gaps (7
    // to 13, 15, 17, 19, 29 to 31, 36, 38 to 44, 61 to 63, 67, 71, 73 to 90), and a number in a
    // gap counts as unknown. If a key is listed twice, the later entry silently replaces the
    // earlier one. Texts 1, 20 and 26 are tails that read properly only behind a number, as in
    // "50%  Please wait...". Texts 2 and 5 give the same message, as do 28 and 32, so a new
    // wording has to go into both.
    static const QHash<int, L> texts {
        { 0,
            L { .german = QStringLiteral("Vorschaubilder (Thumbnails) werden erzeugt!"),
                .english = QStringLiteral("Thumbnails are being made!"),
                .italian = QStringLiteral("Creazione delle miniature in corso!"),
                .spanish = QStringLiteral("¡Se están creando las miniaturas!"),
                .french = QStringLiteral("Création des vignettes en cours !") } },
        { 1,
            L { .german = QStringLiteral("%  Bitte warten..."),
                .english = QStringLiteral("%  Please wait..."),
                .italian = QStringLiteral("%  Attendere prego..."),
                .spanish = QStringLiteral("%  Espere, por favor..."),
                .french = QStringLiteral("%  Veuillez patienter...") } },
        { 2,
            L { .german
                = QStringLiteral("Dies ist der Ordner für bearbeitete Bilder. Sie können keine bearbeiteten "
                                 "Bilder nochmals zum Bearbeiten öffnen! Bitte wählen Sie einen anderen "
                                 "Ordner!"),
                .english
                = QStringLiteral("This is the folder for the manipulated pictures. It is not possible to "
                                 "open manipulated pictures again! Select another folder."),
                .italian
                = QStringLiteral("Questa è la cartella delle immagini modificate. Non è possibile aprire "
                                 "di nuovo le immagini modificate! Scegliere un'altra cartella."),
                .spanish
                = QStringLiteral("Esta es la carpeta de las imágenes editadas. ¡No se pueden volver a "
                                 "abrir imágenes editadas! Elija otra carpeta."),
                .french = QStringLiteral("Ceci est le dossier des images modifiées. Il n'est pas possible de "
                                         "rouvrir des images modifiées ! Choisissez un autre dossier.") } },
        { 3,
            L { .german = QStringLiteral("Dateien werden geöffnet:"),
                .english = QStringLiteral("Opening files:"),
                .italian = QStringLiteral("Apertura dei file:"),
                .spanish = QStringLiteral("Abriendo archivos:"),
                .french = QStringLiteral("Ouverture des fichiers :") } },
        { 4,
            L { .german = QStringLiteral("Bitte warten..."),
                .english = QStringLiteral("Please wait..."),
                .italian = QStringLiteral("Attendere prego..."),
                .spanish = QStringLiteral("Espere, por favor..."),
                .french = QStringLiteral("Veuillez patienter...") } },
        { 5,
            L { .german
                = QStringLiteral("Dies ist der Ordner für bearbeitete Bilder. Sie können keine bearbeiteten "
                                 "Bilder nochmals zum bearbeiten öffnen! Bitte wählen Sie einen anderen "
                                 "Ordner!"),
                .english
                = QStringLiteral("This is the folder for the manipulated pictures. It is not possible to "
                                 "open manipulated pictures again! Select another folder."),
                .italian
                = QStringLiteral("Questa è la cartella delle immagini modificate. Non è possibile aprire "
                                 "di nuovo le immagini modificate! Scegliere un'altra cartella."),
                .spanish
                = QStringLiteral("Esta es la carpeta de las imágenes editadas. ¡No se pueden volver a "
                                 "abrir imágenes editadas! Elija otra carpeta."),
                .french = QStringLiteral("Ceci est le dossier des images modifiées. Il n'est pas possible de "
                                         "rouvrir des images modifiées ! Choisissez un autre dossier.") } },
        { 6,
            L { .german = QStringLiteral("Bild speichern"),
                .english = QStringLiteral("Save picture"),
                .italian = QStringLiteral("Salva immagine"),
                .spanish = QStringLiteral("Guardar imagen"),
                .french = QStringLiteral("Enregistrer l'image") } },
        { 14,
            L { .german = QStringLiteral("Pupillenfarbe (Schwarz)"),
                .english = QStringLiteral("Pupil colour (black)"),
                .italian = QStringLiteral("Colore pupilla (nero)"),
                .spanish = QStringLiteral("Color de pupila (negro)"),
                .french = QStringLiteral("Couleur de pupille (noir)") } },
        { 16,
            L { .german = QStringLiteral("Blau"),
                .english = QStringLiteral("Blue"),
                .italian = QStringLiteral("Blu"),
                .spanish = QStringLiteral("Azul"),
                .french = QStringLiteral("Bleu") } },
        { 18,
            L { .german = QStringLiteral("Bilderserie öffnen"),
                .english = QStringLiteral("Open picture series"),
                .italian = QStringLiteral("Apri serie di immagini"),
                .spanish = QStringLiteral("Abrir serie de imágenes"),
                .french = QStringLiteral("Ouvrir une série d'images") } },
        { 20,
            L { .german = QStringLiteral("Bit Farben"),
                .english = QStringLiteral("bit colours"),
                .italian = QStringLiteral("bit colori"),
                .spanish = QStringLiteral("bits de color"),
                .french = QStringLiteral("bits de couleur") } },
        { 21,
            L { .german
                = QStringLiteral("EXIF sind Daten welche Ihre Digitalkamera in den Bildern speichert."),
                .english = QStringLiteral("EXIF is data that your digital camera stores in the pictures."),
                .italian = QStringLiteral("EXIF sono dati che la fotocamera digitale salva nelle immagini."),
                .spanish = QStringLiteral("EXIF son datos que su cámara digital guarda en las imágenes."),
                .french
                = QStringLiteral("Les EXIF sont des données que votre appareil photo numérique enregistre "
                                 "dans les images.") } },
        { 22,
            L { .german
                = QStringLiteral("Je nach Kamera kann dies z.B. Kameratyp, Aufnahmedatum, Blende etc. sein."),
                .english
                = QStringLiteral("Depending on the camera this may be e.g. the camera model, the date "
                                 "taken, the aperture etc."),
                .italian
                = QStringLiteral("A seconda della fotocamera possono essere ad es. il modello, la data "
                                 "dello scatto, il diaframma ecc."),
                .spanish
                = QStringLiteral("Según la cámara pueden ser p. ej. el modelo, la fecha de la toma, la "
                                 "apertura, etc."),
                .french
                = QStringLiteral("Selon l'appareil, il peut s'agir p. ex. du modèle, de la date de prise "
                                 "de vue, de l'ouverture, etc.") } },
        { 23,
            L { .german
                = QStringLiteral("Die EXIF des angeklicken Bildes werden in diesem Fenster angezeigt."),
                .english = QStringLiteral("The EXIF data of the picture clicked are shown in this window."),
                .italian
                = QStringLiteral("I dati EXIF dell'immagine selezionata sono mostrati in questa finestra."),
                .spanish = QStringLiteral("Los datos EXIF de la imagen elegida se muestran en esta ventana."),
                .french
                = QStringLiteral("Les EXIF de l'image cliquée sont affichées dans cette fenêtre.") } },
        { 24,
            L { .german = QStringLiteral("Bild öffnen"),
                .english = QStringLiteral("Open picture"),
                .italian = QStringLiteral("Apri immagine"),
                .spanish = QStringLiteral("Abrir imagen"),
                .french = QStringLiteral("Ouvrir une image") } },
        { 25,
            L { .german = QStringLiteral("Zoom:"),
                .english = QStringLiteral("Zoom:"),
                .italian = QStringLiteral("Zoom:"),
                .spanish = QStringLiteral("Zoom:"),
                .french = QStringLiteral("Zoom :") } },
        { 26,
            L { .german = QStringLiteral("Pixel"),
                .english = QStringLiteral("pixels"),
                .italian = QStringLiteral("pixel"),
                .spanish = QStringLiteral("píxeles"),
                .french = QStringLiteral("pixels") } },
        { 27,
            L { .german = QStringLiteral("Bitte geben Sie eine gültige Zahl für das Seitenverhältnis ein!"),
                .english = QStringLiteral("Invalid data of Width-to-Height Ratio"),
                .italian = QStringLiteral("Inserire un numero valido per il rapporto larghezza/altezza!"),
                .spanish = QStringLiteral("¡Introduzca un número válido para la relación de aspecto!"),
                .french
                = QStringLiteral("Veuillez entrer un nombre valide pour le rapport largeur/hauteur !") } },
        { 28,
            L { .german = QStringLiteral("Sie müssen zuerst einen Bereich markieren! Ziehen Sie hierzu mit "
                                         "gedrückter Maustaste über das Bild!"),
                .english
                = QStringLiteral("You have to mark an area of your picture first.  To do this, press and "
                                 "hold your left mouse button and drag over the picture."),
                .italian
                = QStringLiteral("Prima occorre selezionare un'area! Trascinare sull'immagine tenendo "
                                 "premuto il tasto del mouse."),
                .spanish
                = QStringLiteral("¡Primero debe marcar una zona! Arrastre sobre la imagen con el botón "
                                 "del ratón pulsado."),
                .french = QStringLiteral("Vous devez d'abord marquer une zone ! Faites glisser la souris sur "
                                         "l'image en maintenant le bouton enfoncé.") } },
        { 32,
            L { .german = QStringLiteral("Sie müssen zuerst einem Bereich markieren! Ziehen Sie hierzu mit "
                                         "gedrückter Maustaste über das Bild!"),
                .english
                = QStringLiteral("You have to mark an area of your picture first.  To do this, press and "
                                 "hold your left mouse button and drag over the picture."),
                .italian
                = QStringLiteral("Prima occorre selezionare un'area! Trascinare sull'immagine tenendo "
                                 "premuto il tasto del mouse."),
                .spanish
                = QStringLiteral("¡Primero debe marcar una zona! Arrastre sobre la imagen con el botón "
                                 "del ratón pulsado."),
                .french = QStringLiteral("Vous devez d'abord marquer une zone ! Faites glisser la souris sur "
                                         "l'image en maintenant le bouton enfoncé.") } },
        { 33,
            L { .german = QStringLiteral("Bitte wählen Sie zuerst eine Augenfarbe aus!"),
                .english = QStringLiteral("Please select first the eye color!"),
                .italian = QStringLiteral("Scegliere prima il colore degli occhi!"),
                .spanish = QStringLiteral("¡Elija primero el color de los ojos!"),
                .french = QStringLiteral("Veuillez d'abord choisir la couleur des yeux !") } },
        { 34,
            L { .german = QStringLiteral("Größe"),
                .english = QStringLiteral("Size"),
                .italian = QStringLiteral("Dimensione"),
                .spanish = QStringLiteral("Tamaño"),
                .french = QStringLiteral("Taille") } },
        { 35,
            L { .german = QStringLiteral("Größe verändern"),
                .english = QStringLiteral("Change size"),
                .italian = QStringLiteral("Cambia dimensione"),
                .spanish = QStringLiteral("Cambiar tamaño"),
                .french = QStringLiteral("Changer la taille") } },
        { 37,
            L { .german = QStringLiteral("Neues Bild"),
                .english = QStringLiteral("New picture"),
                .italian = QStringLiteral("Nuova immagine"),
                .spanish = QStringLiteral("Nueva imagen"),
                .french = QStringLiteral("Nouvelle image") } },
        { 45,
            L { .german = QStringLiteral("Datei"),
                .english = QStringLiteral("File"),
                .italian = QStringLiteral("File"),
                .spanish = QStringLiteral("Archivo"),
                .french = QStringLiteral("Fichier") } },
        { 46,
            L { .german = QStringLiteral("Grün"),
                .english = QStringLiteral("Green"),
                .italian = QStringLiteral("Verde"),
                .spanish = QStringLiteral("Verde"),
                .french = QStringLiteral("Vert") } },
        { 47,
            L { .german = QStringLiteral("Grau"),
                .english = QStringLiteral("Grey"),
                .italian = QStringLiteral("Grigio"),
                .spanish = QStringLiteral("Gris"),
                .french = QStringLiteral("Gris") } },
        { 48,
            L { .german = QStringLiteral("Braun"),
                .english = QStringLiteral("Brown"),
                .italian = QStringLiteral("Marrone"),
                .spanish = QStringLiteral("Marrón"),
                .french = QStringLiteral("Marron") } },
        { 49,
            L { .german = QStringLiteral("Blau-Grün"),
                .english = QStringLiteral("Blue-green"),
                .italian = QStringLiteral("Blu-verde"),
                .spanish = QStringLiteral("Azul verdoso"),
                .french = QStringLiteral("Bleu-vert") } },
        { 50,
            L { .german = QStringLiteral("Bilderserie speichern"),
                .english = QStringLiteral("Save picture series"),
                .italian = QStringLiteral("Salva serie di immagini"),
                .spanish = QStringLiteral("Guardar serie de imágenes"),
                .french = QStringLiteral("Enregistrer la série d'images") } },
        { 51,
            L { .german = QStringLiteral("Bearbeitung rückgänig"),
                .english = QStringLiteral("Undo editing"),
                .italian = QStringLiteral("Annulla modifica"),
                .spanish = QStringLiteral("Deshacer edición"),
                .french = QStringLiteral("Annuler la modification") } },
        { 52,
            L { .german = QStringLiteral("Programm beenden"),
                .english = QStringLiteral("Exit"),
                .italian = QStringLiteral("Esci"),
                .spanish = QStringLiteral("Salir"),
                .french = QStringLiteral("Quitter") } },
        { 53,
            L { .german = QStringLiteral("Tools"),
                .english = QStringLiteral("Tools"),
                .italian = QStringLiteral("Strumenti"),
                .spanish = QStringLiteral("Herramientas"),
                .french = QStringLiteral("Outils") } },
        { 54,
            L { .german = QStringLiteral("EXIF Daten eines Digitalkamerabildes anzeigen"),
                .english = QStringLiteral("Show the EXIF data of a digital camera picture"),
                .italian = QStringLiteral("Mostra i dati EXIF di una foto digitale"),
                .spanish = QStringLiteral("Mostrar los datos EXIF de una foto digital"),
                .french = QStringLiteral("Afficher les données EXIF d'une photo numérique") } },
        { 55,
            L { .german = QStringLiteral("Bildformat konvertieren"),
                .english = QStringLiteral("Convert picture format"),
                .italian = QStringLiteral("Converti formato immagine"),
                .spanish = QStringLiteral("Convertir formato de imagen"),
                .french = QStringLiteral("Convertir le format d'image") } },
        { 56,
            L { .german = QStringLiteral("Dateiverknüpfungen verwalten"),
                .english = QStringLiteral("Manage file associations"),
                .italian = QStringLiteral("Gestisci associazioni file"),
                .spanish = QStringLiteral("Administrar asociaciones de archivos"),
                .french = QStringLiteral("Gérer les associations de fichiers") } },
        { 57,
            L { .german = QStringLiteral("Bilder per E-Mail versenden"),
                .english = QStringLiteral("Send pictures by e-mail"),
                .italian = QStringLiteral("Invia immagini per e-mail"),
                .spanish = QStringLiteral("Enviar imágenes por correo electrónico"),
                .french = QStringLiteral("Envoyer des images par e-mail") } },
        { 58,
            L { .german = QStringLiteral("Farben des Programms"),
                .english = QStringLiteral("Program colours"),
                .italian = QStringLiteral("Colori del programma"),
                .spanish = QStringLiteral("Colores del programa"),
                .french = QStringLiteral("Couleurs du programme") } },
        { 59,
            L { .german = QStringLiteral("Druckstudio"),
                .english = QStringLiteral("Print studio"),
                .italian = QStringLiteral("Studio di stampa"),
                .spanish = QStringLiteral("Estudio de impresión"),
                .french = QStringLiteral("Studio d'impression") } },
        { 60,
            L { .german = QStringLiteral("Druckstudio starten"),
                .english = QStringLiteral("Start the print studio"),
                .italian = QStringLiteral("Avvia lo studio di stampa"),
                .spanish = QStringLiteral("Iniciar el estudio de impresión"),
                .french = QStringLiteral("Lancer le studio d'impression") } },
        { 64,
            L { .german = QStringLiteral("Auswahl"),
                .english = QStringLiteral("Choose"),
                .italian = QStringLiteral("Scelta"),
                .spanish = QStringLiteral("Selección"),
                .french = QStringLiteral("Choix") } },
        { 65,
            L { .german = QStringLiteral("Hilfe"),
                .english = QStringLiteral("Help"),
                .italian = QStringLiteral("Aiuto"),
                .spanish = QStringLiteral("Ayuda"),
                .french = QStringLiteral("Aide") } },
        { 66,
            L { .german = QStringLiteral("Hilfe anzeigen"),
                .english = QStringLiteral("Show help"),
                .italian = QStringLiteral("Mostra aiuto"),
                .spanish = QStringLiteral("Mostrar ayuda"),
                .french = QStringLiteral("Afficher l'aide") } },
        { 68,
            L { .german = QStringLiteral("Jetzt auf Update überpüfen"),
                .english = QStringLiteral("Check for updates now"),
                .italian = QStringLiteral("Cerca aggiornamenti ora"),
                .spanish = QStringLiteral("Buscar actualizaciones ahora"),
                .french = QStringLiteral("Rechercher des mises à jour maintenant") } },
        { 69,
            L { .german = QStringLiteral("Immer beim Programmstart auf Update überprüfen"),
                .english = QStringLiteral("Always check for updates at start"),
                .italian = QStringLiteral("Cerca sempre aggiornamenti all'avvio"),
                .spanish = QStringLiteral("Buscar siempre actualizaciones al iniciar"),
                .french = QStringLiteral("Toujours rechercher des mises à jour au démarrage") } },
        { 70,
            L { .german = QStringLiteral("Info"),
                .english = QStringLiteral("About"),
                .italian = QStringLiteral("Informazioni"),
                .spanish = QStringLiteral("Acerca de"),
                .french = QStringLiteral("À propos") } },
        { 72,
            L { .german = QStringLiteral("Sprache umstellen"),
                .english = QStringLiteral("Change language"),
                .italian = QStringLiteral("Cambia lingua"),
                .spanish = QStringLiteral("Cambiar idioma"),
                .french = QStringLiteral("Changer de langue") } },
        { 91,
            L { .german = QStringLiteral("Einstellungen"),
                .english = QStringLiteral("Settings"),
                .italian = QStringLiteral("Impostazioni"),
                .spanish = QStringLiteral("Configuración"),
                .french = QStringLiteral("Paramètres") } },
        { 92,
            L { .german = QStringLiteral("Logo ausblenden"),
                .english = QStringLiteral("Hide logo"),
                .italian = QStringLiteral("Nascondi logo"),
                .spanish = QStringLiteral("Ocultar logotipo"),
                .french = QStringLiteral("Masquer le logo") } },
        { 93,
            L { .german = QStringLiteral("Befehlsleiste ausblenden"),
                .english = QStringLiteral("Hide command bar"),
                .italian = QStringLiteral("Nascondi barra dei comandi"),
                .spanish = QStringLiteral("Ocultar barra de comandos"),
                .french = QStringLiteral("Masquer la barre de commandes") } },
        { 94,
            L { .german = QStringLiteral("Symbolleiste ausblenden"),
                .english = QStringLiteral("Hide tool bar"),
                .italian = QStringLiteral("Nascondi barra degli strumenti"),
                .spanish = QStringLiteral("Ocultar barra de herramientas"),
                .french = QStringLiteral("Masquer la barre d'outils") } },
        { 95,
            L { .german = QStringLiteral("Buttons ausblenden"),
                .english = QStringLiteral("Hide buttons"),
                .italian = QStringLiteral("Nascondi pulsanti"),
                .spanish = QStringLiteral("Ocultar botones"),
                .french = QStringLiteral("Masquer les boutons") } },
    };
    // The hash is a function-local static, so it is filled the first time control gets here and
    // lives until the program ends. The language runs that initialisation once, even when several
    // threads arrive together, and afterwards the hash is only read. Because it is built on
    // demand, a static initialiser in another source file can already ask for a text, whatever
    // order the files are initialised in.
    return texts;
}

} // namespace

// Turns the editor's numeric language setting into the identifier that EditorText takes as its
// second argument. It accepts every int and has no failure result, so a caller cannot tell from
// the answer whether the number was a known one. For example, 5 gives kFrance, while 0, 6 and -1
// all give kEnglish.
QString editorLanguageId(int languageIndex)
{
    // The numbers are spelled out case by case because they do not follow the order of the fields
    // in LanguageLiterals as the initialisers here list them: German, English, Italian, Spanish,
    // French. Number 3 means Spanish although the third field is Italian, and number 4 means
    // Italian although the fourth field is Spanish. Using the number as a field position would
    // therefore swap these two languages.
    switch (languageIndex) {
    case 1:
        return kGerman;
    case 3:
        return kSpain;
    case 4:
        return kItalian;
    case 5:
        return kFrance;
    // Number 2, the regular number for English, has no case of its own and arrives here together
    // with zero, negative and too large values. A new language needs its own case above, otherwise
    // its number quietly yields English.
    default:
        return kEnglish;
    }
}

// Works in two steps with a different fallback for each. The number selects an entry, and if there
// is none the result is empty; the identifier then selects a string within the entry, and if that
// string is empty the English one takes its place. With id 6 and the Italian identifier the entry
// is found and the result is "Salva immagine"; with id 7 no entry exists, so the language is not
// even looked at. The function keeps no state between calls, so a change of language shows only in
// texts that are fetched again.
QString EditorText(int id, const QString& languageId)
{
    // constFind does a single lookup and gives access to the entry in place. QHash::value would
    // copy the entry's five strings and, for a missing number, hand back a default-made entry,
    // which would hide the difference between an unknown number and an entry with empty fields.
    const auto it = table().constFind(id);
    // This test has to come before the iterator is used, since dereferencing the end iterator is
    // undefined behaviour. The numbers have gaps, so a miss is an ordinary case here and not only
    // the result of a number beyond the last key, 95.
    if (it == table().constEnd()) {
        // Every entry in the table has a non-empty English text, so an empty result can only mean
        // that the number is unknown. That holds as long as new entries fill in their English
        // field as well. No message is logged, so a mistyped number shows up only as a blank label
        // or message.
        return QString();
    }
    // The identifier is passed on unchecked; how an unknown one is treated is decided in
    // pickByLanguage, not here. The result is kept in a local because the next line needs it
    // twice, once for the test and once as the return value.
    const QString text = pickByLanguage(languageId, *it);
    // Covers an entry that lacks a translation: a field left out of the initialiser stays empty,
    // and the user then sees English instead of a blank. All entries in the table currently fill
    // all five fields, so this matters when a text is added before it has been translated. If,
    // say, a new entry had only its German and English fields set, a French user would get the
    // English string.
    return text.isEmpty() ? it->english : text;
}

namespace editorwords {
// These words are reached by name and have no number, so EditorText cannot return them and its
// English fallback does not apply to them; each one should have all five fields filled. A const at
// namespace scope is normally private to its source file. The extern declarations in the included
// header are what make these visible to other files, so a new word needs both a definition here
// and a declaration there. The designated fields must also stay in the order in which the type
// declares them, as C++ requires.
const LanguageLiterals kCancel { .german = "Abbrechen",
    .english = "Cancel",
    .italian = "Annulla",
    .spanish = "Cancelar",
    .french = "Annuler" };
// Four of the languages share the same label, but Spanish uses "Aceptar", so a button with a fixed
// "OK" would be wrong for Spanish users.
const LanguageLiterals kOk {
    .german = "OK", .english = "OK", .italian = "OK", .spanish = "Aceptar", .french = "OK"
};
// Unlike the table, these definitions use plain char literals, without QStringLiteral. QString
// reads char data as UTF-8, so letters such as the "ü" here come out right only if the compiler
// also stores the literals as UTF-8.
const LanguageLiterals kReset { .german = "Zurücksetzen",
    .english = "Reset",
    .italian = "Ripristina",
    .spanish = "Restablecer",
    .french = "Réinitialiser" };
// Only the Italian form differs, by its final "e", which is why this word too goes through the
// language choice.
const LanguageLiterals kOriginal { .german = "Original",
    .english = "Original",
    .italian = "Originale",
    .spanish = "Original",
    .french = "Original" };
// Like the other words here, this is a namespace-scope object and not a static inside a function,
// so the order of its initialisation relative to objects in other source files is not fixed.
// Static initialisers elsewhere should not read it; code that runs after main has started can.
const LanguageLiterals kPreview { .german = "Vorschau",
    .english = "Preview",
    .italian = "Anteprima",
    .spanish = "Vista previa",
    .french = "Aperçu" };
} // namespace editorwords

} // namespace vx
