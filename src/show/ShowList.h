#pragma once

#include <QString>

#include <vector>

namespace vx {

// One show of the shows root as the show dialogs list it.
struct ShowListItem {
    QString folder; // the show folder's name (the real one, never parsed back from the text)
    QString title; // Titel of its Vilmora.ini; empty when untitled or missing

    // "folder title", as the list shows it.
    QString text() const;
};

// The shows of a shows root: every sub-folder that holds Vilmora.ini (found
// without regard to case), except the CD-ROM staging folder and the pseudo
// show "del" (names containing "CDROM-" or "DEL" in upper case). Listed by
// folder name; the player and the dialogs use this one order, so a show's
// position here is its index for the player.
std::vector<ShowListItem> ListShows(const QString& showsRoot);

// Ordered by title (a stable sort: equal titles keep the folder order, every
// show appears once), or back by folder name.
void SortShowsByTitle(std::vector<ShowListItem>& shows);
void SortShowsByFolder(std::vector<ShowListItem>& shows);

// The open show's index for the player: its position in ListShows, 0 when it is not listed.
int PlayerShowIndex(const QString& showsRoot, const QString& showFolder);

} // namespace vx
