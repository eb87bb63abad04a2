/*
 * Compares the shared TWindowsInfo record with the folder settings it is filled from, and checks
 * which locales count as a German system.
 */
#include "platform/WindowsInfo.h"

#include "common/Folders.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(WindowsInfoTest, FoldersComeFromTheFolderSettings)
{
    const TWindowsInfo& info = WindowsInfo();
    const Folders& folders = Folders::instance();
    // These four folders carry no trailing slash, while Folders ends its paths with one;
    // TempFolder keeps it.
    EXPECT_EQ(info.DesktopFolder + '/', folders.desktopDir());
    EXPECT_EQ(info.PersonalFolder + '/', folders.documentsDir());
    EXPECT_EQ(info.AppDataFolder + '/', folders.appDataDir());
    EXPECT_EQ(info.SystemRootFolder + '/', folders.systemDir());
    EXPECT_EQ(info.TempFolder, folders.tempDir());
    EXPECT_TRUE(info.TempFolder.endsWith('/'));
    EXPECT_TRUE(QFileInfo(info.TempFolder).isDir());
    for (const QString* special :
        { &info.DesktopFolder, &info.PersonalFolder, &info.AppDataFolder, &info.SystemRootFolder }) {
        EXPECT_FALSE(special->isEmpty());
        EXPECT_FALSE(special->endsWith('/')) << special->toStdString();
    }
    EXPECT_TRUE(info.OSName.isEmpty());
    EXPECT_TRUE(info.WabFileName.isEmpty());
    // Repeated calls return the same object, so references to it may be kept.
    EXPECT_EQ(&WindowsInfo(), &info);
}

TEST(WindowsInfoTest, GermanSystemMeansGermanAsInGermany)
{
    const struct {
        const char* locale;
        bool german;
    } cases[]
        = { { "de_DE", true }, { "de_AT", false }, { "de_CH", false }, { "en_US", false }, { "C", false } };
    // Language alone is not enough: de_AT and de_CH are German too, but only de_DE gives true
    // here.
    for (const auto& c : cases) {
        EXPECT_EQ(TWindowsInfo::isGermanSystem(QLocale(c.locale)), c.german) << c.locale;
    }
}

} // namespace
} // namespace vx
