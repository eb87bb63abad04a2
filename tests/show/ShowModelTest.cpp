/*
 * Tests the three table models behind the grids, and ShowModel, which holds them along with the
 * settings, folders and modified flag. The row tests watch each change from two sides: through
 * Qt's consistency checker, and through a mirror that follows the model's signals alone and must
 * end up equal to a fresh read. The edit tests follow a value from setData through rowEdited and
 * dataChanged to modifiedChanged. The rest covers settings, snapshots and the clearing of a filled
 * show. The checker reports through a process-wide message handler into a global list, so one
 * CheckedModel may live at a time.
 */
#include "show/ShowModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace vx {
namespace {

// QAbstractItemModelTester reports through the "qt.modeltest" category; each
// of its complaints becomes a test failure here.
QStringList g_modelFailures;
// The handler active before the checker came; it gets the messages of other categories and is put
// back at the end.
QtMessageHandler g_previousHandler = nullptr;

// Messages of the model checker go to the list and stop here, the rest go on to the earlier
// handler. The category may be null, which strcmp must not be given.
void collectModelFailures(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category != nullptr && std::strcmp(context.category, "qt.modeltest") == 0) {
        g_modelFailures << message;
        return;
    }
    if (g_previousHandler != nullptr) {
        g_previousHandler(type, context, message);
    }
}

// Watches a model with Qt's own consistency checker for as long as it lives.
class CheckedModel {
public:
    // The order matters: the tester runs checks while it is being constructed, so the list must be
    // empty and the handler in place by then. Warning mode makes it log what it finds instead of
    // ending the program.
    explicit CheckedModel(QAbstractItemModel& model)
    {
        g_modelFailures.clear();
        g_previousHandler = qInstallMessageHandler(&collectModelFailures);
        m_tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~CheckedModel()
    {
        // Ends the tester while the handler is still installed; left to the member's own
        // destruction, it would go after the handler was put back.
        m_tester.reset();
        qInstallMessageHandler(g_previousHandler);
    }
    QStringList failures() const { return g_modelFailures; }

private:
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// What a view that caches every cell holds: it only follows the model's
// signals, so a change the model does not announce leaves it stale.
class CellMirror {
public:
    // Takes one full reading, then connects; from there on the cells change through the lambdas
    // alone. Each lambda trusts the range it is given, so a signal with wrong rows leaves wrong
    // cells for the comparison to find.
    explicit CellMirror(QAbstractItemModel& model)
        : m_model(model)
    {
        m_cells = readAll();
        QObject::connect(
            &model, &QAbstractItemModel::modelReset, &m_context, [this] { m_cells = readAll(); });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &m_context,
            [this](const QModelIndex&, int first, int last) {
                for (int r = first; r <= last; ++r) {
                    m_cells.insert(r, readRow(r));
                }
            });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &m_context,
            [this](const QModelIndex&, int first, int last) { m_cells.remove(first, last - first + 1); });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &m_context,
            [this](const QModelIndex&, int start, int end, const QModelIndex&, int destination) {
                const int n = end - start + 1;
                const QList<QStringList> moved = m_cells.mid(start, n);
                m_cells.remove(start, n);
                // Qt gives the destination as a row number from before the move: for row 1 that is
                // to end up as row 3 it is 4. Taking out the n rows shifts those below them up, so
                // a downward move needs 4 - 1 = 3, while an upward move needs no correction.
                const int at = destination > start ? destination - n : destination;
                for (int i = 0; i < n; ++i) {
                    m_cells.insert(at + i, moved.at(i));
                }
            });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &m_context,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                // Only the announced rectangle is read again, so a cell that changed outside it
                // stays stale and fails the comparison.
                for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
                    for (int c = topLeft.column(); c <= bottomRight.column(); ++c) {
                        m_cells[r][c] = readCell(r, c);
                    }
                }
            });
    }

    QList<QStringList> cells() const { return m_cells; }
    QList<QStringList> readAll() const
    {
        QList<QStringList> result;
        for (int r = 0; r < m_model.rowCount(); ++r) {
            result << readRow(r);
        }
        return result;
    }

private:
    QStringList readRow(int r) const
    {
        QStringList row;
        for (int c = 0; c < m_model.columnCount(); ++c) {
            row << readCell(r, c);
        }
        return row;
    }
    QString readCell(int r, int c) const
    {
        const QModelIndex index = m_model.index(r, c);
        // Both roles are joined so that a change in either one counts. Images turn into empty
        // strings here, so thumbnails are not compared.
        return m_model.data(index, Qt::DisplayRole).toString() + u'|'
            + m_model.data(index, Qt::EditRole).toString();
    }

    QAbstractItemModel& m_model;
    // Receiver of the connections: Qt cuts them when it is destroyed with the mirror, so no lambda
    // runs on a dead object.
    QObject m_context;
    QList<QStringList> m_cells;
};

// Tells the shared tests what differs between the tables: the row type, and the column that shows
// the one-based row number, or -1 for a table without one.
template <typename Table> struct TableTraits;
template <> struct TableTraits<PictureTable> {
    using Row = PictureRow;
    static constexpr int numberColumn = GPosition;
};
template <> struct TableTraits<AudioTable> {
    using Row = AudioRow;
    static constexpr int numberColumn = -1;
};
template <> struct TableTraits<SourceTable> {
    using Row = SourceRow;
    static constexpr int numberColumn = InpNr;
};

// Sets the path alone, a field that all three row types have. With one-letter keys, keysOf can
// write the order of a whole table as a short word.
template <typename Table> typename TableTraits<Table>::Row rowWithKey(const QString& key)
{
    typename TableTraits<Table>::Row row;
    row.path = key;
    return row;
}

template <typename Table> QString keysOf(const Table& table)
{
    QString keys;
    for (const auto& row : table.rows()) {
        keys += row.path;
    }
    return keys;
}

template <typename Table> class RowTableTest : public ::testing::Test {
};

using Tables = ::testing::Types<PictureTable, AudioTable, SourceTable>;
TYPED_TEST_SUITE(RowTableTest, Tables);

// Each case starts from rows a to e, applies one change and compares the order. Row numbers must
// be announced as well: inserting x at 0 turns the number of a from 1 to 2, and without a signal
// for that cell the mirror would still hold 1.
TYPED_TEST(RowTableTest, ChangesReachTheViewsAndRenumberTheRows)
{
    const auto x = rowWithKey<TypeParam>("x");
    struct Case {
        const char* name;
        std::function<void(TypeParam&)> change;
        QString expected;
    };
    // An insert position or move target outside the table is pulled to the nearest end, while
    // removing, replacing or moving an outside row does nothing. The second argument of moveRowTo
    // is the index where the row ends up, so moving row 1 to 3 turns abcde into acdbe.
    const QList<Case> cases = {
        { "insert at the front", [&](TypeParam& t) { t.insertRow(0, x); }, "xabcde" },
        { "insert in the middle", [&](TypeParam& t) { t.insertRow(2, x); }, "abxcde" },
        { "insert past the end appends", [&](TypeParam& t) { t.insertRow(99, x); }, "abcdex" },
        { "insert before the start goes first", [&](TypeParam& t) { t.insertRow(-3, x); }, "xabcde" },
        { "append", [&](TypeParam& t) { t.appendRow(x); }, "abcdex" },
        { "remove scattered rows in any order",
            [](TypeParam& t) {
                // Rows 1, 2 and 4 go; the repeated 1, the -1 and the 7 have no effect.
                t.removeRowsAt({ 4, 1, 2, 1, -1, 7 });
            },
            "ad" },
        { "remove first and last",
            [](TypeParam& t) {
                t.removeRowsAt({ 0, 4 });
            },
            "bcd" },
        { "remove every row",
            [](TypeParam& t) {
                t.removeRowsAt({ 3, 0, 2, 4, 1 });
            },
            "" },
        { "remove only outside indexes",
            [](TypeParam& t) {
                t.removeRowsAt({ 5, -1 });
            },
            "abcde" },
        { "move up", [](TypeParam& t) { t.moveRowTo(2, 1); }, "acbde" },
        { "move down", [](TypeParam& t) { t.moveRowTo(1, 3); }, "acdbe" },
        { "move to the end", [](TypeParam& t) { t.moveRowTo(0, 4); }, "bcdea" },
        { "move to the front", [](TypeParam& t) { t.moveRowTo(4, 0); }, "eabcd" },
        { "move past the end stops at the last row", [](TypeParam& t) { t.moveRowTo(1, 99); }, "acdeb" },
        { "move onto itself", [](TypeParam& t) { t.moveRowTo(2, 2); }, "abcde" },
        { "move from outside", [](TypeParam& t) { t.moveRowTo(9, 0); }, "abcde" },
        { "replace", [&](TypeParam& t) { t.replaceRow(3, x); }, "abcxe" },
        { "replace outside", [&](TypeParam& t) { t.replaceRow(5, x); }, "abcde" },
        { "set rows",
            [&](TypeParam& t) {
                t.setRows({ x, x });
            },
            "xx" },
        { "clear", [](TypeParam& t) { t.clear(); }, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypeParam table;
        // Both watchers are made before the rows, so the appends are watched too, and after the
        // table, so they are gone before it is destroyed.
        CheckedModel checked(table);
        CellMirror view(table);
        for (const char* key : { "a", "b", "c", "d", "e" }) {
            table.appendRow(rowWithKey<TypeParam>(key));
        }

        c.change(table);

        EXPECT_EQ(keysOf(table), c.expected);
        EXPECT_EQ(view.cells(), view.readAll());
        EXPECT_EQ(checked.failures(), QStringList());
        if (TableTraits<TypeParam>::numberColumn >= 0) {
            for (int r = 0; r < table.count(); ++r) {
                const QModelIndex number = table.index(r, TableTraits<TypeParam>::numberColumn);
                EXPECT_EQ(table.data(number).toString(), QString::number(r + 1));
                EXPECT_EQ(table.data(number, Qt::EditRole).toInt(), r + 1);
            }
        }
    }
}

// Neighbouring rows share one signal: 1, 5, 2, 4 becomes the runs 4 to 5 and 1 to 2. Working from
// the bottom keeps the indexes of the upper run valid; had 1 to 2 gone first, the other run would
// lie at 2 to 3.
TYPED_TEST(RowTableTest, ScatteredRemovalAnnouncesEachRunFromTheBottom)
{
    TypeParam table;
    for (const char* key : { "a", "b", "c", "d", "e", "f" }) {
        table.appendRow(rowWithKey<TypeParam>(key));
    }
    QSignalSpy removed(&table, &QAbstractItemModel::rowsRemoved);

    table.removeRowsAt({ 1, 5, 2, 4 });

    ASSERT_EQ(removed.count(), 2);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 4);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 5);
    EXPECT_EQ(removed.at(1).at(1).toInt(), 1);
    EXPECT_EQ(removed.at(1).at(2).toInt(), 2);
    EXPECT_EQ(keysOf(table), "ad");
}

// Thumbnails have no display text but give the image for edit and decoration. Position and quality
// display as text and edit as integers.
TEST(ShowTablesTest, RolesOfEachColumn)
{
    QImage thumb(105, 70, QImage::Format_RGB32);
    thumb.fill(Qt::red);
    PictureTable pictures;
    pictures.appendRow(
        { "Beach", "/s/beach.jpg", 75, "Zufall", "4 sec", thumb, "01.02.2003", "04.05.2006", "At sea" });
    // An empty row for the defaults: its quality is -1, which displays as empty text.
    pictures.appendRow({});
    AudioTable audio;
    audio.appendRow({ "Title", "Artist", "Album", "Genre", "/s/song.mp3", "3:12" });
    SourceTable source;
    source.appendRow({});
    source.appendRow({ "dune.jpg", "/p/dune.jpg", thumb, "07.08.2009", "10.11.2012" });

    struct Case {
        QAbstractItemModel* model;
        int row;
        int column;
        QVariant display;
        QVariant edit;
        bool picture;
    };
    const QVariant none;
    const QList<Case> cases = {
        { &pictures, 0, GFilename, "Beach", "Beach", false },
        { &pictures, 0, GPath, "/s/beach.jpg", "/s/beach.jpg", false },
        { &pictures, 0, GPosition, "1", 1, false },
        { &pictures, 1, GPosition, "2", 2, false },
        { &pictures, 0, GQuality, "75", 75, false },
        { &pictures, 1, GQuality, "", -1, false },
        { &pictures, 0, GEffect, "Zufall", "Zufall", false },
        { &pictures, 0, GTime, "4 sec", "4 sec", false },
        { &pictures, 0, GThumb, none, thumb, true },
        { &pictures, 0, GDate, "01.02.2003", "01.02.2003", false },
        { &pictures, 0, GFileDate, "04.05.2006", "04.05.2006", false },
        { &pictures, 0, GText, "At sea", "At sea", false },
        { &audio, 0, PLTitle, "Title", "Title", false },
        { &audio, 0, PLArtist, "Artist", "Artist", false },
        { &audio, 0, PlAlbum, "Album", "Album", false },
        { &audio, 0, PLGenre, "Genre", "Genre", false },
        { &audio, 0, PLPath, "/s/song.mp3", "/s/song.mp3", false },
        { &audio, 0, PLDuration, "3:12", "3:12", false },
        { &source, 1, InpFile, "dune.jpg", "dune.jpg", false },
        { &source, 1, InpPath, "/p/dune.jpg", "/p/dune.jpg", false },
        { &source, 1, InpPic, none, thumb, true },
        { &source, 1, InpDate, "07.08.2009", "07.08.2009", false },
        { &source, 1, InpEXIF, "10.11.2012", "10.11.2012", false },
        { &source, 1, InpNr, "2", 2, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 row %2 column %3")
                         .arg(c.model->metaObject()->className())
                         .arg(c.row)
                         .arg(c.column)
                         .toStdString());
        const QModelIndex index = c.model->index(c.row, c.column);
        EXPECT_EQ(c.model->data(index, Qt::DisplayRole), c.display);
        EXPECT_EQ(c.model->data(index, Qt::EditRole), c.edit);
        EXPECT_EQ(c.model->data(index, Qt::DecorationRole), c.picture ? QVariant(thumb) : none);
        EXPECT_FALSE(c.model->data(index, Qt::ToolTipRole).isValid());
    }
}

// Two captions for a table with more columns: they are assigned from column 0 on, and the rest
// stay without one.
TEST(ShowTablesTest, HeaderCaptionsComeFromTheWindow)
{
    AudioTable audio;
    QSignalSpy changed(&audio, &QAbstractItemModel::headerDataChanged);

    audio.setHeaderCaptions({ "Titel", "Interpret" });

    ASSERT_EQ(changed.count(), 1);
    // Arguments 1 and 2 are the first and last column. The signal covers the full width, so views
    // also refresh the columns that got no caption.
    EXPECT_EQ(changed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(changed.at(0).at(2).toInt(), AudioColumnCount - 1);
    EXPECT_EQ(audio.headerData(PLArtist, Qt::Horizontal).toString(), "Interpret");
    EXPECT_FALSE(audio.headerData(PLArtist, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // A column without a caption gives an invalid value here, but an empty string from
    // headerCaption.
    EXPECT_FALSE(audio.headerData(PlAlbum, Qt::Horizontal).isValid());
    EXPECT_EQ(audio.headerCaption(PLTitle), "Titel");
    EXPECT_EQ(audio.headerCaption(PLDuration), "");
}

TEST(ShowTablesTest, OnlyEffectTimeAndCaptionAreEditableAndPictureRowsMove)
{
    PictureTable pictures;
    pictures.appendRow({});
    AudioTable audio;
    audio.appendRow({});
    SourceTable source;
    source.appendRow({});

    // Goes through all columns, so making a fourth one editable fails here just as locking one of
    // the three does.
    for (int column = 0; column < PictureColumnCount; ++column) {
        SCOPED_TRACE(column);
        const Qt::ItemFlags flags = pictures.flags(pictures.index(0, column));
        EXPECT_EQ(
            flags.testFlag(Qt::ItemIsEditable), column == GEffect || column == GTime || column == GText);
        EXPECT_TRUE(flags.testFlags(
            Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled));
    }
    // The invalid index stands for the area outside the rows; without the drop flag there, Qt
    // views refuse drops between rows and below the last one.
    EXPECT_TRUE(pictures.flags(QModelIndex()).testFlag(Qt::ItemIsDropEnabled));
    EXPECT_FALSE(audio.flags(audio.index(0, PLTitle)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(source.flags(source.index(0, InpFile)).testFlag(Qt::ItemIsEditable));
}

// Holds two equal rows. The tests edit row 1 through cell(), and row 0 shows whether an edit
// strays. The spies are declared after the model because members are built in that order and each
// spy needs its sender to exist.
class PictureEditTest : public ::testing::Test {
protected:
    void SetUp() override { resetRows(); }
    void resetRows()
    {
        PictureRow row;
        row.path = "/s/a.jpg";
        row.effect = "Zufall";
        row.time = "4 sec";
        row.text = "old";
        model.pictures().setRows({ row, row });
        model.pictures().setEffectNames({ "Zufall", "Kreis", "Fade" });
    }
    // Makes a new index at each call, since one kept from before setRows may no longer be valid.
    QModelIndex cell(int column) const { return model.pictures().index(1, column); }

    ShowModel model;
    QSignalSpy edited { &model.pictures(), &PictureTable::rowEdited };
    QSignalSpy modified { &model, &ShowModel::modifiedChanged };
    QSignalSpy dataChanged { &model.pictures(), &QAbstractItemModel::dataChanged };
};

// accepted is what setData returns, marks whether the show then counts as changed. They differ in
// one case: writing the old caption again is accepted, yet it sends no signal and leaves the show
// unmodified.
TEST_F(PictureEditTest, AGridEditStoresTheValueAndMarksTheShow)
{
    struct Case {
        int column;
        QVariant value;
        bool accepted;
        QString stored;
        bool marks;
    };
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // A time must be a whole number above zero, with or without sec: 7 becomes 7 sec, while 12 SEC
    // is kept as typed. Captions end at 90 UTF-16 units. 89 letters and the emoji, which takes two
    // units, make 91; a cut at 90 would split the pair, so the emoji goes entirely and 89 remain.
    // Path, quality and position refuse edits.
    const QList<Case> cases = {
        { GEffect, "Kreis", true, "Kreis", true },
        { GTime, "7 sec", true, "7 sec", true },
        { GTime, "7", true, "7 sec", true },
        { GTime, "12 SEC", true, "12 SEC", true },
        { GTime, "0", false, "4 sec", false },
        { GTime, "-3 sec", false, "4 sec", false },
        { GTime, "2.5", false, "4 sec", false },
        { GTime, "", false, "4 sec", false },
        { GEffect, "kreis", false, "Zufall", false }, // the drop-down's spelling only
        { GEffect, "Spiral", false, "Zufall", false },
        { GText, "new caption", true, "new caption", true },
        { GText, QString(100, u'c'), true, QString(90, u'c'), true },
        { GText, QString(90, u'c'), true, QString(90, u'c'), true },
        { GText, QString(89, u'c') + emoji + "d", true, QString(89, u'c'), true },
        { GText, "old", true, "old", false },
        { GPath, "/elsewhere.jpg", false, "/s/a.jpg", false },
        { GQuality, 90, false, "", false },
        { GPosition, 5, false, "2", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("column %1 value %2").arg(c.column).arg(c.value.toString()).toStdString());
        resetRows();
        model.setShowModified(false);
        // The spies are cleared after the reset, whose own signals must not count as edits.
        edited.clear();
        modified.clear();
        dataChanged.clear();

        EXPECT_EQ(model.pictures().setData(cell(c.column), c.value), c.accepted);

        EXPECT_EQ(model.pictures().data(cell(c.column)).toString(), c.stored);
        EXPECT_EQ(model.showModified(), c.marks);
        EXPECT_EQ(modified.count(), c.marks ? 1 : 0);
        ASSERT_EQ(edited.count(), c.marks ? 1 : 0);
        ASSERT_EQ(dataChanged.count(), c.marks ? 1 : 0);
        if (c.marks) {
            EXPECT_EQ(edited.at(0).at(0).toInt(), 1);
            EXPECT_EQ(dataChanged.at(0).at(0).value<QModelIndex>(), cell(c.column));
        }
        EXPECT_EQ(model.pictures().row(0).text, "old");
    }
}

TEST_F(PictureEditTest, OnlyTheEditRoleEdits)
{
    EXPECT_FALSE(model.pictures().setData(cell(GText), "shown", Qt::DisplayRole));
    EXPECT_EQ(model.pictures().row(1).text, "old");
    EXPECT_FALSE(model.showModified());
}

// setField writes a cell without treating it as a user's edit. It reaches columns that setData
// refuses, such as path and quality, and announces the one cell, but sends no rowEdited and leaves
// the show unmodified.
TEST_F(PictureEditTest, SetFieldTellsTheViewsButIsNoEdit)
{
    QImage thumb(10, 70, QImage::Format_RGB32);
    thumb.fill(Qt::blue);
    struct Case {
        PictureColumn column;
        QVariant value;
        std::function<bool(const PictureRow&)> stored;
    };
    const QList<Case> cases = {
        { GFilename, "Dune", [](const PictureRow& r) { return r.fileName == "Dune"; } },
        { GPath, "/s/dune.jpg", [](const PictureRow& r) { return r.path == "/s/dune.jpg"; } },
        { GQuality, 50, [](const PictureRow& r) { return r.quality == 50; } },
        { GEffect, "Kreis", [](const PictureRow& r) { return r.effect == "Kreis"; } },
        { GTime, "9 sec", [](const PictureRow& r) { return r.time == "9 sec"; } },
        { GThumb, thumb, [&](const PictureRow& r) { return r.thumb == thumb; } },
        { GDate, "01.01.2001", [](const PictureRow& r) { return r.date == "01.01.2001"; } },
        { GFileDate, "02.02.2002", [](const PictureRow& r) { return r.fileDate == "02.02.2002"; } },
        { GText, "set", [](const PictureRow& r) { return r.text == "set"; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        dataChanged.clear();

        model.pictures().setField(1, c.column, c.value);

        EXPECT_TRUE(c.stored(model.pictures().row(1)));
        ASSERT_EQ(dataChanged.count(), 1);
        EXPECT_EQ(dataChanged.at(0).at(0).value<QModelIndex>(), cell(c.column));
        EXPECT_EQ(dataChanged.at(0).at(1).value<QModelIndex>(), cell(c.column));
    }
    // Neither call has a field to write: the position follows from the row, and row 5 lies outside
    // the two rows. Both are dropped without a signal.
    dataChanged.clear();
    model.pictures().setField(1, GPosition, 7);
    model.pictures().setField(5, GText, "outside");
    EXPECT_EQ(dataChanged.count(), 0);
    EXPECT_EQ(edited.count(), 0);
    EXPECT_FALSE(model.showModified());
}

// Each entry changes a single field, so a field missing from the comparison of old and new
// settings makes its own entry fail; a new field needs an entry too. Switches are inverted, which
// works whatever their default is, while the fixed values have to differ from the defaults.
TEST(ShowModelTest, SettingsChangedOnlyWhenSomethingDiffers)
{
    const QList<std::function<void(ShowSettings&)>> changes = {
        [](ShowSettings& s) { s.title = "Holiday"; },
        [](ShowSettings& s) { s.endlessPlay = !s.endlessPlay; },
        [](ShowSettings& s) { s.fullscreen = !s.fullscreen; },
        [](ShowSettings& s) { s.manual = !s.manual; },
        [](ShowSettings& s) { s.captionsVisible = !s.captionsVisible; },
        [](ShowSettings& s) { s.fileNamesVisible = !s.fileNamesVisible; },
        [](ShowSettings& s) { s.backgroundColor = 255; },
        [](ShowSettings& s) { s.textColor = 0; },
        [](ShowSettings& s) { s.textOffset = 12; },
        [](ShowSettings& s) { s.fontName = "Verdana"; },
        [](ShowSettings& s) { s.fontSize = 14; },
        [](ShowSettings& s) { s.fontBold = !s.fontBold; },
        [](ShowSettings& s) { s.branding = !s.branding; },
        [](ShowSettings& s) { s.burnMode = 1; },
        [](ShowSettings& s) { s.shutPC = !s.shutPC; },
        [](ShowSettings& s) { s.shutdownAction = 2; },
    };
    for (int i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        ShowModel model;
        QSignalSpy changed(&model, &ShowModel::settingsChanged);
        ShowSettings settings = model.settings();

        model.setSettings(settings);
        EXPECT_EQ(changed.count(), 0);

        changes.at(i)(settings);
        model.setSettings(settings);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_TRUE(model.settings() == settings);

        // The model already holds these values, so the count stays at 1.
        model.setSettings(settings);
        EXPECT_EQ(changed.count(), 1);
    }
}

// Five calls give two signals: the first finds the flag already false, markModified sets it, the
// next two change nothing and the last clears it.
TEST(ShowModelTest, ModifiedChangedOnlyOnChange)
{
    ShowModel model;
    QSignalSpy modified(&model, &ShowModel::modifiedChanged);

    model.setShowModified(false);
    model.markModified();
    model.markModified();
    model.setShowModified(true);
    model.setShowModified(false);

    ASSERT_EQ(modified.count(), 2);
    EXPECT_TRUE(modified.at(0).at(0).toBool());
    EXPECT_FALSE(modified.at(1).at(0).toBool());
}

// A show with two pictures, one music file, settings, folders and state.
void fillShow(ShowModel& model)
{
    PictureRow picture;
    picture.path = "/shows/Vilmora_0001/a.jpg";
    picture.text = "first";
    model.pictures().appendRow(picture);
    picture.path = "/shows/Vilmora_0001/b.jpg";
    picture.text = "second";
    model.pictures().appendRow(picture);
    model.audio().appendRow({ "Song", "", "", "", "/shows/Vilmora_0001/song.mp3", "3:00" });
    model.source().appendRow({ "c.jpg", "/pictures/c.jpg", {}, "", "" });
    ShowSettings settings;
    settings.title = "Holiday";
    settings.textOffset = 20;
    model.setSettings(settings);
    // Plain members, assigned directly. Values such as FCurrentRow 1 differ from what clearShow
    // leaves behind, so the tests below can tell reset from kept.
    model.folders.showsRoot = "/shows/";
    model.FShowFolder = "/shows/Vilmora_0001";
    model.FShowTitle = "Holiday";
    model.FDefaultTime = "6";
    model.FKestrovianMode = true;
    model.FFramesPerSecond = 30;
    model.FTransitionFrames = 10;
    model.FDiscardShow = true;
    model.FCurrentRow = 1;
    model.markModified();
}

// After the snapshot the model is changed by several routes: a cell, a removed row, a cleared
// table, new settings and plain members. A snapshot that shared its data with the model would
// follow them.
TEST(ShowModelTest, SnapshotStaysAsTakenWhileTheShowChanges)
{
    ShowModel model;
    fillShow(model);

    const ShowModel::Snapshot snapshot = model.snapshot();
    model.pictures().setField(0, GText, "changed");
    model.pictures().removeRowsAt({ 1 });
    model.audio().clear();
    ShowSettings settings = model.settings();
    settings.title = "Other";
    model.setSettings(settings);
    model.folders.showsRoot = "/elsewhere/";
    model.FShowFolder = "/elsewhere/x";
    model.FShowTitle = "Other";
    model.FDefaultTime = "9";

    ASSERT_EQ(snapshot.pictures.size(), 2u);
    EXPECT_EQ(snapshot.pictures[0].text, "first");
    EXPECT_EQ(snapshot.pictures[1].path, "/shows/Vilmora_0001/b.jpg");
    ASSERT_EQ(snapshot.audio.size(), 1u);
    EXPECT_EQ(snapshot.audio[0].title, "Song");
    EXPECT_EQ(snapshot.settings.title, "Holiday");
    EXPECT_EQ(snapshot.settings.textOffset, 20);
    EXPECT_EQ(snapshot.folders.showsRoot, "/shows/");
    EXPECT_EQ(snapshot.showFolder, "/shows/Vilmora_0001");
    EXPECT_EQ(snapshot.showTitle, "Holiday");
    EXPECT_EQ(snapshot.defaultTime, "6");
    EXPECT_EQ(snapshot.framesPerSecond, 30);
    EXPECT_EQ(snapshot.transitionFrames, 10);
    // Filled from FKestrovianMode; the snapshot has another name for the same switch.
    EXPECT_TRUE(snapshot.photoArchiveMode);
}

// Draws the line between a show and the state around it: tables, show folder, title, current row
// and discard flag are reset, while settings, folders and the default time stay.
TEST(ShowModelTest, ClearShowForgetsTheShowButKeepsSettingsAndFolders)
{
    ShowModel model;
    fillShow(model);
    const ShowSettings settings = model.settings();
    // Created after fillShow, whose own signals would otherwise be counted.
    QSignalSpy modified(&model, &ShowModel::modifiedChanged);
    QSignalSpy settingsChanged(&model, &ShowModel::settingsChanged);

    model.clearShow();

    EXPECT_EQ(model.pictures().count(), 0);
    EXPECT_EQ(model.audio().count(), 0);
    EXPECT_EQ(model.source().count(), 0);
    EXPECT_EQ(model.FShowFolder, "");
    EXPECT_EQ(model.FShowTitle, "");
    EXPECT_FALSE(model.hasShow());
    EXPECT_FALSE(model.showModified());
    ASSERT_EQ(modified.count(), 1);
    EXPECT_FALSE(modified.at(0).at(0).toBool());
    EXPECT_FALSE(model.FDiscardShow);
    EXPECT_EQ(model.FCurrentRow, 0);
    EXPECT_TRUE(model.settings() == settings);
    EXPECT_EQ(settingsChanged.count(), 0);
    EXPECT_EQ(model.folders.showsRoot, "/shows/");
    EXPECT_EQ(model.FDefaultTime, "6");
}

} // namespace
} // namespace vx
