/*
 * Turns the arguments and a few folders into a shows root, the show folders to play and the
 * player's texts. resolve() checks the first argument for a switch, then for a path, then for a
 * number. Each way that plays something settles showsRoot before readLanguage(), which looks for
 * Language.ini there.
 */
#include "PlayerStart.h"

#include "common/IniFile.h"
#include "common/PathUtils.h"
#include "show/ShowList.h"

#include <QDir>
#include <QFileInfo>

namespace vx {

namespace {

// readLanguage() derives each key from the position here, 100001 for the first and 100006 for the
// sixth, so a changed order would mix up the texts.
const QStringList kEnglishTexts { QStringLiteral("Next picture"), QStringLiteral("Previous picture"),
    QStringLiteral("Pause"), QStringLiteral("Continue"), QStringLiteral("End the show"),
    QStringLiteral("Press Esc to end the show.") };

// Only two characters match: "/s" and "-S" do, "/show" does not and is later taken as a path. The
// letter must be passed in lower case.
bool isSwitch(const QString& argument, QChar letter)
{
    return argument.size() == 2 && (argument[0] == u'/' || argument[0] == u'-')
        && argument[1].toLower() == letter;
}

bool holdsShows(const QString& folder)
{
    return !folder.isEmpty() && !ListShows(folder).empty();
}

QString absoluteFolder(const QString& path, const QString& base)
{
    // A relative path counts from base: "../a" from "/x/y/" gives "/x/a/". An absolute one ignores
    // base.
    return withTrailingSlash(QDir::cleanPath(QDir(base).absoluteFilePath(path)));
}

// The screen-saver folder of the documents folder; the German one first
// when the player runs under its German screen-saver name.
QString screenSaverFolder(const QString& programPath, const QString& documentsFolder)
{
    const QString documents = withTrailingSlash(documentsFolder);
    QStringList candidates { QStringLiteral("Brindelux_Screensaver/"),
        QStringLiteral("Vilmora_Screensaver/") };
    if (QFileInfo(programPath).fileName().contains(QLatin1String("Bildschirmschoner"), Qt::CaseInsensitive)) {
        candidates.swapItemsAt(0, 1);
    }
    for (const QString& name : candidates) {
        if (QFileInfo(documents + name).isDir()) {
            return documents + name;
        }
    }
    return {};
}

void readLanguage(PlayerStart& start)
{
    // The English texts go in first, so a missing file or an empty key leaves a usable text in
    // each place.
    start.texts = kEnglishTexts;
    const QString file = findFileCaseInsensitive(start.showsRoot, QStringLiteral("Language.ini"));
    if (file.isEmpty()) {
        return;
    }
    const TIniFile ini(file);
    const QString section = QStringLiteral("PLAYER");
    const QString language = ini.ReadString(section, QStringLiteral("Language"), QString()).trimmed();
    if (!language.isEmpty()) {
        start.language = language.toUpper();
    }
    start.photoArchiveMode
        = ini.ReadString(section, QStringLiteral("FIsKeVi"), QString()).trimmed().toUpper() == u"TRUE";
    for (int i = 0; i < kEnglishTexts.size(); ++i) {
        const QString text = ini.ReadString(section, QString::number(100001 + i), QString());
        if (!text.isEmpty()) {
            start.texts[i] = text;
        }
    }
}

QStringList allShows(const QString& root)
{
    QStringList folders;
    for (const ShowListItem& show : ListShows(root)) {
        // Plain joining works because root already ends in a slash.
        folders << root + show.folder + u'/';
    }
    return folders;
}

} // namespace

PlayerStart PlayerStart::resolve(const QStringList& arguments, const QString& programPath,
    const QString& workingFolder, const QString& documentsFolder)
{
    PlayerStart start;
    const QString working = withTrailingSlash(QDir(workingFolder).absolutePath());
    const QString first = arguments.value(0).trimmed();

    if (isSwitch(first, u'c') || isSwitch(first, u'p')) {
        start.nothingToDo = true;
        // Even with nothing to play, the list has its six entries.
        start.texts = kEnglishTexts;
        return start;
    }
    if (isSwitch(first, u's')) {
        start.screenSaver = true;
        const QString given = arguments.value(1).trimmed();
        start.showsRoot = !given.isEmpty() ? absoluteFolder(given, working)
                                           : screenSaverFolder(programPath, documentsFolder);
        // No folder was given and neither screen-saver folder exists.
        if (start.showsRoot.isEmpty()) {
            start.showsRoot = working;
        }
        readLanguage(start);
        start.showFolders = allShows(start.showsRoot);
        return start;
    }

    start.showsRoot = working;
    const QString ownFolder = withTrailingSlash(QFileInfo(programPath).absolutePath());
    // The working folder wins when both hold shows, and also stays when neither does.
    if (!holdsShows(working) && holdsShows(ownFolder)) {
        start.showsRoot = ownFolder;
    }

    bool isNumber = false;
    // "12" is read as a number, so a show folder of that name has to be given as "./12".
    const int index = first.toInt(&isNumber);
    if (!first.isEmpty() && !isNumber) {
        // A show folder given by its path.
        const QString folder = absoluteFolder(first, working);
        start.showFolders << folder;
        if (!holdsShows(start.showsRoot)) {
            // The slash must go first, or the path would name the show itself instead of its
            // parent: "/a/b/show/" gives "/a/b/".
            start.showsRoot = withTrailingSlash(QFileInfo(withoutTrailingSlash(folder)).absolutePath());
        }
        readLanguage(start);
        return start;
    }
    readLanguage(start);
    const QStringList shows = allShows(start.showsRoot);
    if (first.isEmpty()) {
        start.showFolders = shows;
    } else if (!shows.isEmpty()) {
        // Numbers count from 0: with 5 shows, 4 plays the last, while 5 and -1 play the first.
        start.showFolders << shows.value(index >= 0 && index < shows.size() ? index : 0);
    }
    return start;
}

} // namespace vx
