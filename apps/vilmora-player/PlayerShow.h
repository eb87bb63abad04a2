#pragma once

#include "common/Colors.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vx {

// One picture of a show as the player shows it.
struct PlayerSlide {
    QString path; // the picture in the show folder; empty for the maker's closing picture
    QString fileName; // as Pictures.ini lists it
    QString caption;
    QString effectName; // as Options.ini stores it ("Zufall", "Fade", ...)
    int seconds = 4; // how long the picture stays after its transition
};

// A show folder read for playing, with everything that could not be used
// listed in `skipped`. Reading never writes anything into the folder.
struct PlayerShow {
    QString folder; // ends in '/'
    QString title;
    std::vector<PlayerSlide> slides;
    QStringList music; // the music files in Audio.ini order that exist
    QStringList skipped; // one line per thing left out, for the viewer

    bool endlessPlay = false;
    bool fullscreen = true;
    bool arrowKeys = true; // stepping with the arrow keys
    bool captionsVisible = false;
    bool fileNamesVisible = false;
    ColorRef backgroundColor = 0;
    ColorRef textColor = 16777215;
    int textOffset = 0;
    QString fontName = QStringLiteral("Arial");
    int fontSize = 14;
    bool fontBold = false;
    bool branding = true; // the maker's closing picture after the last one

    // Reads Vilmora.ini, Pictures.ini, Options.ini, Settings.ini (the shows
    // root's when the show has none) and Audio.ini of `folder`. A picture
    // or music file that is missing, and a file that cannot be read, is
    // left out and named in `skipped` in `language`; a show without its
    // picture list has no slides.
    static PlayerShow load(const QString& folder, const QString& showsRoot, const QString& language);
};

} // namespace vx
