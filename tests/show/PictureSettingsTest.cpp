/*
 * Checks how time texts are accepted and read, how captions are made from file names, and how the
 * commands put such values into the rows of a ShowModel. The conversions are called directly with
 * a text or a number. The commands run on three rows held in memory, so no show has to be loaded
 * from disk.
 */
#include "show/PictureSettings.h"

#include "show/MusicList.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(PictureSettings, TypedTimes)
{
    // Accepted are whole numbers from 1 to 750, with or without the unit. The text is kept as
    // typed and " sec" is added only if the unit is missing, so " 5 " becomes " 5  sec" with two
    // blanks. A null pointer stands for a refused text.
    const std::pair<const char*, const char*> cases[] = {
        { "7", "7 sec" },
        { "7 sec", "7 sec" },
        { "300 Sec", "300 Sec" },
        { " 5 ", " 5  sec" },
        { "750", "750 sec" },
        { "751", nullptr }, // longer than any control offers
        { "2147483648", nullptr }, // beyond a whole number
        { "0", nullptr },
        { "-1", nullptr },
        { "1.5", nullptr },
        { "sec", nullptr },
        { "", nullptr },
    };
    for (const auto& [typed, kept] : cases) {
        const std::optional<QString> result = AcceptedTimeText(QString::fromLatin1(typed));
        if (kept) {
            ASSERT_TRUE(result.has_value()) << typed;
            EXPECT_EQ(*result, QString::fromLatin1(kept));
        } else {
            EXPECT_FALSE(result.has_value()) << typed;
        }
    }
}

// The show player and the video read a time text alike; what they cannot
// use is nothing, and both then show the picture for their default time.
TEST(PictureSettings, DisplayTimes)
{
    // Zero and no value are different results: an empty text, a unit alone and "0" read as 0,
    // while a text that is no whole number, is negative or exceeds 86400 gives no value. The limit
    // is wider than the 750 for typed times.
    const struct {
        const char* text;
        std::optional<int> seconds;
    } cases[] = {
        { "7", 7 },
        { "7 sec", 7 },
        { "12 SEC", 12 },
        { " 3 Sec ", 3 },
        { "", 0 },
        { " sec", 0 },
        { "0", 0 },
        { "86400 sec", 86400 }, // a day
        { "86401", std::nullopt },
        { "-3 sec", std::nullopt },
        { "2147483648", std::nullopt },
        { "2.5 sec", std::nullopt },
        { "soon", std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplaySeconds(QString::fromLatin1(c.text)), c.seconds) << c.text;
    }
}

TEST(PictureSettings, CaptionFromFileName)
{
    // The extension goes, underscores become blanks and each word gets a capital. Underscores at
    // either end leave no blank behind, as the next line shows.
    EXPECT_EQ(TextFromFileName("summer_at_sea.JPG"), "Summer At Sea");
    EXPECT_EQ(TextFromFileName("_beach_"), "Beach");
    EXPECT_EQ(TextFromFileName("Morgenrot"), "Morgenrot");
}

class PictureSettingsCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rows differ only in their file names, so a changed cell shows which row a command
        // has touched.
        std::vector<PictureRow> rows(3);
        const char* names[] = { "summer_at_sea", "Hill", "Night" };
        for (int i = 0; i < 3; ++i) {
            rows[std::size_t(i)].fileName = QString::fromLatin1(names[i]);
            rows[std::size_t(i)].time = "4 sec";
            rows[std::size_t(i)].text = "old";
            rows[std::size_t(i)].effect = "Fade";
        }
        model.pictures().setRows(rows);
    }
    // Reads the cells through the item model's edit role instead of from the rows themselves.
    QStringList column(PictureColumn c) const
    {
        QStringList values;
        for (int i = 0; i < model.pictures().count(); ++i) {
            values << model.pictures().index(i, c).data(Qt::EditRole).toString();
        }
        return values;
    }
    ShowModel model;
};

TEST_F(PictureSettingsCommands, ManyPicturesAtOnce)
{
    SetPictureTimes(model, { 0, 2 }, 300);
    EXPECT_EQ(column(GTime), (QStringList { "300 sec", "4 sec", "300 sec" }));
    EXPECT_TRUE(model.showModified());
    // Out of range: kept to the longest and the shortest time.
    SetPictureTimes(model, { 0 }, 2147483647);
    // Row 0 ends at 750 and row 2 at 1, the same limits that typed times have. Row 1 is not named
    // in either call and keeps its 4.
    SetPictureTimes(model, { 2 }, -3);
    EXPECT_EQ(column(GTime), (QStringList { "750 sec", "4 sec", "1 sec" }));

    SetCaptionsFromFileNames(model, { 0 });
    EXPECT_EQ(column(GText), (QStringList { "Summer At Sea", "old", "old" }));
    // OtherRows turns the selection round: for { 0 } it gives rows 1 and 2, so the caption just
    // set remains.
    DeleteCaptions(model, OtherRows(model.pictures(), { 0 }));
    EXPECT_EQ(column(GText), (QStringList { "Summer At Sea", "", "" }));

    SetPictureEffects(model, OtherRows(model.pictures(), { 1 }), "Random");
    EXPECT_EQ(column(GEffect), (QStringList { "Random", "Fade", "Random" }));
}

TEST_F(PictureSettingsCommands, TotalTimeCountsTheTransitionAndEmptyCells)
{
    // Clears one time, so that the sum also covers a picture without a time of its own.
    model.pictures().setField(2, GTime, QString());
    // 4 + 1, 4 + 1 and 5 for the empty cell.
    EXPECT_EQ(MusicList::CountShowTime(model.pictures()), 15);
}

TEST(PictureSettings, TimeMenuEntries)
{
    EXPECT_EQ(TimeMenuEntryOf(666)->seconds, 1);
    EXPECT_FALSE(TimeMenuEntryOf(666)->selectedOnly);
    EXPECT_EQ(TimeMenuEntryOf(643)->seconds, 60);
    EXPECT_TRUE(TimeMenuEntryOf(643)->selectedOnly);
    // A number without an entry gives an empty result, not an entry of zero seconds.
    EXPECT_FALSE(TimeMenuEntryOf(1141).has_value());
}

} // namespace
} // namespace vx
