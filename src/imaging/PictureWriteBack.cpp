/*
 * Writes a changed picture back over its own file, and puts into words what that would lose.
 * Loading gathers the facts a caller needs into a PictureOriginal: damage, page count,
 * transparency, and the metadata that fails a trial run. The confirm functions turn those facts
 * into Yes/No questions, and writePictureBack then encodes in the format found in the file, adds
 * the old metadata and replaces the file. It asks nothing itself, so the questions belong between
 * loading and writing. The sentences are kept here in five languages, with numbered places for
 * names and counts.
 */
#include "imaging/PictureWriteBack.h"

#include "common/AtomicFile.h"
#include "common/FileError.h"
#include "common/LanguageLiterals.h"
#include "imaging/PictureWriter.h"
#include "imaging/Transparency.h"
#include "platform/Prompter.h"

#include <QFileInfo>

namespace vx {

namespace {

using L = LanguageLiterals;

// libjpeg's words for data that ends before the picture does.
bool isCutOff(const QString& damage)
{
    // Found anywhere in the text, as in "Premature end of JPEG file"; any other complaint gets the
    // general sentence with the decoder's words in it.
    return damage.contains(QLatin1String("Premature end"), Qt::CaseInsensitive);
}

const L kLowerPartMissing { .german = "Der untere Teil dieses Bildes fehlt: die Datei endet zu früh.",
    .english = "The lower part of this picture is missing: the file ends too early.",
    .italian = "Manca la parte inferiore di questa immagine: il file termina troppo presto.",
    .spanish = "Falta la parte inferior de esta imagen: el archivo termina antes de tiempo.",
    .french = "La partie inférieure de cette image manque : le fichier se termine trop tôt." };
// %1 takes the decoder's own text, which is not translated.
const L kDamaged { .german = "Dieses Bild ist beschädigt (%1).",
    .english = "This picture is damaged (%1).",
    .italian = "Questa immagine è danneggiata (%1).",
    .spanish = "Esta imagen está dañada (%1).",
    .french = "Cette image est endommagée (%1)." };
// Follows the damage sentence when a picture is opened; kWriteDamaged takes its place when the
// picture is about to be written.
const L kShownGrey { .german = "Was fehlt, wird grau gezeigt.",
    .english = "What is missing is shown grey.",
    .italian = "Ciò che manca viene mostrato in grigio.",
    .spanish = "Lo que falta se muestra en gris.",
    .french = "Ce qui manque est affiché en gris." };
const L kWriteDamaged { .german = "Beim Speichern wird das Bild so, wie es jetzt gezeigt wird, über die Datei "
                                  "geschrieben; der Rest der ursprünglichen Datei geht verloren.\n\n"
                                  "Trotzdem speichern?",
    .english = "Saving writes the picture as it is shown now over the file; what is left of the original "
               "file is lost.\n\nSave it anyway?",
    .italian = "Salvando, l'immagine viene scritta sul file così come è mostrata ora; ciò che resta del file "
               "originale va perso.\n\nSalvare comunque?",
    .spanish = "Al guardar, la imagen se escribe sobre el archivo tal como se muestra ahora; lo que queda del "
               "archivo original se pierde.\n\n¿Guardar de todos modos?",
    .french = "L'enregistrement écrit l'image telle qu'elle est affichée maintenant sur le fichier ; ce qui "
              "reste du fichier d'origine est perdu.\n\nEnregistrer quand même ?" };
// %1 is the number of all pages, %2 the number that would be lost: a file of 5 pages gives 5 and
// 4. Every translation needs both places, because confirmWriteBack fills them in this order.
const L kWritePages { .german = "Diese TIFF-Datei enthält %1 Seiten. Nur die erste Seite wird gezeigt und "
                                "bearbeitet; beim Speichern wird sie allein über die Datei geschrieben, und "
                                "die übrigen %2 Seiten gehen verloren.\n\nTrotzdem speichern?",
    .english = "This TIFF file holds %1 pages. Only the first page is shown and changed; saving writes it "
               "alone over the file, and the other %2 pages are lost.\n\nSave it anyway?",
    .italian = "Questo file TIFF contiene %1 pagine. Solo la prima pagina viene mostrata e modificata; "
               "salvando viene scritta da sola sul file e le altre %2 pagine vanno perse.\n\n"
               "Salvare comunque?",
    .spanish = "Este archivo TIFF contiene %1 páginas. Solo la primera página se muestra y se modifica; al "
               "guardar se escribe sola sobre el archivo y las otras %2 páginas se pierden.\n\n"
               "¿Guardar de todos modos?",
    .french = "Ce fichier TIFF contient %1 pages. Seule la première page est affichée et modifiée ; "
              "l'enregistrement l'écrit seule sur le fichier et les %2 autres pages sont perdues.\n\n"
              "Enregistrer quand même ?" };

const L kWriteFrames { .german = "Diese GIF-Datei ist eine Animation aus %1 Bildern. Nur das erste Bild wird "
                                 "gezeigt und bearbeitet; beim Speichern wird es allein über die Datei "
                                 "geschrieben, und die übrigen %2 Bilder gehen verloren.\n\nTrotzdem speichern?",
    .english = "This GIF file is an animation of %1 pictures. Only the first picture is shown and changed; "
               "saving writes it alone over the file, and the other %2 pictures are lost.\n\nSave it anyway?",
    .italian = "Questo file GIF è un'animazione di %1 immagini. Solo la prima immagine viene mostrata e "
               "modificata; salvando viene scritta da sola sul file e le altre %2 immagini vanno perse.\n\n"
               "Salvare comunque?",
    .spanish = "Este archivo GIF es una animación de %1 imágenes. Solo la primera imagen se muestra y se "
               "modifica; al guardar se escribe sola sobre el archivo y las otras %2 imágenes se pierden.\n\n"
               "¿Guardar de todos modos?",
    .french = "Ce fichier GIF est une animation de %1 images. Seule la première image est affichée et "
              "modifiée ; l'enregistrement l'écrit seule sur le fichier et les %2 autres images sont "
              "perdues.\n\nEnregistrer quand même ?" };

// This and the four sentences below end without a full stop, because the caller's words are joined
// directly to them to form the question. Here %1 is the block and %2 the file name; in the others
// %1 is the file name.
const L kBlockNotKept { .german = "Der %1-Block von %2 kann nicht zurückgeschrieben werden",
    .english = "The %1 block of %2 cannot be written back",
    .italian = "Il blocco %1 di %2 non può essere riscritto",
    .spanish = "El bloque %1 de %2 no se puede volver a escribir",
    .french = "Le bloc %1 de %2 ne peut pas être réécrit" };
const L kXmpExtensionNotKept { .german
    = "Der erweiterte Teil des XMP-Blocks von %1 kann nicht zurückgeschrieben werden",
    .english = "The extended part of the XMP block of %1 cannot be written back",
    .italian = "La parte estesa del blocco XMP di %1 non può essere riscritta",
    .spanish = "La parte extendida del bloque XMP de %1 no se puede volver a escribir",
    .french = "La partie étendue du bloc XMP de %1 ne peut pas être réécrite" };
const L kProfileNotKept { .german = "Das Farbprofil von %1 kann nicht zurückgeschrieben werden",
    .english = "The colour profile of %1 cannot be written back",
    .italian = "Il profilo colore di %1 non può essere riscritto",
    .spanish = "El perfil de color de %1 no se puede volver a escribir",
    .french = "Le profil de couleur de %1 ne peut pas être réécrit" };
const L kCommentNotKept { .german = "Der Kommentar von %1 kann nicht zurückgeschrieben werden",
    .english = "The comment of %1 cannot be written back",
    .italian = "Il commento di %1 non può essere riscritto",
    .spanish = "El comentario de %1 no se puede volver a escribir",
    .french = "Le commentaire de %1 ne peut pas être réécrit" };
const L kMetadataNotKept { .german = "Die Metadaten von %1 können nicht zurückgeschrieben werden",
    .english = "The metadata of %1 cannot be written back",
    .italian = "I metadati di %1 non possono essere riscritti",
    .spanish = "Los metadatos de %1 no se pueden volver a escribir",
    .french = "Les métadonnées de %1 ne peuvent pas être réécrites" };

// A small picture of the kind a write-back writes, to try the metadata on.
constexpr QSize kSampleSize(8, 8);

// The sentence shared by the notice on opening and the question before writing, so that both
// describe the damage alike. Expects original.damage not to be empty; both callers test that
// first.
QString damageSentence(const QString& language, const PictureOriginal& original)
{
    return isCutOff(original.damage) ? pickByLanguage(language, kLowerPartMissing)
                                     : pickByLanguage(language, kDamaged).arg(original.damage);
}

// Maps what a file holds to the way it is written again. BMP always gives 24 bits here, as the
// picture itself is not known; writePictureBack moves to 32 bits when there is transparency to
// keep.
SaveFormat saveFormatOf(PictureFormat format, const QString& path)
{
    switch (format) {
    case PictureFormat::Jpeg:
        return SaveFormat::Jpeg422;
    case PictureFormat::Png:
        return SaveFormat::Png;
    case PictureFormat::Tiff:
        return SaveFormat::TiffLzw;
    case PictureFormat::Bmp:
        return SaveFormat::Bmp24;
    case PictureFormat::Gif:
        return SaveFormat::Gif8;
    case PictureFormat::Unknown:
        break;
    }
    // Reached for Unknown, so that a file of another kind is refused before anything is encoded or
    // written.
    throw FileError(path, QStringLiteral("the file is not a picture the program can write"));
}

// The bits of each colour channel the decoded picture holds.
int bitsPerChannel(const QImage& picture)
{
    // Grayscale16 has to be named, because its depth is only 16 bits per pixel and would otherwise
    // count as 8 per channel. A depth of 64 is four channels of 16 bits.
    if (picture.format() == QImage::Format_Grayscale16 || picture.depth() == 64) {
        return 16;
    }
    // A depth of 128 is four channels of 32 bits. Everything else is reported as 8, pictures with
    // fewer bits included.
    return picture.depth() > 64 ? 32 : 8;
}

} // namespace

QImage loadPictureForChange(const QString& path, PictureOriginal* original)
{
    // Collected in a local and copied out at the end, so that an exception on the way leaves the
    // caller's structure as it was.
    PictureOriginal facts;
    QImage picture = loadPicture(path, &facts.damage);
    facts.format = sniffPictureFormat(path);
    facts.pages = picturePageCount(path);
    facts.transparent = hasTransparency(picture);
    facts.bitsPerChannel = bitsPerChannel(picture);
    // saveFormatOf throws for Unknown; with this test a picture that can be decoded but not
    // written back still loads, with no metadata listed as lost.
    if (facts.format != PictureFormat::Unknown) {
        // The trial needs a file of the right format, not the real picture, so a small white one
        // saves encoding the whole picture just to look at its metadata. Without an alpha channel
        // it also suits every format.
        QImage sample(kSampleSize, QImage::Format_RGB32);
        sample.fill(Qt::white);
        facts.metadataNotKept = metadataBlocksNotKept(path,
            encodePicture(sample, saveFormatOf(facts.format, path), JpegQualityFactor::Factor4), kSampleSize,
            &facts.metadataNotKeptInPart);
    }
    // Null is allowed, for a caller that wants only the picture.
    if (original) {
        *original = facts;
    }
    return picture;
}

void writePictureBack(
    const QImage& picture, const QString& path, JpegQualityFactor quality, MetadataBlocks leftOut)
{
    // The format of what the file holds, not of its name: a PNG named ".jpg" stays a PNG.
    SaveFormat format = saveFormatOf(sniffPictureFormat(path), path);
    // The 24-bit form has no room for alpha. The test is on the pixels, so a picture with an alpha
    // channel that is opaque throughout stays at 24 bits.
    if (format == SaveFormat::Bmp24 && hasTransparency(picture)) {
        format = SaveFormat::Bmp32; // under the header with the alpha mask
    }
    QByteArray data;
    try {
        data = encodePicture(picture, format, quality);
    } catch (const FileError& error) {
        // The encoders know no path and throw with an empty one; the reason is kept and the file's
        // name is added for the message.
        throw FileError(path, error.reason());
    }
    // Has to come before the write, since the blocks are taken from the old file still at path.
    // The size is that of the changed picture: one of 4000 x 3000 turned by 90 degrees is passed
    // as 3000 x 4000.
    data = withPictureMetadata(path, data, picture.size(), leftOut);
    // The first step that touches the file. Whatever throws above leaves it unchanged.
    writeFileAtomically(path, data, Durability::Durable);
}

// Has to agree with what the encoders do: a format that gains or loses alpha there needs its case
// changed here, or the user is told the wrong thing.
TransparencyLoss transparencyLoss(const QImage& picture, PictureFormat format)
{
    if (!hasTransparency(picture)) {
        return TransparencyLoss::None;
    }
    switch (format) {
    case PictureFormat::Png:
    case PictureFormat::Tiff:
    case PictureFormat::Bmp:
        return TransparencyLoss::None;
    case PictureFormat::Gif:
        // encodeGif8 divides at half opacity: a pixel with alpha 100 becomes see-through, one with
        // 200 opaque. Pixels at 0 or 255 come through unchanged, so without levels in between
        // nothing is lost.
        return hasPartialTransparency(picture) ? TransparencyLoss::Levels : TransparencyLoss::None;
    case PictureFormat::Jpeg:
    case PictureFormat::Unknown:
        break;
    }
    // Unknown ends here too, although saveFormatOf refuses to write it.
    return TransparencyLoss::All;
}

QString damagedPictureText(const QString& language, const QString& path, const PictureOriginal& original)
{
    if (original.damage.isEmpty()) {
        return QString();
    }
    // The path is joined on after the places are filled, so a "%1" in a file name stays as it is.
    return path + QStringLiteral("\n\n") + damageSentence(language, original) + QLatin1Char(' ')
        + pickByLanguage(language, kShownGrey);
}

bool confirmWriteBack(
    const QString& language, const QString& caption, const QString& path, const PictureOriginal& original)
{
    // The damage is asked about first, and a No ends the matter without the question about pages.
    if (!original.damage.isEmpty()
        && !Prompter::current().askYesNo(path + QStringLiteral("\n\n") + damageSentence(language, original)
                + QLatin1Char(' ') + pickByLanguage(language, kWriteDamaged),
            caption)) {
        return false;
    }
    // A count of 1 asks nothing. Each arg fills the lowest place left, so the total goes to %1 and
    // the rest to %2; the GIF wording speaks of pictures instead of pages.
    if (original.pages > 1
        && !Prompter::current().askYesNo(path + QStringLiteral("\n\n")
                + pickByLanguage(language, original.format == PictureFormat::Gif ? kWriteFrames : kWritePages)
                      .arg(original.pages)
                      .arg(original.pages - 1),
            caption)) {
        return false;
    }
    return true;
}

QString metadataNotKeptText(const QString& language, MetadataBlock block, const QString& path, bool inPart)
{
    const QString name = QFileInfo(path).fileName();
    switch (block) {
    case MetadataBlock::Exif:
        // Both texts are given in one call, so a file name that itself contains "%1" or "%2" is
        // not filled in again.
        return pickByLanguage(language, kBlockNotKept).arg(QStringLiteral("EXIF"), name);
    case MetadataBlock::Xmp:
        // XMP is the one block with a wording for a partial loss; for the others inPart makes no
        // difference.
        return inPart ? pickByLanguage(language, kXmpExtensionNotKept).arg(name)
                      : pickByLanguage(language, kBlockNotKept).arg(QStringLiteral("XMP"), name);
    case MetadataBlock::Iptc:
        return pickByLanguage(language, kBlockNotKept).arg(QStringLiteral("IPTC"), name);
    case MetadataBlock::ColourProfile:
        return pickByLanguage(language, kProfileNotKept).arg(name);
    case MetadataBlock::Comment:
        return pickByLanguage(language, kCommentNotKept).arg(name);
    case MetadataBlock::Unsorted:
        break;
    }
    // For metadata that cannot be assigned to a named block, and for any value without a case
    // above.
    return pickByLanguage(language, kMetadataNotKept).arg(name);
}

bool confirmMetadataLoss(const QString& language, const QString& caption, const QString& path,
    const PictureOriginal& original, const LanguageLiterals& goOnWithout)
{
    // One question per block, and the first No stops the rest. True therefore means that the user
    // gave up every listed block, so the same set can be passed to writePictureBack as leftOut.
    for (const MetadataBlock block : metadataBlockList(original.metadataNotKept)) {
        if (!Prompter::current().askYesNo(
                metadataNotKeptText(language, block, path, original.metadataNotKeptInPart.testFlag(block))
                    + pickByLanguage(language, goOnWithout),
                caption)) {
            return false;
        }
    }
    return true;
}

} // namespace vx
