/*
 * Holds the print run's messages in five languages and picks one by the report's language number.
 * textForLanguage is the plain lookup, and message puts a fallback in front of it. The literals
 * below are constant data that callers hand to either function, adding file names or reasons to
 * the result themselves.
 */
#include "printing/PrintTexts.h"

namespace vx {

// Fields are chosen by name, and their order differs from the numbers: 3 is Spanish and 4 Italian,
// while the literals below list Italian first. A number outside 1 to 5 returns a null QString,
// which also counts as empty.
QString textForLanguage(int language, const LanguageLiterals& literals)
{
    switch (language) {
    case 1:
        return literals.german;
    case 2:
        return literals.english;
    case 3:
        return literals.spanish;
    case 4:
        return literals.italian;
    case 5:
        return literals.french;
    default:
        return {};
    }
}

namespace PrintTexts {

// The number is corrected before the lookup, so 0, -1 or 6 all become 2, while 4 passes through
// and gives Italian.
QString message(int language, const LanguageLiterals& literals)
{
    return textForLanguage(language >= 1 && language <= 5 ? language : 2, literals);
}

// A const object at namespace level is local to its file unless it was declared extern before; the
// included header does that, so other files can link to these. Designated initializers must follow
// the order of the struct's fields, so the languages keep this order in each block.
const LanguageLiterals SizeNotPositive = {
    .german = QStringLiteral("Die Bildgröße muss größer als null sein."),
    .english = QStringLiteral("The picture size must be greater than zero."),
    .italian = QStringLiteral("La dimensione dell'immagine deve essere maggiore di zero."),
    .spanish = QStringLiteral("El tamaño de la imagen debe ser mayor que cero."),
    .french = QStringLiteral("La taille de l'image doit être supérieure à zéro."),
};

// Ends in the colon without a blank, since the pictures follow on lines of their own.
const LanguageLiterals PicturesLeftOut = {
    .german = QStringLiteral("Diese Bilder konnten nicht gelesen werden und fehlen im Druck:"),
    .english = QStringLiteral("These pictures could not be read and are missing from the print:"),
    .italian = QStringLiteral("Queste immagini non sono state lette e mancano nella stampa:"),
    .spanish = QStringLiteral("Estas imágenes no se pudieron leer y faltan en la impresión:"),
    .french = QStringLiteral("Ces images n'ont pas pu être lues et manquent à l'impression :"),
};

// The blank after the colon is part of the text, because the reason is appended directly; a
// translation without it would run the two together.
const LanguageLiterals CannotPrepare = {
    .german = QStringLiteral("Der Druck konnte nicht vorbereitet werden: "),
    .english = QStringLiteral("The print could not be prepared: "),
    .italian = QStringLiteral("Non è stato possibile preparare la stampa: "),
    .spanish = QStringLiteral("No se pudo preparar la impresión: "),
    .french = QStringLiteral("L'impression n'a pas pu être préparée : "),
};

// Ends in a blank for the same reason as CannotPrepare.
const LanguageLiterals CannotPrint = {
    .german = QStringLiteral("Der Druck ist fehlgeschlagen: "),
    .english = QStringLiteral("Printing failed: "),
    .italian = QStringLiteral("La stampa non è riuscita: "),
    .spanish = QStringLiteral("La impresión ha fallado: "),
    .french = QStringLiteral("L'impression a échoué : "),
};

const LanguageLiterals PrinterNotStarted = {
    .german = QStringLiteral("Der Drucker kann nicht gestartet werden."),
    .english = QStringLiteral("The printer cannot be started."),
    .italian = QStringLiteral("Impossibile avviare la stampante."),
    .spanish = QStringLiteral("No se puede iniciar la impresora."),
    .french = QStringLiteral("L'imprimante ne peut pas être démarrée."),
};

const LanguageLiterals PrinterNoNewPage = {
    .german = QStringLiteral("Der Drucker hat eine neue Seite abgelehnt."),
    .english = QStringLiteral("The printer refused a new page."),
    .italian = QStringLiteral("La stampante ha rifiutato una nuova pagina."),
    .spanish = QStringLiteral("La impresora rechazó una página nueva."),
    .french = QStringLiteral("L'imprimante a refusé une nouvelle page."),
};

const LanguageLiterals PrintNotFinished = {
    .german = QStringLiteral("Der Druck konnte nicht abgeschlossen werden."),
    .english = QStringLiteral("The print could not be finished."),
    .italian = QStringLiteral("Non è stato possibile completare la stampa."),
    .spanish = QStringLiteral("No se pudo terminar la impresión."),
    .french = QStringLiteral("L'impression n'a pas pu être terminée."),
};

// The compiler joins the two pieces of each literal, so the blank at the end of the first one
// separates the sentences. Every translation needs both %1 and %2, whose numbers, not their
// positions, decide what goes where. A file name may itself contain "%2", so both values are best
// filled in with one arg(file, cause) call instead of two chained ones.
const LanguageLiterals FileNotWritten = {
    .german = QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2. "
                             "Eine frühere Datei dieses Namens bleibt unverändert."),
    .english = QStringLiteral("The file %1 could not be written: %2. "
                              "An earlier file of that name is left as it was."),
    .italian = QStringLiteral("Impossibile scrivere il file %1: %2. "
                              "Un file precedente con questo nome resta invariato."),
    .spanish = QStringLiteral("No se pudo escribir el archivo %1: %2. "
                              "Un archivo anterior con ese nombre queda como estaba."),
    .french = QStringLiteral("Le fichier %1 n'a pas pu être écrit : %2. "
                             "Un fichier antérieur de ce nom reste inchangé."),
};

} // namespace PrintTexts

} // namespace vx
