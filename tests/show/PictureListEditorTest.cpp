/*
 * Runs the list editor against a real store and JPEG files on disk, then checks the model's rows,
 * its modified flag and the files in the show folder. The fixture makes a folder tree, openShow
 * writes a small show there and loads it, and sourcePictures fills the rows that can be added
 * from. Editor, store and tests share one ShowModel, so the effect of an edit is read back from
 * the model. useFolder has to run before openShow, which builds its paths from root. Tests with a
 * table of cases call both again for each case, so that no edit carries over into the next.
 */
#include "show/PictureListEditor.h"

#include "common/AtomicFile.h"
#include "common/Language.h"
#include "platform/JpegIO.h"
#include "platform/ScriptedPrompter.h"
#include "show/ShowStore.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vx {
namespace {

// A show of `count` pictures A.jpg, B.jpg, ... opened in a store, and a
// source folder of pictures S1.jpg, S2.jpg, ...
class PictureListEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is shared by the whole process, so the current one is kept here and put
        // back in TearDown.
        m_savedLanguage = CurrentLanguage();
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
        SetCurrentLanguage(kEnglish);
        // One fixed family, so that no result depends on the fonts installed on the machine.
        store.hooks.fontFamilies = [] { return QStringList { "Arial" }; };
        useFolder(root);
    }
    // Points the show's folders below `folder` (a fresh one per case of a table).
    void useFolder(const QString& folder)
    {
        // openShow and sourcePictures build their paths from root, so it changes together with the
        // model's folders. The names below are appended directly, so `folder` has to end in a
        // slash.
        root = folder;
        QDir().mkpath(root + "shows/");
        QDir().mkpath(root + "temp/");
        model.folders.showsRoot = root + "shows/";
        model.folders.tempFolder = root + "temp/";
        // Only named here; unlike the other two folders it is not created.
        model.folders.workFolder = root + "work/";
    }
    void TearDown() override
    {
        SetCurrentLanguage(m_savedLanguage);
        LoadLanguageFile("/nonexistent/Language.ini");
    }

    // Writes a real JPEG and creates its folder if needed. The width also sets the red part of the
    // colour, and the remainder keeps that within 0 to 255: 320 gives 64.
    static void picture(const QString& path, int width = 320)
    {
        QDir().mkpath(QFileInfo(path).path());
        QImage image(width, 240, QImage::Format_RGB32);
        image.fill(QColor(width % 256, 90, 160));
        writeJpeg(image, path, 85);
    }

    // Builds the show by hand as files and then loads it through the store, so the rows come about
    // as they do for a saved show. The names run from 'A' on, which gives letters for up to 26
    // pictures.
    void openShow(int count)
    {
        const QString folder = root + "shows/Show_0001";
        QDir().mkpath(folder);
        QStringList lines;
        for (int i = 0; i < count; ++i) {
            const QString name = QString(QChar('A' + i)) + ".jpg";
            picture(folder + "/" + name);
            lines << name;
        }
        // One file name per line; the order of the lines is the order of the rows the tests
        // expect.
        writeLineFile(folder + "/Pictures.ini", lines);
        writeLineFile(folder + "/Vilmora.ini", { "[VILMORA]", "Titel=Test", "Time=4" });
        ASSERT_TRUE(store.LoadShow(folder));
        // Starts from an unmodified show, so that a set flag later on comes from the edit under
        // test.
        model.setShowModified(false);
    }

    // The files count from 1 but the rows from 0: row 0 is S1.jpg. The rows replace those of an
    // earlier call.
    void sourcePictures(int count)
    {
        std::vector<SourceRow> rows;
        for (int i = 1; i <= count; ++i) {
            const QString path = root + QStringLiteral("source/S%1.jpg").arg(i);
            picture(path);
            rows.push_back({ QFileInfo(path).fileName(), path, {}, {}, {} });
        }
        model.source().setRows(rows);
    }

    // The show's rows as their file names ("A", "S1", ...).
    QStringList names() const
    {
        QStringList result;
        for (const PictureRow& row : model.pictures().rows()) {
            result << row.fileName;
        }
        return result;
    }

    QString root = test::freshDir("picturelist");
    // The order of these members matters: the store is built from the model, and the editor from
    // both, so each must be declared after what it uses.
    ShowModel model;
    ShowStore store { model };
    PictureListEditor editor { model, store };
    ScriptedPrompter prompter;
    QString m_savedLanguage;
};

TEST_F(PictureListEditorTest, SourcePicturesLandWhereTheyAreDropped)
{
    struct Case {
        const char* what;
        int dropRow;
        QStringList expected;
    };
    const Case cases[] = {
        { "onto the third row: before it, in source order", 2,
            { "A", "B", "S1", "S2", "S3", "S4", "C", "D", "E", "F", "G", "H", "I", "J" } },
        { "onto the last row: appended after it, in source order", 9,
            { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "S1", "S2", "S3", "S4" } },
        { "onto the row before the last: before it", 8,
            { "A", "B", "C", "D", "E", "F", "G", "H", "S1", "S2", "S3", "S4", "I", "J" } },
        { "below the last row: appended", -1,
            { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "S1", "S2", "S3", "S4" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own for each case, because the added pictures are written into the show.
        useFolder(test::freshDir(QStringLiteral("picturelist-drop%1").arg(c.dropRow)));
        openShow(10);
        sourcePictures(4);
        // The result holds the rows at which the new pictures now stand, which the check of the
        // written list uses as line numbers.
        const QList<int> rows = editor.AddSourcePictures({ 0, 1, 2, 3 }, c.dropRow);
        EXPECT_EQ(rows.size(), 4);
        EXPECT_EQ(names(), c.expected);
        EXPECT_TRUE(model.showModified());
        // The order is written at once.
        const QStringList written = readLineFile(model.FShowFolder + "/Pictures.ini");
        // 10 pictures plus 4 added. A shorter list ends the test here, before it is indexed below.
        ASSERT_EQ(written.size(), 14);
        EXPECT_TRUE(written[rows[0]].startsWith("S1.jpg")) << written.join(",").toStdString();
    }
}

TEST_F(PictureListEditorTest, APictureThatCannotBeReadIsSkipped)
{
    openShow(2);
    sourcePictures(2);
    // The source row stays and only its file goes, so the editor meets the failure while adding.
    // Without a drop row the remaining picture is appended.
    QFile::remove(model.source().row(0).path);
    EXPECT_EQ(editor.AddSourcePictures({ 0, 1 }).size(), 1);
    EXPECT_EQ(names(), (QStringList { "A", "B", "S2" }));
}

TEST_F(PictureListEditorTest, MovingUpAndDown)
{
    struct Case {
        QList<int> rows;
        int delta;
        QStringList expected;
        bool changed;
    };
    // A marked row at the edge stays put, but the other marked rows still move. With { 1, 2 } and
    // delta 1 the result is that of moving the lower row first: C passes D, giving A B D C, then B
    // passes D, giving A D B C. Starting with the upper row would give A C D B.
    const Case cases[] = {
        { { 0, 1 }, -1, { "B", "A", "C", "D" }, true }, // the first stays, the second swaps with it
        { { 2 }, -1, { "A", "C", "B", "D" }, true },
        { { 0 }, -1, { "A", "B", "C", "D" }, false },
        { { 3 }, 1, { "A", "B", "C", "D" }, false },
        { { 1, 3 }, 1, { "A", "C", "B", "D" }, true },
        { { 1, 2 }, 1, { "A", "D", "B", "C" }, true },
    };
    for (const Case& c : cases) {
        useFolder(test::freshDir("picturelist-move"));
        openShow(4);
        editor.MoveRows(c.rows, c.delta);
        EXPECT_EQ(names(), c.expected) << c.rows.size() << " rows, delta " << c.delta;
        // A move that changes nothing must not mark the show as modified.
        EXPECT_EQ(model.showModified(), c.changed);
    }
}

TEST_F(PictureListEditorTest, DraggingRowsInsideTheList)
{
    openShow(5);
    // D and E go before the picture at row 1 and keep their order; the result names their new
    // rows.
    EXPECT_EQ(editor.MoveRowsTo({ 3, 4 }, 1), (QList<int> { 1, 2 }));
    EXPECT_EQ(names(), (QStringList { "A", "D", "E", "B", "C" }));
    EXPECT_TRUE(model.showModified());
    // Works on the order left by the first move: A is at row 0, and -1 sends it to the end, row 4.
    EXPECT_EQ(editor.MoveRowsTo({ 0 }, -1), (QList<int> { 4 }));
    EXPECT_EQ(names(), (QStringList { "D", "E", "B", "C", "A" }));
}

TEST_F(PictureListEditorTest, RemovingMarkedPicturesDeletesOnlyTheirCopies)
{
    openShow(5);
    const QString folder = model.FShowFolder;
    // Both numbers refer to the list before the removal: 1 is B and 3 is D, although D moves up
    // once B is gone.
    const PictureListEditor::Removal removal = editor.RemoveRows({ 1, 3 });
    EXPECT_EQ(removal.removed, 2);
    EXPECT_EQ(removal.lowestIndex, 1);
    EXPECT_EQ(removal.previewPath, folder + "/C.jpg"); // below 3: the picture now at the index
    EXPECT_EQ(names(), (QStringList { "A", "C", "E" }));
    EXPECT_FALSE(QFileInfo::exists(folder + "/B.jpg"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/D.jpg"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/A.jpg"));
    EXPECT_EQ(readLineFile(folder + "/Pictures.ini").size(), 3);
}

TEST_F(PictureListEditorTest, RemovingWithNothingMarkedTouchesNoFile)
{
    openShow(3);
    const QString folder = model.FShowFolder;
    // A picture outside the show, in the working directory, where a relative path would lead. It
    // shows that an empty selection deletes nothing there either.
    const QString cwdFile = QDir::currentPath() + "/picturelist-probe.jpg";
    picture(cwdFile);
    const PictureListEditor::Removal removal = editor.RemoveRows({});
    EXPECT_EQ(removal.removed, 0);
    EXPECT_EQ(names().size(), 3);
    EXPECT_FALSE(model.showModified());
    // The pattern matches names of a single character, here A.jpg to C.jpg.
    EXPECT_EQ(QDir(folder).entryList({ "?.jpg" }).size(), 3);
    EXPECT_TRUE(QFileInfo::exists(cwdFile));
    QFile::remove(cwdFile);
}

TEST_F(PictureListEditorTest, PreviewAfterRemoval)
{
    struct Case {
        QList<int> rows;
        QString preview; // file name, empty for no preview
    };
    // The show is A to G. Removing row 4 (E) shows D at row 3, while removing row 0 shows B, which
    // has moved up into its place.
    const Case cases[] = {
        { { 6 }, "" }, // the last row: no preview
        { { 5 }, "" }, // the row before it, now the last one: no preview either
        { { 4 }, "D.jpg" }, // from index 3 on: the picture before it
        { { 0 }, "B.jpg" },
    };
    for (const Case& c : cases) {
        useFolder(test::freshDir("picturelist-preview"));
        openShow(7);
        const auto removal = editor.RemoveRows(c.rows);
        // An empty path also has an empty file name, so one comparison covers the cases without a
        // preview.
        EXPECT_EQ(QFileInfo(removal.previewPath).fileName(), c.preview) << c.rows[0];
    }
}

TEST_F(PictureListEditorTest, RemovingBelowStarsTakesEveryLowerRating)
{
    openShow(6);
    // The values rise so that each further star takes exactly one more picture: one star removes
    // only the 5, five stars leave only the 100. The number removed therefore equals the number of
    // stars.
    const int qualities[] = { 5, 25, 50, 75, 90, 100 };
    for (int i = 0; i < 6; ++i) {
        model.pictures().setField(i, GQuality, qualities[i]);
    }
    // A copy, since each round shortens the model's list and the next one needs all six rows
    // again.
    const std::vector<PictureRow> all = model.pictures().rows();
    for (int stars = 1; stars <= 5; ++stars) {
        model.pictures().setRows(all);
        EXPECT_EQ(editor.RemoveBelowStars(stars), stars) << stars;
        for (const PictureRow& row : model.pictures().rows()) {
            EXPECT_GE(row.quality, QualityOfStars(stars));
        }
    }
}

TEST_F(PictureListEditorTest, RemovingByCaption)
{
    openShow(4);
    model.pictures().setField(0, GText, "Beach");
    // Blanks and a tab count as no caption, so C survives the first call, which removes only A,
    // and goes with B and D in the second.
    model.pictures().setField(2, GText, "  \t");
    EXPECT_EQ(editor.RemoveByCaption(true), 1);
    EXPECT_EQ(names(), (QStringList { "B", "C", "D" }));
    EXPECT_EQ(editor.RemoveByCaption(false), 3);
    EXPECT_TRUE(model.showModified());
}

TEST_F(PictureListEditorTest, RemovingAllDiscardsTheShow)
{
    openShow(3);
    editor.RemoveAll();
    EXPECT_EQ(model.pictures().count(), 0);
    EXPECT_TRUE(model.FDiscardShow);
    EXPECT_TRUE(model.showModified());
}

TEST_F(PictureListEditorTest, SortingIsStableAndComparesDatesAsDates)
{
    openShow(4);
    // Compared as text, 15.03.2023 would come last; as dates it precedes 01.12.2023 and
    // 02.01.2024. The picture without a date comes first.
    const char* dates[] = { "02.01.2024", "15.03.2023", "01.12.2023", "" };
    const char* captions[] = { "b", "A", "c", "a" };
    for (int i = 0; i < 4; ++i) {
        model.pictures().setField(i, GDate, QString::fromLatin1(dates[i]));
        model.pictures().setField(i, GText, QString::fromLatin1(captions[i]));
    }
    editor.Sort(PictureListEditor::SortKey::ExifDate);
    EXPECT_EQ(names(), (QStringList { "D", "B", "C", "A" }));
    EXPECT_TRUE(model.showModified());
    // Starts from the order of the date sort, in which D ("a") already stands before B ("A"). Case
    // is ignored, so the two are equal and stay that way round.
    editor.Sort(PictureListEditor::SortKey::Caption);
    EXPECT_EQ(names(), (QStringList { "D", "B", "A", "C" })); // "a" and "A" keep their order
    editor.Sort(PictureListEditor::SortKey::FileName);
    EXPECT_EQ(names(), (QStringList { "A", "B", "C", "D" }));
    ASSERT_TRUE(store.SavePictureList());
    // The file name is the part of the line before the first '|'.
    EXPECT_EQ(readLineFile(model.FShowFolder + "/Pictures.ini").first().section('|', 0, 0), "A.jpg");
}

TEST_F(PictureListEditorTest, SortingTheSourceGrid)
{
    // FileDate sorts by the fourth value and ExifDate by the fifth. Each column has one empty
    // date, which sorts first.
    model.source().setRows({ SourceRow { "b.jpg", "/p/2/b.jpg", {}, "03.01.2024", "01.01.2020" },
        SourceRow { "C.jpg", "/p/1/C.jpg", {}, "01.02.2023", "" },
        SourceRow { "a.jpg", "/p/3/a.jpg", {}, "", "05.05.2019" } });
    const auto files = [this] {
        QStringList names;
        for (const SourceRow& row : model.source().rows()) {
            names << row.file;
        }
        return names;
    };
    editor.SortSource(PictureListEditor::SortKey::FileDate);
    EXPECT_EQ(files(), (QStringList { "a.jpg", "C.jpg", "b.jpg" }));
    EXPECT_TRUE(model.showModified());
    // Case is ignored here too; otherwise C.jpg would come before a.jpg.
    editor.SortSource(PictureListEditor::SortKey::FileName);
    EXPECT_EQ(files(), (QStringList { "a.jpg", "b.jpg", "C.jpg" }));
    editor.SortSource(PictureListEditor::SortKey::Path);
    EXPECT_EQ(files(), (QStringList { "C.jpg", "b.jpg", "a.jpg" }));
    model.setShowModified(false);
    editor.SortSource(PictureListEditor::SortKey::ExifDate);
    EXPECT_EQ(files(), (QStringList { "C.jpg", "a.jpg", "b.jpg" }));
    EXPECT_FALSE(model.showModified()); // the EXIF sort never did
}

TEST_F(PictureListEditorTest, DuplicatesKeepTimeCaptionAndEffect)
{
    openShow(3);
    model.pictures().setField(0, GTime, "9 sec");
    model.pictures().setField(0, GText, "First");
    model.pictures().setField(0, GEffect, "Fade");
    model.pictures().setField(2, GText, "Third");
    // The copies are appended in list order, not in the order given: row 3 is the copy of row 0,
    // row 4 that of row 2.
    EXPECT_EQ(editor.Duplicate({ 2, 0 }), 2);
    ASSERT_EQ(model.pictures().count(), 5);
    const PictureRow& first = model.pictures().row(3);
    EXPECT_EQ(first.time, "9 sec");
    EXPECT_EQ(first.text, "First");
    EXPECT_EQ(first.effect, "Fade");
    EXPECT_EQ(model.pictures().row(4).text, "Third");
    EXPECT_NE(first.path, model.pictures().row(0).path); // a copy of its own
    EXPECT_TRUE(QFileInfo::exists(first.path));
    EXPECT_TRUE(model.showModified());
}

} // namespace
} // namespace vx
