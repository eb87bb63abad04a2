/*
 * Lists the shows of a folder by reading the disk, with nothing kept between calls. The listing
 * filters the sub-folders by name, then takes each title from the show's ini file. The player
 * index is a position in that fresh listing, so it does not fit a list that was sorted by title.
 */
#include "show/ShowList.h"

#include "common/IniFile.h"
#include "common/PathUtils.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace vx {

namespace {

// Must stay in upper case, since it is compared with the upper-cased title.
const QString kUntitled = QStringLiteral("SPECIALDUMMY");

bool isListedFolderName(const QString& name)
{
    QString upper = name.toUpper();
    // Tested on the whole name, before a prefix is cut off.
    if (upper.contains(QLatin1String("CDROM-"))) {
        return false;
    }
    // "del" is the pseudo show; the "BrinDELux_" prefix itself does not count.
    for (const QLatin1String prefix : { QLatin1String("VILMORA_"), QLatin1String("BRINDELUX_") }) {
        // At most one prefix goes: "Brindelux_0003" leaves "0003" and is listed, "Brindelux_del"
        // leaves "DEL" and is not.
        if (upper.startsWith(prefix)) {
            upper.remove(0, prefix.size());
            break;
        }
    }
    return !upper.contains(QLatin1String("DEL"));
}

} // namespace

QString ShowListItem::text() const
{
    return folder + QLatin1Char(' ') + title;
}

std::vector<ShowListItem> ListShows(const QString& showsRoot)
{
    std::vector<ShowListItem> shows;
    const QDir root(showsRoot);
    const QStringList folders
        = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QString& folder : folders) {
        if (!isListedFolderName(folder)) {
            continue;
        }
        const QString ini
            = findFileCaseInsensitive(withTrailingSlash(showsRoot) + folder, QStringLiteral("Vilmora.ini"));
        if (ini.isEmpty() || !QFileInfo(ini).isFile()) {
            continue;
        }
        QString title = TIniFile(ini)
                            .ReadString(QStringLiteral("VILMORA"), QStringLiteral("Titel"), QString())
                            .trimmed();
        if (title.toUpper() == kUntitled) {
            title.clear();
        }
        shows.push_back({ folder, title });
    }
    return shows;
}

void SortShowsByTitle(std::vector<ShowListItem>& shows)
{
    // Untitled shows have an empty title and so come before the titled ones.
    std::stable_sort(shows.begin(), shows.end(), [](const ShowListItem& a, const ShowListItem& b) {
        return QString::localeAwareCompare(a.title, b.title) < 0;
    });
}

void SortShowsByFolder(std::vector<ShowListItem>& shows)
{
    std::stable_sort(shows.begin(), shows.end(), [](const ShowListItem& a, const ShowListItem& b) {
        return a.folder.compare(b.folder, Qt::CaseInsensitive) < 0;
    });
}

int PlayerShowIndex(const QString& showsRoot, const QString& showFolder)
{
    // Without its trailing '/' the path's last part is the folder name; with it, fileName() would
    // be empty.
    const QString name = QFileInfo(withoutTrailingSlash(showFolder)).fileName();
    const std::vector<ShowListItem> shows = ListShows(showsRoot);
    for (std::size_t i = 0; i < shows.size(); ++i) {
        // Case counts here, unlike in the sort order.
        if (shows[i].folder == name) {
            return int(i);
        }
    }
    // Also the index of the first show, so a caller cannot tell the two cases apart.
    return 0;
}

} // namespace vx
