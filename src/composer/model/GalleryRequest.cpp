/*
 * Turns the show's pictures into text lines for the web gallery and supplies the message that the
 * gallery is not available, in the user's language.
 */
#include "composer/model/GalleryRequest.h"

#include "common/LanguageLiterals.h"
#include "composer/model/ShowModel.h"

namespace vx {

QStringList GalleryPictureList(const ShowModel& model)
{
    QStringList lines;
    for (const PictureRow& row : model.pictures().rows()) {
        // A path "a.jpg" with the text "Sea" gives "a.jpg | Sea"; an empty text still leaves the
        // separator.
        lines << row.path + QStringLiteral(" | ") + row.text;
    }
    return lines;
}

QString GalleryUnavailableText(const QString& language)
{
    return pickByLanguage(language,
        { .german = QStringLiteral("Die Web-Galerie ist in dieser Version nicht verfügbar."),
            .english = QStringLiteral("The web gallery is not available in this version."),
            .italian = QStringLiteral("La galleria web non è disponibile in questa versione."),
            .spanish = QStringLiteral("La galería web no está disponible en esta versión."),
            .french = QStringLiteral("La galerie web n'est pas disponible dans cette version.") });
}

} // namespace vx
