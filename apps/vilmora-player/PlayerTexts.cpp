/*
 * Builds the messages for the viewer in five languages. Each function hands its literals to
 * pick(), which chooses one, and then fills the numbered places, if there are any, with arg(). A
 * translation may therefore put its places in another order but has to keep their numbers. Some
 * functions give whole sentences and others short reasons, which PlayerShow::load() sets into the
 * brackets of unreadableFile() and damagedFile().
 */
#include "PlayerTexts.h"

#include "common/LanguageLiterals.h"

namespace vx {

namespace {

// An empty choice falls back to English, so the english literal is the one that must be filled in
// for each message.
QString pick(const QString& language, const LanguageLiterals& literals)
{
    const QString text = pickByLanguage(language, literals);
    return text.isEmpty() ? literals.english : text;
}

} // namespace

// The name goes in with a single arg() call, so a file called "50%1.jpg" appears unchanged.
QString PlayerTexts::missingPicture(const QString& language, const QString& name)
{
    return pick(language,
        { .german = QStringLiteral("Bild nicht gefunden, übersprungen: %1"),
            .english = QStringLiteral("Picture not found, skipped: %1"),
            .italian = QStringLiteral("Immagine non trovata, saltata: %1"),
            .spanish = QStringLiteral("Imagen no encontrada, omitida: %1"),
            .french = QStringLiteral("Image introuvable, ignorée : %1") })
        .arg(name);
}

// Worded for a picture that is there but cannot be read, as against missingPicture() for one that
// is not found.
QString PlayerTexts::unreadablePicture(const QString& language, const QString& name)
{
    return pick(language,
        { .german = QStringLiteral("Bild kann nicht gelesen werden, übersprungen: %1"),
            .english = QStringLiteral("Picture cannot be read, skipped: %1"),
            .italian = QStringLiteral("Immagine illeggibile, saltata: %1"),
            .spanish = QStringLiteral("No se puede leer la imagen, omitida: %1"),
            .french = QStringLiteral("Image illisible, ignorée : %1") })
        .arg(name);
}

// PlayerShow::load() adds this once for each line of the music list without a matching file, so a
// name listed twice is reported twice.
QString PlayerTexts::missingMusic(const QString& language, const QString& name)
{
    return pick(language,
        { .german = QStringLiteral("Musikdatei nicht gefunden, übersprungen: %1"),
            .english = QStringLiteral("Music file not found, skipped: %1"),
            .italian = QStringLiteral("File musicale non trovato, saltato: %1"),
            .spanish = QStringLiteral("Archivo de música no encontrado, omitido: %1"),
            .french = QStringLiteral("Fichier musical introuvable, ignoré : %1") })
        .arg(name);
}

// Has a place for the name only; a reason such as the one MusicPlayer::skipped() carries does not
// appear in it.
QString PlayerTexts::unplayableMusic(const QString& language, const QString& name)
{
    return pick(language,
        { .german = QStringLiteral("Musik kann nicht abgespielt werden, übersprungen: %1"),
            .english = QStringLiteral("Music cannot be played, skipped: %1"),
            .italian = QStringLiteral("Impossibile riprodurre la musica, saltata: %1"),
            .spanish = QStringLiteral("No se puede reproducir la música, omitida: %1"),
            .french = QStringLiteral("Musique impossible à lire, ignorée : %1") })
        .arg(name);
}

QString PlayerTexts::unreadableFile(const QString& language, const QString& path, const QString& reason)
{
    // Both values go in with one arg() call. With two calls in a row, a "%2" inside the path would
    // be taken for the place of the reason.
    return pick(language,
        { .german = QStringLiteral("%1 kann nicht gelesen werden (%2), es gelten die Vorgaben."),
            .english = QStringLiteral("%1 cannot be read (%2); the defaults are used."),
            .italian = QStringLiteral("Impossibile leggere %1 (%2); si usano i valori predefiniti."),
            .spanish = QStringLiteral("No se puede leer %1 (%2); se usan los valores predeterminados."),
            .french = QStringLiteral("Impossible de lire %1 (%2) ; les valeurs par défaut sont utilisées.") })
        .arg(path, reason);
}

QString PlayerTexts::damagedFile(const QString& language, const QString& path, const QStringList& reasons)
{
    // Keeps the message short however many values are bad: 5 reasons give the first three and then
    // "; …", while exactly 3 are listed without the dots.
    constexpr int kMostReasons = 3;
    // mid() copes with a shorter list, so a single reason stands alone without a separator.
    QString named = reasons.mid(0, kMostReasons).join(QStringLiteral("; "));
    if (reasons.size() > kMostReasons) {
        named += QStringLiteral("; …");
    }
    return pick(language,
        { .german = QStringLiteral(
              "%1 ist beschädigt (%2); was nicht verwendbar ist, wird durch die Vorgaben ersetzt."),
            .english = QStringLiteral("%1 is damaged (%2); what cannot be used is replaced by the defaults."),
            .italian = QStringLiteral(
                "%1 è danneggiato (%2); ciò che non si può usare è sostituito dai valori predefiniti."),
            .spanish = QStringLiteral(
                "%1 está dañado (%2); lo que no se puede usar se sustituye por los valores predeterminados."),
            .french = QStringLiteral(
                "%1 est endommagé (%2) ; ce qui est inutilisable est remplacé par les valeurs par défaut.") })
        .arg(path, named);
}

// A reason, not a sentence: it has no capital or full stop because it ends up inside brackets, as
// in "… cannot be read (it holds binary data, not text); the defaults are used."
QString PlayerTexts::binaryData(const QString& language)
{
    return pick(language,
        { .german = QStringLiteral("die Datei enthält Binärdaten statt Text"),
            .english = QStringLiteral("it holds binary data, not text"),
            .italian = QStringLiteral("contiene dati binari, non testo"),
            .spanish = QStringLiteral("contiene datos binarios, no texto"),
            .french = QStringLiteral("le fichier contient des données binaires, pas du texte") });
}

QString PlayerTexts::notAnIniLine(const QString& language, int line)
{
    return pick(language,
        { .german = QStringLiteral("Zeile %1 ist keine INI-Zeile"),
            .english = QStringLiteral("line %1 is not an INI line"),
            .italian = QStringLiteral("la riga %1 non è una riga INI"),
            .spanish = QStringLiteral("la línea %1 no es una línea INI"),
            .french = QStringLiteral("la ligne %1 n'est pas une ligne INI") })
        .arg(line);
}

// The value is the raw text from the file and may itself hold a "%1" or "%2"; filling both places
// in one call shows it as it stands. An empty value leaves nothing after the equals sign.
QString PlayerTexts::invalidValue(const QString& language, const QString& key, const QString& value)
{
    return pick(language,
        { .german = QStringLiteral("%1=%2 ist kein gültiger Wert"),
            .english = QStringLiteral("%1=%2 is not a valid value"),
            .italian = QStringLiteral("%1=%2 non è un valore valido"),
            .spanish = QStringLiteral("%1=%2 no es un valor válido"),
            .french = QStringLiteral("%1=%2 n'est pas une valeur valide") })
        .arg(key, value);
}

// Names the folder instead of a file, as the whole show is affected: without the list it has no
// slides.
QString PlayerTexts::noPictureList(const QString& language, const QString& folder)
{
    return pick(language,
        { .german = QStringLiteral("Die Vorführung %1 hat keine lesbare Bilderliste."),
            .english = QStringLiteral("The show %1 has no picture list that can be read."),
            .italian = QStringLiteral("La presentazione %1 non ha un elenco di immagini leggibile."),
            .spanish = QStringLiteral("La presentación %1 no tiene una lista de imágenes legible."),
            .french = QStringLiteral("Le diaporama %1 n'a pas de liste d'images lisible.") })
        .arg(folder);
}

// A full sentence with no places to fill, so it needs no arg() call.
QString PlayerTexts::nothingToPlay(const QString& language)
{
    return pick(language,
        { .german = QStringLiteral("Es gibt nichts abzuspielen."),
            .english = QStringLiteral("There is nothing to play."),
            .italian = QStringLiteral("Non c'è nulla da riprodurre."),
            .spanish = QStringLiteral("No hay nada que reproducir."),
            .french = QStringLiteral("Il n'y a rien à lire.") });
}

} // namespace vx
