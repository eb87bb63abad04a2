/*
 * Turns a failed attempt to open a document into one of two messages. The opener passed in reports
 * no more than true or false, so the reason is worked out afterwards from the name and from what
 * is on the disk, and the text is built in the current language with the name on a line of its
 * own.
 */
#include "composer/DocumentOpening.h"

#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace vx {

QString DocumentMissingText(const QString& languageId, const QString& name)
{
    return pickByLanguage(languageId,
               { .german = QStringLiteral("Nicht gefunden:"),
                   .english = QStringLiteral("Not found:"),
                   .italian = QStringLiteral("Non trovato:"),
                   .spanish = QStringLiteral("No encontrado:"),
                   .french = QStringLiteral("Introuvable :") })
        + QLatin1Char('\n') + name;
}

QString NoProgramForDocumentText(const QString& languageId, const QString& name)
{
    return pickByLanguage(languageId,
               { .german
                   = QStringLiteral("Auf diesem Computer ist kein Programm eingerichtet, das dies öffnet:"),
                   .english = QStringLiteral("No program on this computer is set up to open this:"),
                   .italian = QStringLiteral("Nessun programma su questo computer è impostato per aprire:"),
                   .spanish = QStringLiteral("Ningún programa de este equipo está configurado para abrir:"),
                   .french
                   = QStringLiteral("Aucun programme de cet ordinateur n'est configuré pour ouvrir :") })
        + QLatin1Char('\n') + name;
}

void SayDocumentNotOpened(const QString& name)
{
    const QUrl url(name);
    // No scheme, or the file scheme, counts as local. Only a local name is looked up on the disk
    // and shown with native separators; an https address skips the lookup and gets the "no
    // program" text with the name unchanged.
    const bool local = url.scheme().isEmpty() || url.isLocalFile();
    const QString path = url.isLocalFile() ? url.toLocalFile() : name;
    const QString shown = local ? QDir::toNativeSeparators(path) : name;
    Prompter::current().showMessage(local && !QFileInfo::exists(path)
            ? DocumentMissingText(CurrentLanguage(), shown)
            : NoProgramForDocumentText(CurrentLanguage(), shown));
}

bool OpenDocumentOrSay(const std::function<bool(const QString&)>& open, const QString& name)
{
    // An empty function counts as a failed opening, so the user gets a message in that case too.
    if (open && open(name)) {
        return true;
    }
    SayDocumentNotOpened(name);
    return false;
}

} // namespace vx
