/*
 * Tests how shows are listed, sorted and numbered for the player. The tests write small show
 * folders into a fresh root and compare the results with the expected texts or positions. The
 * listing's order by folder name is the base for the rest: sorting by folder returns to it, and
 * the player's index counts in it.
 */
#include "show/ShowList.h"

#include "common/FileFixtures.h"
#include "support/TestEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

void makeShow(
    const QString& root, const QString& folder, const QByteArray& title, const char* iniName = "Vilmora.ini")
{
    QDir().mkpath(root + folder);
    vx::test::writeRaw(root + folder + "/" + iniName, "[VILMORA]\r\nTitel=" + title + "\r\nTime=4\r\n");
}

QStringList texts(const std::vector<vx::ShowListItem>& shows)
{
    QStringList out;
    for (const auto& s : shows) {
        out << s.text();
    }
    return out;
}

TEST(ShowList, ListsOnlyRealShows)
{
    const QString root = vx::test::freshDir("shows");
    makeShow(root, "Vilmora_0002", "Sommer");
    makeShow(root, "Brindelux_0007", "Winter");
    makeShow(root, "del", "SPECIALDUMMY");
    makeShow(root, "CDROM-Vilmora", "x");
    QDir().mkpath(root + "Vilmora_0003"); // no Vilmora.ini
    makeShow(root, "Vilmora_0004", "specialdummy ", "VILMORA.INI"); // made on Windows, untitled
    // A title of specialdummy counts as none despite its lower case and trailing space, so just
    // the folder name and the separating space remain.
    EXPECT_EQ(texts(vx::ListShows(root)),
        QStringList({ "Brindelux_0007 Winter", "Vilmora_0002 Sommer", "Vilmora_0004 " }));
    EXPECT_TRUE(vx::ListShows(root + "missing/").empty());
}

TEST(ShowList, SortingByTitleIsStableAndKeepsEveryShow)
{
    const QString root = vx::test::freshDir("shows");
    makeShow(root, "Vilmora_0001", "Beta");
    makeShow(root, "Vilmora_0002", "Alpha");
    makeShow(root, "Vilmora_0003", "Beta");
    makeShow(root, "Brindelux_0010", "Alpha");
    auto shows = vx::ListShows(root);
    vx::SortShowsByTitle(shows);
    // Equal titles keep the listing's order: Brindelux_0010 stays before Vilmora_0002, both Alpha.
    EXPECT_EQ(texts(shows),
        QStringList(
            { "Brindelux_0010 Alpha", "Vilmora_0002 Alpha", "Vilmora_0001 Beta", "Vilmora_0003 Beta" }));
    vx::SortShowsByFolder(shows);
    EXPECT_EQ(texts(shows), texts(vx::ListShows(root)));
}

TEST(ShowList, PlayerIndexIsThePositionInTheListing)
{
    const QString root = vx::test::freshDir("shows");
    makeShow(root, "Vilmora_0001", "A");
    makeShow(root, "Vilmora_0005", "B");
    makeShow(root, "Vilmora_0009", "C");
    EXPECT_EQ(vx::PlayerShowIndex(root, root + "Vilmora_0009"), 2);
    EXPECT_EQ(vx::PlayerShowIndex(root, root + "Vilmora_0005/"), 1);
    // An unknown folder gives 0, the same value as the first show.
    EXPECT_EQ(vx::PlayerShowIndex(root, root + "Vilmora_0042"), 0); // not saved yet
}

} // namespace
