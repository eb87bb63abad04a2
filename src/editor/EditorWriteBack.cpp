/*
 * Runs the chain of questions that decides whether an edited picture may replace its source file.
 * It only asks and returns a bool; the writing is left to the caller. The session tells what would
 * be lost for an item, the texts here put that into words, and the questions asked directly from
 * here go through the current Prompter. A question appears only if its loss applies, and the first
 * refusal ends the chain.
 */
#include "editor/EditorWriteBack.h"

#include "common/LanguageLiterals.h"
#include "editor/EditorSession.h"
#include "imaging/PictureWriteBack.h"
#include "platform/Prompter.h"

namespace vx {

namespace {

using L = LanguageLiterals;

// This is a tail, not a sentence: it opens with a colon, so other words must stand before it. The
// French form brings its own space before the colon.
const L kSaveWithout { .german = ": das Bild ohne diese Daten speichern?",
    .english = ": save the picture without it?",
    .italian = ": salvare l'immagine senza questi dati?",
    .spanish = ": ¿guardar la imagen sin estos datos?",
    .french = " : enregistrer l'image sans ces données ?" };

const L kTransparencyLost { .german
    = "Beim Speichern geht die Transparenz dieses Bildes verloren: durchsichtige "
      "Stellen werden undurchsichtig.\n\nTrotzdem speichern?",
    .english = "Saving loses the transparency of this picture: its see-through parts become opaque.\n\n"
               "Save it anyway?",
    .italian
    = "Salvando si perde la trasparenza di questa immagine: le parti trasparenti diventano opache.\n\n"
      "Salvare comunque?",
    .spanish = "Al guardar se pierde la transparencia de esta imagen: las partes transparentes se vuelven "
               "opacas.\n\n¿Guardar de todos modos?",
    .french = "L'enregistrement fait perdre la transparence de cette image : ses parties transparentes "
              "deviennent opaques.\n\nEnregistrer quand même ?" };

// Used for TransparencyLoss::Levels only. The wording names GIF, so it fits only while that value
// is reported for GIF files.
const L kTransparencyLevelsLost { .german = "Eine GIF-Datei kennt nur durchsichtige und undurchsichtige "
                                            "Bildpunkte: beim Speichern werden die halb durchsichtigen "
                                            "Stellen dieses Bildes ganz durchsichtig oder undurchsichtig.\n\n"
                                            "Trotzdem speichern?",
    .english = "A GIF file holds only see-through and opaque pixels: saving makes the partly see-through "
               "parts of this picture fully see-through or opaque.\n\nSave it anyway?",
    .italian = "Un file GIF contiene solo pixel trasparenti oppure opachi: salvando, le parti "
               "semitrasparenti di questa immagine diventano del tutto trasparenti oppure opache.\n\n"
               "Salvare comunque?",
    .spanish = "Un archivo GIF solo contiene píxeles transparentes u opacos: al guardar, las partes "
               "semitransparentes de esta imagen se vuelven totalmente transparentes u opacas.\n\n"
               "¿Guardar de todos modos?",
    .french = "Un fichier GIF ne contient que des pixels transparents ou opaques : l'enregistrement rend les "
              "parties semi-transparentes de cette image entièrement transparentes ou opaques.\n\n"
              "Enregistrer quand même ?" };

// Each translation must keep its %1, which QString::arg replaces with the bit count: 16 gives
// "This picture has 16 bits per colour channel".
const L kDepthLost { .german
    = "Dieses Bild hat %1 Bit je Farbkanal; beim Speichern wird es mit 8 Bit "
      "geschrieben, und die feineren Abstufungen gehen verloren.\n\nTrotzdem speichern?",
    .english = "This picture has %1 bits per colour channel; saving writes it with 8, and the finer shades "
               "are lost.\n\nSave it anyway?",
    .italian = "Questa immagine ha %1 bit per canale di colore; salvando viene scritta con 8 bit e le "
               "sfumature più fini vanno perse.\n\nSalvare comunque?",
    .spanish = "Esta imagen tiene %1 bits por canal de color; al guardar se escribe con 8 bits y los matices "
               "más finos se pierden.\n\n¿Guardar de todos modos?",
    .french = "Cette image a %1 bits par canal de couleur ; l'enregistrement l'écrit avec 8 bits, et les "
              "nuances les plus fines sont perdues.\n\nEnregistrer quand même ?" };

// Asks before a picture of more than 8 bits per colour channel is written
// from the editor's working copy, which holds 8.
bool confirmDepthLoss(
    const EditorSession& session, int index, const QString& language, const QString& caption)
{
    // The index is not checked here; the caller must have done so. Zero means no loss, and then no
    // question is asked.
    const int bits = session.bitsPerChannelLost(index);
    // arg binds more tightly than +, so it fills in the text alone. A path containing "%1" is
    // therefore left as it is.
    return bits == 0
        || Prompter::current().askYesNo(session.items()[size_t(index)].sourcePath + QStringLiteral("\n\n")
                + pickByLanguage(language, kDepthLost).arg(bits),
            caption);
}

} // namespace

bool confirmEditorWriteBack(
    const EditorSession& session, int index, const QString& language, const QString& caption)
{
    // Must come before any access to the items: the cast to size_t would turn -1 into a huge
    // position.
    if (index < 0 || index >= session.count()) {
        return false;
    }
    const EditorItem& item = session.items()[size_t(index)];
    // The || stops at the first refusal, so later questions are not shown after a No.
    if (!confirmWriteBack(language, caption, item.sourcePath, item.original)
        || !confirmMetadataLoss(language, caption, item.sourcePath, item.original, kSaveWithout)
        || !confirmDepthLoss(session, index, language, caption)) {
        return false;
    }
    const TransparencyLoss loss = session.transparencyLoss(index);
    // None passes without a question, Levels selects the GIF text, and any other value is worded
    // as a complete loss.
    return loss == TransparencyLoss::None
        || Prompter::current().askYesNo(item.sourcePath + QStringLiteral("\n\n")
                + pickByLanguage(
                    language, loss == TransparencyLoss::Levels ? kTransparencyLevelsLost : kTransparencyLost),
            caption);
}

} // namespace vx
